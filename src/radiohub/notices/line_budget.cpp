/*
 * Counts the lines of one interval. Allow spends the interval's budget and counts the rest in
 * leftOut_. RollOver moves that count into due_ once the interval has passed, and Summary reports
 * due_ once and zeroes it.
 */
#include "radiohub/notices/line_budget.h"

namespace orvanta::radiohub::notices {

LineBudget::LineBudget(std::string what, std::size_t lines, Clock::duration interval)
    : what_(std::move(what)), lines_(lines), interval_(interval) {}

void LineBudget::RollOver(Clock::time_point now) {
  // A new interval begins only on the first call or after interval_ has passed since start_, so
  // there is no timer; the next call after the time runs out rolls the interval over.
  if (started_ && now - start_ < interval_) return;
  due_ += leftOut_;
  leftOut_ = 0;
  written_ = 0;
  start_ = now;
  started_ = true;
}

bool LineBudget::Allow(Clock::time_point now) {
  RollOver(now);
  if (written_ < lines_) {
    ++written_;
    return true;
  }
  ++leftOut_;
  return false;
}

std::optional<std::string> LineBudget::Summary(Clock::time_point now) {
  // Rolling over only when lines were left out keeps an interval with nothing left out from being
  // restarted just by asking for a summary.
  if (leftOut_ > 0) RollOver(now);
  if (due_ == 0) return std::nullopt;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_).count();
  std::string line = what_ + ": " + std::to_string(due_) + " more left out of the log in " +
                     std::to_string(seconds) + " s";
  due_ = 0;
  return line;
}

std::optional<LineBudget::Clock::time_point> LineBudget::SummaryDue() const {
  // A count already due is reported at the next chance: start_ lies in the past, so a wait for it
  // ends at once.
  if (due_ > 0) return start_;
  if (leftOut_ > 0) return start_ + interval_;
  return std::nullopt;
}

}  // namespace orvanta::radiohub::notices
