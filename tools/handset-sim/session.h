#pragma once
// A handset session typed by a person or read from a script, one command a line:
//   201 login 001 1111        a request keyed in on handset 201 (see handset_requests.h)
//   201 expect 开台成功        wait until handset 201 shows the text (since its last request)
//   201 idle                  wait until handset 201 has nothing queued or in progress
//   201 fault checksum [N]    inject a fault into handset 201's next N frames (checksum, drop,
//                             silent, duplicate, noise, miss, refuse)
//   201 holds [TABLE]         show what handset 201 holds from downloads (TABLE: 2-11 or a
//                             name such as 菜品: every record of it)
//   wait 500                  pause for milliseconds
//   quit                      end the session
//   # a comment
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base_station.h"

namespace orvanta::handsetsim {

struct SessionCommand {
  enum class Kind { kNothing, kKey, kExpect, kIdle, kFault, kWait, kQuit, kHolds };
  Kind kind = Kind::kNothing;
  int handset = 0;
  std::vector<std::string> words;  // kKey: the request's words
  std::string text;                // kExpect (UTF-8)
  Fault fault = Fault::kSilent;
  int count = 1;                       // kFault; kHolds: the table (0 all)
  std::chrono::milliseconds pause{0};  // kWait
  std::string line;                    // as written, for messages
};

// nullopt with the reason in `error` for a line that cannot be read.
std::optional<SessionCommand> ParseSessionLine(const std::string& line, std::string* error);

class SessionRunner {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State { kReady, kWaiting, kDone, kFailed };

  // `say` receives the runner's own lines (what failed, what runs); `bound` limits every expect
  // and idle.
  SessionRunner(BaseStation& station, std::function<void(const std::string&)> say,
                std::chrono::milliseconds bound);

  void Add(SessionCommand command);
  // Runs commands until one has to wait or none is left. kReady: nothing left but more may be
  // added; kDone: quit was reached; kFailed: an expect or idle ran out of time, or a command
  // could not run.
  State Advance(Clock::time_point now);
  // When Advance should run again while a command waits.
  std::optional<Clock::time_point> NextCheck() const;

 private:
  BaseStation& station_;
  std::function<void(const std::string&)> say_;
  std::chrono::milliseconds bound_;
  std::deque<SessionCommand> commands_;
  std::optional<Clock::time_point> waitingSince_;
  bool quit_ = false;
};

}  // namespace orvanta::handsetsim
