#pragma once
// The worker thread's message queue: the main thread forwards what the front desk posts; the
// worker takes the messages between polling steps and while it waits for an answer.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace orvanta::radiohub::translate {

struct ThreadMessage {
  std::int64_t msg = 0;
  std::int64_t wParam = 0;
  std::int64_t lParam = 0;
  bool operator==(const ThreadMessage&) const = default;
};

inline constexpr std::int64_t kThreadQuit = 18;      // the worker ends
inline constexpr std::int64_t kThreadAnswer = 1280;  // lParam names the R-file
inline constexpr std::int64_t kThreadDownloadConsent = 1281;
// A short message waits in DX.Txt. Numbered above 1280 so that an answer wait leaves it queued.
inline constexpr std::int64_t kThreadShortMessage = 1290;
// The operator started or stopped a download (the worker's own; the request waits beside it).
inline constexpr std::int64_t kThreadDownloadStart = 1291;
inline constexpr std::int64_t kThreadDownloadStop = 1292;
// A message notice came in over the network: wParam is the handset's number.
inline constexpr std::int64_t kThreadNotice = 1293;
// The operator started or stopped a station test.
inline constexpr std::int64_t kThreadTestStart = 1294;
inline constexpr std::int64_t kThreadTestStop = 1295;

class WorkerInbox {
 public:
  // More than this many waiting messages means nobody takes them; later ones are dropped.
  static constexpr std::size_t kMaxWaiting = 4096;

  // Any thread. A quit stays: every later wait ends at once.
  void Post(const ThreadMessage& m);
  // Called after every Post (outside the lock), so a worker waiting on its ports wakes.
  void SetWakeHook(std::function<void()> hook);

  // Waits until `deadline` for a message numbered up to `maxMsg` and takes it; messages with
  // higher numbers stay queued. A posted quit is returned at once.
  std::optional<ThreadMessage> WaitFor(std::int64_t maxMsg,
                                       std::chrono::steady_clock::time_point deadline);
  // Takes every waiting message.
  std::vector<ThreadMessage> TakeAll();
  bool QuitPosted() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<ThreadMessage> queue_;
  bool quit_ = false;
  std::function<void()> wake_;
};

}  // namespace orvanta::radiohub::translate
