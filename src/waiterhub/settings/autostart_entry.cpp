/*
 * Builds, writes and removes the gateway's XDG autostart entry. Text assembles the entry and
 * passes both Exec arguments through Quoted, Write hands that text to an atomic file write, and
 * Exists and Remove act on File() under the folder given at construction.
 */
#include "waiterhub/settings/autostart_entry.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace orvanta::waiterhub::settings {
namespace {

// An Exec argument in double quotes: ", `, $ and \ take a backslash, and % is doubled (the
// desktop's field codes). A line break cannot be quoted at all.
std::string Quoted(const std::string& argument) {
  // A line break would end the Exec line early, so such a path is refused before any quoting, and
  // the exception reaches Write's caller.
  if (argument.find_first_of("\r\n") != std::string::npos) {
    throw std::runtime_error("a path with a line break cannot start at login: " + argument);
  }
  std::string quoted = "\"";
  for (char c : argument) {
    // Example: the path /srv/a$b 5% becomes "/srv/a\$b 5%%".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

AutostartEntry::AutostartEntry(std::filesystem::path autostartFolder)
    : folder_(std::move(autostartFolder)) {}

std::optional<std::filesystem::path> AutostartEntry::UserAutostartFolder() {
  // Only an absolute XDG_CONFIG_HOME counts; an empty or relative value falls through to HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "autostart";
  }
  return std::nullopt;
}

bool AutostartEntry::Exists() const {
  std::error_code ec;
  // With the error_code overload, a folder that cannot be checked reports false instead of
  // throwing.
  return std::filesystem::exists(File(), ec);
}

std::string AutostartEntry::Text(const std::filesystem::path& program,
                                 const std::filesystem::path& programFolder) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=OrvantaREVUdad\n"
         "Comment=waiterhub, the gateway for waiters' PDAs and tablets\n"
         "Exec=" +
         Quoted(program.string()) + " --home " + Quoted(programFolder.string()) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void AutostartEntry::Write(const std::filesystem::path& program,
                           const std::filesystem::path& programFolder) const {
  platform::WriteFileAtomically(File(), Text(program, programFolder));
}

void AutostartEntry::Remove() const {
  std::error_code ec;
  std::filesystem::remove(File(), ec);
  // remove reports no error for a missing file, so only a real failure throws.
  if (ec) throw std::runtime_error("cannot remove " + File().string() + ": " + ec.message());
}

}  // namespace orvanta::waiterhub::settings
