#pragma once
// Stands in for the front desk inside the test process: when a 1280 (0, 1) message is posted to
// it, its thread reads TXT\T1.TXT, writes TXT\R1.TXT through `answer` and then tells the gateway
// its answer is there (as the real one does by posting 1280 back): by setting the exchange's answer
// signal, or through whatever callback the test gives.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/answer_signal.h"
#include "exchange/front_desk_channel.h"
#include "platform/file_names.h"
#include "platform/files.h"

namespace orvanta::testing {

class FakeFrontDesk {
 public:
  static constexpr std::int64_t kHandle = 4242;
  // R-file bytes for the T-file bytes read; nullopt writes nothing (and still answers).
  using Answer = std::function<std::optional<std::string>(const std::string& tFile)>;

  // How the answer message reaches the gateway.
  using Answered = std::function<void()>;

  FakeFrontDesk(std::filesystem::path home, Answer answer, Answered answered = {})
      : home_(std::move(home)),
        answer_(std::move(answer)),
        answered_(std::move(answered)),
        thread_([this] { Serve(); }) {}
  FakeFrontDesk(std::filesystem::path home, exchange::AnswerSignal& signal, Answer answer)
      : FakeFrontDesk(std::move(home), std::move(answer), [&signal] { signal.Set(); }) {}
  ~FakeFrontDesk() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Replaces the way the answer reaches the gateway (for a gateway made after the desk). When it
  // returns, the old way is not running and is never called again.
  void SetAnswered(Answered answered) {
    std::lock_guard lock(mutex_);
    answered_ = std::move(answered);
  }

  // Every post is recorded; only the "T-file ready" message makes the desk answer.
  exchange::MessagePoster Poster() {
    return [this](std::int64_t handle, const platform::BusMessage& m) {
      std::lock_guard lock(mutex_);
      posted_.push_back({handle, m});
      if (handle != kHandle) return false;
      if (m == platform::BusMessage{platform::kMsgExchange, 0, 1}) {
        pending_.push_back(m);
        wake_.notify_all();
      }
      return true;
    };
  }

  struct Posted {
    std::int64_t handle;
    platform::BusMessage message;
  };
  std::vector<Posted> PostedMessages() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  std::vector<std::string> CommandFilesSeen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (stop_) return;
      pending_.pop_front();
      lock.unlock();
      const std::string tFile =
          platform::ReadFile(platform::ResolveName(home_, "TXT\\T1.TXT")).value_or("<none>");
      if (std::optional<std::string> r = answer_(tFile)) {
        platform::WriteFileAtomically(platform::ResolveName(home_, "TXT\\R1.TXT"), *r);
      }
      lock.lock();
      seen_.push_back(tFile);
      // The route as it is now: once SetAnswered has replaced it, the old one is never called.
      if (answered_) answered_();
    }
  }

  std::filesystem::path home_;
  Answer answer_;
  Answered answered_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<platform::BusMessage> pending_;
  std::vector<Posted> posted_;
  std::vector<std::string> seen_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orvanta::testing
