/*
 * Checks the log writer that appends CRLF-ended lines to a per-day file named REVUDAD plus
 * yyyymmdd. It uses whichever existing log folder matches "log" in any case. The injected clock is
 * read for each line, so a date change moves writing to the next file. Lines can be written
 * directly or queued for a background writer. Queued lines keep their order among direct ones,
 * keep the day they were queued on, and are all written by Flush or at destruction. Disk failures
 * come back as false.
 */
#include "waiterhub/gateway/daily_log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"
#include "text/lines.h"

namespace orvanta::waiterhub::gateway {
namespace {

// Set to 23:59 so every day used sits just before midnight. Only the date shows up in the file
// name.
platform::LocalTime Day(int year, int month, int day) {
  platform::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = 23;
  t.minute = 59;
  return t;
}

std::string Read(const std::filesystem::path& path) {
  return platform::ReadFile(path).value_or("<missing>");
}

// The clock is read again at each Append, so changing `now` between calls moves the second line
// into the next day's file.
TEST(DailyLog, AppendsLinesToTheFileOfTheDay) {
  testing::TempFolder home;
  platform::LocalTime now = Day(2024, 3, 5);
  DailyLog log(home.Path(), [&] { return now; });
  EXPECT_TRUE(log.Append("first"));
  now = Day(2024, 3, 6);
  EXPECT_TRUE(log.Append("second"));
  EXPECT_EQ(Read(home / "log/REVUDAD20240305.log"), "first\r\n");
  EXPECT_EQ(Read(home / "log/REVUDAD20240306.log"), "second\r\n");
}

// An existing "Log" folder is reused, so no lowercase "log" folder appears next to it.
TEST(DailyLog, UsesTheLogFolderWhateverItsCase) {
  testing::TempFolder home;
  std::filesystem::create_directories(home / "Log");
  DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
  EXPECT_TRUE(log.Append("line"));
  EXPECT_EQ(Read(home / "Log/REVUDAD20240305.log"), "line\r\n");
  EXPECT_FALSE(std::filesystem::exists(home / "log"));
}

// AppendFileText writes an empty line, the header, then the text. CRLF is added only when the text
// does not already end with one, so "A01\r\n" gets nothing extra while "KT   OK" does.
TEST(DailyLog, CommandFilesAreLoggedUnderTheirHeader) {
  testing::TempFolder home;
  DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
  log.AppendFileText("----- T1.txt --------", "KT   01\r\nA01\r\n");
  log.AppendFileText("12ms ----- R1.txt -------- ", "KT   OK");
  log.Append("next");
  EXPECT_EQ(Read(log.TodayPath()),
            "\r\n----- T1.txt --------\r\nKT   01\r\nA01\r\n"
            "\r\n12ms ----- R1.txt -------- \r\nKT   OK\r\n"
            "next\r\n");
}

// 2024 is a leap year, so the day before 1 March is 29 February. The day before 1 January 2025
// falls in 2024.
TEST(DailyLog, YesterdayCrossesMonthsAndLeapDays) {
  testing::TempFolder home;
  DailyLog log(home.Path(), [] { return Day(2024, 3, 1); });
  EXPECT_EQ(log.YesterdayPath().filename(), "REVUDAD20240229.log");
  DailyLog newYear(home.Path(), [] { return Day(2025, 1, 1); });
  EXPECT_EQ(newYear.YesterdayPath().filename(), "REVUDAD20241231.log");
}

// Every line text is distinct, so 800 distinct lines in the file shows that none was lost or
// merged with another.
TEST(DailyLog, LinesFromManyThreadsStayWhole) {
  testing::TempFolder home;
  DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        log.Append("thread " + std::to_string(t) + " line " + std::to_string(i) +
                   std::string(200, 'x'));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const std::string text = Read(log.TodayPath());
  std::set<std::string> lines;
  for (std::string_view line : text::SplitLines(text)) lines.emplace(line);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const std::string& line : lines) {
    // Each line must still end in its 200 x characters, which proves no line was cut by another
    // thread's write.
    ASSERT_EQ(line.substr(line.size() - 200), std::string(200, 'x')) << line;
  }
}

// A plain file named "log" blocks the folder, and Append reports this by returning false.
TEST(DailyLog, AFailingDiskIsReportedNotThrown) {
  testing::TempFolder home;
  home.Write("log", "a file where the folder should be");
  DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
  EXPECT_FALSE(log.Append("line"));
}

// Background lines are written in call order among direct Append and AppendFileText calls. Flush
// waits until the queue is written.
TEST(DailyLog, LinesWrittenInTheBackgroundKeepTheirPlaceAmongTheOthers) {
  testing::TempFolder home;
  DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
  log.AppendInBackground("one");
  log.Append("two");
  log.AppendInBackground("three");
  log.AppendFileText("----- T1.txt --------", "KT   01");
  log.AppendInBackground("four");
  log.Flush();
  EXPECT_EQ(Read(log.TodayPath()),
            "one\r\ntwo\r\nthree\r\n\r\n----- T1.txt --------\r\nKT   01\r\nfour\r\n");
}

// The mutex guards `now`, which is both changed here and read through the clock. "late" was queued
// on 5 March and lands in that day's file even if it is written after the date changes.
TEST(DailyLog, BackgroundLinesGoIntoTheFileOfTheDayTheyWereAppendedOn) {
  testing::TempFolder home;
  std::mutex m;
  platform::LocalTime now = Day(2024, 3, 5);
  DailyLog log(home.Path(), [&] {
    std::lock_guard lock(m);
    return now;
  });
  log.AppendInBackground("late");
  {
    std::lock_guard lock(m);
    now = Day(2024, 3, 6);
  }
  log.AppendInBackground("early");
  log.Flush();
  EXPECT_EQ(Read(home / "log/REVUDAD20240305.log"), "late\r\n");
  EXPECT_EQ(Read(home / "log/REVUDAD20240306.log"), "early\r\n");
}

// 20000 lines per thread goes past the background buffer's bound.
TEST(DailyLog, EveryBackgroundLineIsWrittenByTheTimeTheLogStops) {
  testing::TempFolder home;
  constexpr int kThreads = 4;
  constexpr int kLines = 20000;  // past the buffer's bound, so callers write some themselves
  {
    DailyLog log(home.Path(), [] { return Day(2024, 3, 5); });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i) {
          log.AppendInBackground("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                 std::string(40, '.'));
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }  // no Flush: stopping writes what waits
  // The file is read only after `log` is destroyed, so every line must have been written by then.
  const std::string written = Read(home / "log/REVUDAD20240305.log");
  const std::vector<std::string_view> lines = text::SplitLines(written);
  ASSERT_EQ(lines.size(), std::size_t(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  // Each thread's lines must appear in the order they were sent. line[7] is the thread digit after
  // "thread ", which holds only while kThreads stays below ten.
  for (const std::string_view line : lines) {
    const int t = line[7] - '0';
    ASSERT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(next[t]) +
                        std::string(40, '.'));
    ++next[t];
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
