#pragma once
// radiohub's error log radiohub.txt in the program folder, without Qt. Two writers share it:
// the error handler of the user-interface thread appends numbered lines (line n goes with the
// screenshot radiohub<n>.JPG), and the link layer and the worker loop write INI-style assertion
// entries (section = the program's path, key = the time, value = message, unit and line).
// A log of 400 blocks of 128 bytes or more is emptied before either writes, so the file, the
// time to count its lines and the screenshots' numbers stay bounded. All text is written in GBK.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace orvanta::radiohub::service {

inline constexpr const char* kErrorLogName = "radiohub.txt";
// At this size or more the log is emptied before the next entry.
inline constexpr std::uintmax_t kErrorLogEmptyAt = 400 * 128;
// A message, caption or class name longer than this (bytes) is cut, whole characters kept.
inline constexpr int kErrorTextMax = 1000;

std::filesystem::path ErrorLogPath(const std::filesystem::path& programFolder);
// radiohub<n>.JPG, the screenshot taken with line n.
std::filesystem::path ScreenshotPath(const std::filesystem::path& programFolder, int n);

// The time as the log writes it: "YYYY-MM-DD HH:MM:SS".
std::string ErrorLogTime(const platform::LocalTime& t);

// The entry of an error (UTF-8 in and out): the active window's caption ("无标题" for a window
// without one, nothing when `hasWindow` is false), the error's class name and its message, joined
// by blanks, line breaks turned into blanks.
std::string ErrorEntryText(bool hasWindow, std::string_view caption, std::string_view className,
                           std::string_view message);

// One log line without its line end: n right-aligned in five characters, the time, the entry.
std::string FormatErrorLine(int n, std::string_view time, std::string_view entry);

struct ErrorLineResult {
  int n = 1;             // the line's number, also when it could not be written
  bool written = false;  // false: the folder or file could not be written
};
// Appends the error line for `entryUtf8` at the time `now`; n = the lines the log holds + 1.
// Never throws.
ErrorLineResult AppendErrorLine(const std::filesystem::path& programFolder,
                                std::string_view entryUtf8, const platform::LocalTime& now);

// Writes the assertion entry [programPath] time=message unit--line (a key of the same time is
// replaced). Errors are swallowed: false when nothing could be written.
bool WriteAssertionEntry(const std::filesystem::path& programFolder,
                         const std::filesystem::path& programPath, std::string_view messageUtf8,
                         std::string_view unit, int line, const platform::LocalTime& now);

// What the error handler's message box says for an error class, as the handler knows them.
struct ErrorBox {
  bool error = false;  // true: caption "错误" with the error icon; false: an information box
  std::string text;    // UTF-8
};
ErrorBox ErrorBoxFor(std::string_view className, std::string_view message);

}  // namespace orvanta::radiohub::service
