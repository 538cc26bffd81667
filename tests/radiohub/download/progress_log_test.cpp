#include "radiohub/download/progress_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::radiohub::download {
namespace {

// The records of one table that get a line, when two handsets report each record at the given
// times (ms): the first and last record for both, between them one line per tenth or second.
std::vector<std::string> Lines(ProgressLog& log, int table, std::size_t count, double msPerRecord) {
  std::vector<std::string> out;
  for (std::size_t record = 1; record <= count; ++record) {
    for (int handset : {201, 202}) {
      if (log.Due(table, record, count, double(record) * msPerRecord)) {
        out.push_back(std::to_string(handset) + ":" + std::to_string(record));
      }
    }
  }
  return out;
}

TEST(DownloadProgressLog, ATableShowsItsTenthsAndEverySecondBetweenFirstAndLastRecord) {
  ProgressLog log;
  // 73 records sent fast: the tenths (every 8th record) only.
  EXPECT_EQ(
      Lines(log, 2, 73, 10),
      (std::vector<std::string>{"201:1", "202:1", "201:8", "201:16", "201:24", "201:32", "201:40",
                                "201:48", "201:56", "201:64", "201:72", "201:73", "202:73"}));
  // Five records: each is a tenth of the table.
  EXPECT_EQ(Lines(log, 3, 5, 1500), (std::vector<std::string>{"201:1", "202:1", "201:2", "201:3",
                                                              "201:4", "201:5", "202:5"}));
  // A table of thousands of records sent quickly stays at a dozen lines.
  EXPECT_EQ(Lines(log, 4, 5000, 0.1).size(), 13u);
  // A one-record table: its first is its last.
  EXPECT_EQ(Lines(log, 5, 1, 10), (std::vector<std::string>{"201:1", "202:1"}));
}

TEST(DownloadProgressLog, ASecondWithoutATenthStillGivesALine) {
  ProgressLog log;
  EXPECT_TRUE(log.Due(2, 1, 2000, 0));
  EXPECT_FALSE(log.Due(2, 2, 2000, 999));
  EXPECT_TRUE(log.Due(2, 3, 2000, 1000));
  EXPECT_FALSE(log.Due(2, 3, 2000, 2500));  // the other handset on the same record
  EXPECT_TRUE(log.Due(2, 4, 2000, 2500));
}

}  // namespace
}  // namespace orvanta::radiohub::download
