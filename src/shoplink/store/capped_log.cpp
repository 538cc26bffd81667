/*
 * Bounds the log lines for one answer. Event writes through to the ShopLog while linesLeft_ lasts
 * and otherwise only counts. Summarise writes the count and refills the budget, and the destructor
 * calls it once more.
 */
#include "shoplink/store/capped_log.h"

namespace orvanta::shoplink::store {

CappedLog::CappedLog(const ShopLog& log, std::string about, int lines)
    : log_(log), about_(std::move(about)), lines_(lines), linesLeft_(lines) {}

CappedLog::~CappedLog() {
  try {
    Summarise();
  } catch (...) {
    // A log never stops the program, least of all while unwinding.
  }
}

void CappedLog::Event(std::string_view text) {
  if (linesLeft_ > 0) {
    --linesLeft_;
    log_.Event(text);
  } else {
    ++leftOut_;
  }
}

void CappedLog::Summarise() {
  const int leftOut = leftOut_;
  linesLeft_ = lines_;
  leftOut_ = 0;
  if (leftOut > 0) {
    log_.Event(about_ + ": " + std::to_string(leftOut) +
               " more lines like these left out of the log");
  }
}

}  // namespace orvanta::shoplink::store
