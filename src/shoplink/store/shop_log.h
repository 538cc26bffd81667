#pragma once
// shoplink's application log: one file a month, log\TAVO<yyyymm>.log in the program folder. Text
// is UTF-8 inside shoplink and GBK in the file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace orvanta::shoplink::store {

class ShopLog {
 public:
  // A single write is cut after this many bytes: a log line never holds a whole runaway answer.
  static constexpr std::size_t kMaxWriteBytes = std::size_t{256} * 1024;

  explicit ShopLog(std::filesystem::path programFolder, platform::Clock clock = platform::LocalNow);

  // Appends the line and CR LF to this month's file, creating the folder and the file
  // when missing, under the program-wide log lock. An empty line writes nothing. Errors are
  // swallowed (false), as a log must never stop the program.
  bool WriteLog(std::string_view line) const;
  // The line as callers write it: the time ("yyyy-mm-dd hh:nn:ss"), a blank, the text.
  bool Event(std::string_view text) const;

  // This month's file.
  std::filesystem::path CurrentFile() const;
  const std::filesystem::path& Folder() const { return folder_; }
  platform::LocalTime Now() const { return clock_(); }
  const platform::Clock& GetClock() const { return clock_; }

 private:
  std::filesystem::path folder_;
  platform::Clock clock_;
};

// A value from outside, ready for a log line: line breaks become blanks and at most `maxBytes`
// bytes are kept, cut between characters, with "..." marking the cut.
std::string ForLog(std::string_view value, std::size_t maxBytes = 200);

// Opens this month's file with the desktop's default program (xdg-open), without
// waiting for it. False when the file does not exist or the opener cannot be started.
bool ShowLog(const ShopLog& log);

}  // namespace orvanta::shoplink::store
