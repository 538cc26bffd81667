#include "waiterhub/service/startup_check.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/local_time.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/utf8.h"
#include "waiterhub/gateway/daily_log.h"
#include "waiterhub/gateway/status_texts.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::service {

using settings::kSettingsFile;
using settings::kSettingsSection;

namespace {

// A settings file larger than this is no settings file.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;
// What of an outside value a message quotes.
constexpr int kQuotedBytes = 40;

bool IsDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Control bytes as "?", so that a quoted value cannot break the line it is quoted in.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// A value of radaru.ini (GBK) quoted in a message (UTF-8): cut, printable.
std::string QuotedSetting(std::string_view value) {
  std::string cut = Printable(text::CopyWhole(value, 1, kQuotedBytes));
  if (cut.size() < value.size()) cut += "...";
  return "\"" + text::GbkToUtf8(cut) + "\"";
}

// A command-line argument (the system's text, UTF-8) quoted in a message: cut before a character
// that would not fit whole, printable.
std::string QuotedArgument(std::string_view value) {
  const std::size_t size = text::Utf8CutSize(value, kQuotedBytes);
  std::string cut = Printable(std::string(value.substr(0, size)));
  if (size < value.size()) cut += "...";
  return "\"" + cut + "\"";
}

// The first line that is neither blank, a comment, a section nor a key with its value (1-based);
// 0 when every line is one of those. A control byte in a line makes it no setting either.
std::size_t FirstGarbledLine(std::string_view bytes) {
  std::size_t number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7f) return number;
    }
    const std::string_view trimmed = text::Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') continue;
    if (trimmed.find('=') != std::string_view::npos && trimmed.front() != '=') continue;
    return number;
  }
  return 0;
}

std::optional<std::string> PortProblem(const platform::IniFile& ini, const char* key) {
  if (!ini.HasKey(kSettingsSection, key)) return std::nullopt;
  const std::string value = ini.ReadString(kSettingsSection, key);
  if (IsDecimal(value) && value.size() <= 5) {
    const int port = std::stoi(value);
    if (port >= 1 && port <= 65535) return std::nullopt;
  }
  return std::string(key) + " in " + kSettingsFile + " is " + QuotedSetting(value) +
         ", not a port number (1-65535)";
}

std::optional<std::string> SettingsProblem(const std::filesystem::path& programFolder) {
  const std::filesystem::path path = platform::ResolveName(programFolder, kSettingsFile);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;  // the defaults hold
  if (!std::filesystem::is_regular_file(path, ec)) {
    return "cannot read " + path.string() + ": not a file";
  }
  std::string bytes;
  try {
    bytes = platform::ReadFileOrThrow(path);
  } catch (const std::exception& e) {
    return e.what();
  }
  if (bytes.size() > kMaxSettingsBytes) {
    return path.string() + " is no settings file: larger than 1 MiB";
  }
  if (const std::size_t line = FirstGarbledLine(bytes)) {
    return path.string() + " is garbled: line " + std::to_string(line) +
           " is no section, setting or comment";
  }
  const platform::IniFile ini(path);
  for (const char* key : {"PORT", "DISCOVERYPORT"}) {
    if (std::optional<std::string> problem = PortProblem(ini, key)) return problem;
  }
  return std::nullopt;
}

// A handle argument: empty, or a decimal number (0 meaning none).
std::optional<std::string> HandleProblem(const std::string& argument, const char* what) {
  if (argument.empty() || IsDecimal(argument)) return std::nullopt;
  return std::string(what) + " " + QuotedArgument(argument) +
         " is not a window handle (a decimal number)";
}

}  // namespace

std::optional<std::string> StartupProblem(const std::filesystem::path& programFolder,
                                          const std::vector<std::string>& arguments) {
  std::error_code ec;
  if (!std::filesystem::exists(programFolder, ec)) {
    return "program folder " + programFolder.string() + " does not exist";
  }
  if (!std::filesystem::is_directory(programFolder, ec)) {
    return "program folder " + programFolder.string() + " is not a folder";
  }
  if (!arguments.empty()) {
    if (auto problem = HandleProblem(arguments[0], "front-desk handle")) return problem;
  }
  if (arguments.size() >= 2) {
    if (auto problem = HandleProblem(arguments[1], "watchdog handle")) return problem;
  }
  return SettingsProblem(programFolder);
}

void LogStartupProblem(const std::filesystem::path& programFolder, const std::string& problem) {
  std::error_code ec;
  if (!std::filesystem::is_directory(programFolder, ec)) return;
  gateway::DailyLog log(programFolder);
  log.Append(gateway::ClockText(platform::LocalNow()) + "  " +
             gateway::StartupFailedText(text::Utf8ToGbk("waiterhub: " + problem)));
}

}  // namespace orvanta::waiterhub::service
