#include "shoplink/service/headless_loop.h"

#include <thread>

namespace orvanta::shoplink::service {
namespace {

// How long the bus reader waits for a message before it looks at the stop flag again.
constexpr std::chrono::milliseconds kReceiveWait{200};
// How often the tick loop looks at the stop flag and the clock.
constexpr std::chrono::milliseconds kTickLoopStep{50};

}  // namespace

void RunHeadless(BridgeService& bridge, platform::BusEndpoint& endpoint, std::atomic<bool>& stop,
                 HeadlessTiming timing, const std::function<void()>& turned) {
  std::thread reader([&] {
    while (!stop.load()) {
      auto m = endpoint.Receive(kReceiveWait);
      if (!m) continue;
      if (m->msg == platform::kMsgExchange) bridge.FrontDeskAnswered(m->wParam, m->lParam);
      if (m->msg == platform::kMsgClose) stop.store(true);
    }
  });
  auto next = std::chrono::steady_clock::now() + timing.firstTick;
  while (!stop.load()) {
    if (turned) turned();
    if (std::chrono::steady_clock::now() < next) {
      std::this_thread::sleep_for(kTickLoopStep);
      continue;
    }
    bridge.Tick();
    next = std::chrono::steady_clock::now() + timing.interval;
  }
  reader.join();
}

}  // namespace orvanta::shoplink::service
