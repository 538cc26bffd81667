#include "radiohub/service/error_log.h"

#include <cstdio>
#include <exception>
#include <system_error>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/local_time.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::service {
namespace {

namespace fs = std::filesystem;

// GBK, on one line, at most kErrorTextMax bytes of whole characters.
std::string OneLineGbk(std::string_view utf8) {
  const std::string gbk = text::OnOneLine(text::Utf8ToGbk(utf8));
  if (gbk.size() <= std::size_t(kErrorTextMax)) return gbk;
  return text::CopyWhole(gbk, 1, kErrorTextMax);
}

// Empties a log at or over the limit; false when it is there but no regular file (a folder, a
// device), which is then left alone.
bool BoundLog(const fs::path& log) {
  std::error_code ec;
  const fs::file_status status = fs::status(log, ec);
  if (ec || !fs::exists(status)) return true;
  if (!fs::is_regular_file(status)) return false;
  const std::uintmax_t size = fs::file_size(log, ec);
  if (!ec && size < kErrorLogEmptyAt) return true;
  platform::WriteFileAtomically(log, {}, platform::Durability::kTransient);
  return true;
}

}  // namespace

fs::path ErrorLogPath(const fs::path& programFolder) { return programFolder / kErrorLogName; }

fs::path ScreenshotPath(const fs::path& programFolder, int n) {
  return programFolder / ("radiohub" + std::to_string(n) + ".JPG");
}

std::string ErrorLogTime(const platform::LocalTime& t) { return platform::DateTimeText(t); }

std::string ErrorEntryText(bool hasWindow, std::string_view caption, std::string_view className,
                           std::string_view message) {
  std::string window;
  if (hasWindow) window = caption.empty() ? std::string("无标题") : std::string(caption);
  return text::OnOneLine(window + " " + std::string(className) + " " + std::string(message));
}

std::string FormatErrorLine(int n, std::string_view time, std::string_view entry) {
  char number[16];
  std::snprintf(number, sizeof number, "%5d", n);
  return std::string(number) + " " + std::string(time) + " " + std::string(entry);
}

ErrorLineResult AppendErrorLine(const fs::path& programFolder, std::string_view entryUtf8,
                                const platform::LocalTime& now) {
  ErrorLineResult result;
  const fs::path log = ErrorLogPath(programFolder);
  try {
    if (!BoundLog(log)) return result;
    // Bounded by the emptying above; a file that grew past it meanwhile counts as empty.
    const std::string held = platform::ReadFile(log, kErrorLogEmptyAt * 2).value_or(std::string());
    int lines = 0;
    text::ForEachLine(held, [&lines](std::string_view) { ++lines; });
    result.n = lines + 1;
    std::string bytes;
    // A last line without its line end (a damaged log) keeps its own line.
    if (!held.empty() && held.back() != '\n') bytes = "\r\n";
    bytes += FormatErrorLine(result.n, ErrorLogTime(now), OneLineGbk(entryUtf8)) + "\r\n";
    platform::AppendToFile(log, bytes);
    result.written = true;
  } catch (const std::exception&) {
    // The caller still takes its screenshot and shows the error.
  }
  return result;
}

bool WriteAssertionEntry(const fs::path& programFolder, const fs::path& programPath,
                         std::string_view messageUtf8, std::string_view unit, int line,
                         const platform::LocalTime& now) {
  try {
    const fs::path log = ErrorLogPath(programFolder);
    if (!BoundLog(log)) return false;
    platform::IniFile ini(log);
    // A bracket would end the section header early.
    std::string section = OneLineGbk(programPath.string());
    for (char& c : section) {
      if (c == '[' || c == ']') c = '_';
    }
    const std::string value = OneLineGbk(std::string(messageUtf8) + " " + std::string(unit) + "--" +
                                         std::to_string(line));
    ini.WriteString(section, ErrorLogTime(now), value);
    return true;
  } catch (...) {
    return false;
  }
}

ErrorBox ErrorBoxFor(std::string_view className, std::string_view message) {
  struct Known {
    std::string_view cls;
    const char* text;
  };
  static constexpr Known kKnown[] = {
      {"std::out_of_range", "数组的下标越界!"},
      {"std::invalid_argument", "非法的类型转换!"},
      {"std::filesystem::__cxx11::filesystem_error", "文件不能打开!"},
      {"std::filesystem::filesystem_error", "文件不能打开!"},
  };
  for (const Known& k : kKnown) {
    if (className == k.cls) return {true, k.text};
  }
  return {false, std::string(className) + ":" + std::string(message)};
}

}  // namespace orvanta::radiohub::service
