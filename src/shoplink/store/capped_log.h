#pragma once
// The log lines about the elements of one platform answer, bounded: the first few are written,
// the rest only counted, and one closing line says how many were left out. A broken list of a
// hundred thousand elements then costs the log a dozen lines, not a hundred thousand.
#include <string>
#include <string_view>

#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::store {

class CappedLog {
 public:
  static constexpr int kLines = 10;

  // `about` names what the lines are about; it begins the closing line.
  CappedLog(const ShopLog& log, std::string about, int lines = kLines);
  // Summarise().
  ~CappedLog();
  CappedLog(const CappedLog&) = delete;
  CappedLog& operator=(const CappedLog&) = delete;

  // ShopLog::Event while lines are left, else only counted.
  void Event(std::string_view text);
  // "<about>: N more lines like these left out of the log" when any were left out, then starts
  // afresh for the next answer.
  void Summarise();
  int LeftOut() const { return leftOut_; }

 private:
  const ShopLog& log_;
  std::string about_;
  int lines_;
  int linesLeft_;
  int leftOut_ = 0;
};

}  // namespace orvanta::shoplink::store
