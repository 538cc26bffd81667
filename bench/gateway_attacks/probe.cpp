#include "probe.h"

#include "device_request.h"
#include "raw_client.h"

namespace orvanta::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(1);

std::string CheckRequest(int seq) {
  devclient::DeviceRequest request;
  request.uid = "DEVCLIENT01";
  request.cmd = "check";
  request.seq = std::to_string(seq);
  request.dnt = true;
  request.fields = {{"param1", "", {}, {}}, {"pcname", "probe", {}, {}}};
  return devclient::BuildRequest(request, devclient::Encoding::Gbk);
}

}  // namespace

WellBehavedDevice::WellBehavedDevice(int port) : port_(port), thread_([this] { Run(); }) {}

WellBehavedDevice::~WellBehavedDevice() {
  stop_ = true;
  thread_.join();
}

ProbeFigures WellBehavedDevice::Figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
}

void WellBehavedDevice::Run() {
  for (int seq = 1; !stop_; ++seq) {
    const auto start = Clock::now();
    const bool measured = measuring_;
    RawClient client;
    bool answered = false;
    const bool connected = client.Connect("127.0.0.1", port_, kBound);
    if (connected) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(kBound - (Clock::now() - start));
      if (left.count() > 0 && client.Send(CheckRequest(seq), left) > 0) {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(kBound - (Clock::now() - start));
        answered = rest.count() > 0 && client.ReadAnswers(1, rest) == 1;
      }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (measured && measuring_) {
      std::lock_guard lock(mutex_);
      ++figures_.asked;
      if (answered) ++figures_.answeredInTime;
      if (!connected) ++figures_.notConnected;
      figures_.slowestMs = std::max(figures_.slowestMs, answered ? ms : 1000.0);
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(250));
  }
}

}  // namespace orvanta::bench
