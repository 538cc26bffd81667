#pragma once
// Which steps of a download's transfer reach the status log: a table's first and last record for
// every handset, and between them one line for the next tenth of the table or after a second,
// whichever comes first, so that a long table shows how far it got without a line per record.
#include <cstddef>

namespace orvanta::radiohub::download {

class ProgressLog {
 public:
  explicit ProgressLog(double intervalMs = 1000) : intervalMs_(intervalMs) {}

  // Record `record` (from 1) of `count` of table `table` is being sent at `nowMs`: true when a
  // handset's line about it belongs in the log. Between the first and the last record only the
  // first handset asking about a record gets the line.
  bool Due(int table, std::size_t record, std::size_t count, double nowMs);

 private:
  double intervalMs_;
  int table_ = 0;
  std::size_t lastRecord_ = 0;  // the record of the last line between first and last
  double lastLineMs_ = 0;
};

}  // namespace orvanta::radiohub::download
