#pragma once
// The worker thread's message queue: the main thread forwards what the front desk posts; the
// worker takes the messages between polling steps and while it waits for an answer.
//
// Nothing the front desk or the operator posts is dropped: a flood of anything else must never
// cost a waiter the answer that the front desk has already booked. Message notices from the
// network, which anybody on the restaurant's network can send without end, are kept apart as one
// count per handset number, so they take a fixed amount of memory however many arrive, also
// while the worker waits for the front desk.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/message_bus.h"

namespace orvanta::radiohub::translate {

struct ThreadMessage {
  std::int64_t msg = 0;
  std::int64_t wParam = 0;
  std::int64_t lParam = 0;
  bool operator==(const ThreadMessage&) const = default;
};

// The front desk's answer message passes on as it came: platform::kMsgExchange (1280), lParam
// naming the R-file.
inline constexpr std::int64_t kThreadQuit = 18;  // the worker ends
inline constexpr std::int64_t kThreadDownloadConsent = 1281;
// A short message waits in DX.Txt. Numbered above 1280 so that an answer wait leaves it queued.
inline constexpr std::int64_t kThreadShortMessage = 1290;
// The operator started or stopped a download (the worker's own; the request waits beside it).
inline constexpr std::int64_t kThreadDownloadStart = 1291;
inline constexpr std::int64_t kThreadDownloadStop = 1292;
// A message notice came in over the network: wParam is the handset's number (0 to 999; any
// other number counts as 0, no handset). Counted, never queued (TakeNotices).
inline constexpr std::int64_t kThreadNotice = 1293;
// The operator started or stopped a station test.
inline constexpr std::int64_t kThreadTestStart = 1294;
inline constexpr std::int64_t kThreadTestStop = 1295;

struct NoticeCount {
  int handset = 0;
  std::int64_t count = 0;
  bool operator==(const NoticeCount&) const = default;
};

class WorkerInbox {
 public:
  static constexpr std::int64_t kMaxNoticeHandset = 999;  // three digits

  // Any thread. A quit stays: every later wait ends at once. A notice (kThreadNotice) is
  // counted for its handset. An answer notice, a short message or a download consent equal to
  // one still waiting is taken as that one: the worker reads the file when it takes the message,
  // which is after both were posted.
  void Post(const ThreadMessage& m);
  // Called after every Post (outside the lock), so a worker waiting on its ports wakes.
  void SetWakeHook(std::function<void()> hook);

  // Waits until `deadline` for a message numbered up to `maxMsg` and takes it; messages with
  // higher numbers stay queued. A posted quit is returned at once.
  std::optional<ThreadMessage> WaitFor(std::int64_t maxMsg,
                                       std::chrono::steady_clock::time_point deadline);
  // Takes every waiting message (notices apart).
  std::vector<ThreadMessage> TakeAll();
  // Takes the notices counted since the last call, by handset number.
  std::vector<NoticeCount> TakeNotices();
  bool QuitPosted() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<ThreadMessage> queue_;
  std::map<int, std::int64_t> notices_;  // at most kMaxNoticeHandset + 1 numbers
  bool quit_ = false;
  std::function<void()> wake_;
};

}  // namespace orvanta::radiohub::translate
