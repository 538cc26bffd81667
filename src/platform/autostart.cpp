#include "platform/autostart.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace orvanta::platform {
namespace {

std::filesystem::path ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return config;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/") / ".config";
}

// One argument of Exec=: quoted, with the characters the format reserves inside quotes escaped.
// Desktop files take '\' as an escape of their own, so a backslash is written four times.
std::string QuoteExecWord(std::string_view word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (c == '\n' || c == '\r') continue;
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::filesystem::path AutostartEntryPath(std::string_view name) {
  return ConfigHome() / "autostart" / (std::string(name) + ".desktop");
}

std::string AutostartEntryText(std::string_view name, const std::vector<std::string>& command) {
  std::string exec;
  for (const std::string& word : command) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecWord(word);
  }
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += name;
  text += "\nExec=" + exec + "\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

void WriteAutostartEntry(std::string_view name, const std::vector<std::string>& command) {
  WriteFileAtomically(AutostartEntryPath(name), AutostartEntryText(name, command));
}

void RemoveAutostartEntry(std::string_view name) {
  std::error_code ec;
  std::filesystem::remove(AutostartEntryPath(name), ec);
  if (ec) throw std::runtime_error("cannot remove " + AutostartEntryPath(name).string());
}

bool HasAutostartEntry(std::string_view name) {
  std::error_code ec;
  return std::filesystem::exists(AutostartEntryPath(name), ec);
}

}  // namespace orvanta::platform
