/*
 * Writes, checks and removes a per-user desktop autostart entry, <name>.desktop in the XDG
 * autostart folder. Its Exec line is built from the command with each argument quoted by the
 * desktop-entry rules.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace orvanta::platform {
namespace {

std::string QuotedExecArgument(std::string_view argument) {
  // A line break would end the Exec line inside the file, so it is refused.
  if (argument.find_first_of("\r\n") != std::string_view::npos) {
    throw std::runtime_error("a line break cannot be started at login: " + std::string(argument));
  }
  std::string quoted = "\"";
  for (char c : argument) {
    // Inside quotes, `"`, backquote, `$` and backslash take a backslash. The file's string values
    // also undo backslash escapes, so that backslash is written doubled: `a"b` becomes `"a\\"b"`.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    // A backslash ends up as four backslashes, two after string unescaping and one after Exec
    // unquoting.
    if (c == '\\') quoted += "\\\\";
    // "%" starts a field code in Exec, so it is doubled.
    if (c == '%') quoted += '%';
    if (c != '\\') quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::optional<std::filesystem::path> UserAutostartFolder() {
  // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME/.config is used.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "autostart";
  }
  return std::nullopt;
}

AutostartEntry::AutostartEntry(std::filesystem::path folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

AutostartEntry AutostartEntry::ForUser(std::string name) {
  // With neither variable set, a fixed folder at the root is used.
  return AutostartEntry(UserAutostartFolder().value_or("/.config/autostart"), std::move(name));
}

std::filesystem::path AutostartEntry::File() const { return folder_ / (name_ + ".desktop"); }

bool AutostartEntry::Exists() const {
  std::error_code ec;
  return std::filesystem::exists(File(), ec);
}

std::string AutostartEntry::Text(std::string_view name, const std::vector<std::string>& command,
                                 std::string_view comment) {
  std::string exec;
  for (const std::string& argument : command) {
    if (!exec.empty()) exec += ' ';
    exec += QuotedExecArgument(argument);
  }
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += name;
  text += '\n';
  if (!comment.empty()) {
    text += "Comment=";
    text += comment;
    text += '\n';
  }
  text += "Exec=" + exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

void AutostartEntry::Write(const std::vector<std::string>& command,
                           std::string_view comment) const {
  WriteFileAtomically(File(), Text(name_, command, comment));
}

void AutostartEntry::Remove() const {
  std::error_code ec;
  // A missing file is not an error: remove then returns false without setting the code.
  std::filesystem::remove(File(), ec);
  if (ec) throw std::runtime_error("cannot remove " + File().string() + ": " + ec.message());
}

}  // namespace orvanta::platform
