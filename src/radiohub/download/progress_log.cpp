/*
 * Decides for each call whether a transfer step earns a log line, keeping state for one table at a
 * time; a new table resets it.
 */
#include "radiohub/download/progress_log.h"

namespace orvanta::radiohub::download {

bool ProgressLog::Due(int table, std::size_t record, std::size_t count, double nowMs) {
  if (table != table_) {
    table_ = table;
    lastRecord_ = 0;
    lastLineMs_ = nowMs;
  }
  if (record <= 1 || record >= count) {
    lastLineMs_ = nowMs;
    return true;
  }
  if (record == lastRecord_) return false;
  const std::size_t tenth = (count + 9) / 10;
  // For 45 records a tenth is 5, so a line at record 9 followed by record 10 crosses into the next
  // tenth.
  const bool nextTenth = record / tenth > lastRecord_ / tenth;
  if (!nextTenth && nowMs - lastLineMs_ < intervalMs_) return false;
  lastRecord_ = record;
  lastLineMs_ = nowMs;
  return true;
}

}  // namespace orvanta::radiohub::download
