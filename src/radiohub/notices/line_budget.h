#pragma once
// Status lines that peers on the network can cause without end (each message notice, what becomes
// of it) are written one by one only up to a number per interval; the rest are counted, and once
// the interval is over one line says how many were left out. So a flood of notices writes a few
// lines every ten seconds, not one line per notice.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace orvanta::radiohub::notices {

class LineBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kDefaultLines = 10;
  static constexpr Clock::duration kDefaultInterval = std::chrono::seconds(10);

  // `what` names the lines in the summary ("notices").
  explicit LineBudget(std::string what, std::size_t lines = kDefaultLines,
                      Clock::duration interval = kDefaultInterval);

  // Whether a line may be written now; otherwise it is counted as left out.
  bool Allow(Clock::time_point now);
  // After an interval with lines left out: "<what>: <n> more left out of the log in <s> s"
  // (once).
  std::optional<std::string> Summary(Clock::time_point now);
  // When Summary will have a line; none while nothing is left out.
  std::optional<Clock::time_point> SummaryDue() const;

 private:
  void RollOver(Clock::time_point now);

  std::string what_;
  std::size_t lines_;
  Clock::duration interval_;
  Clock::time_point start_{};
  bool started_ = false;
  std::size_t written_ = 0;
  std::size_t leftOut_ = 0;  // in the interval running
  std::size_t due_ = 0;      // of intervals over, not reported yet
};

}  // namespace orvanta::radiohub::notices
