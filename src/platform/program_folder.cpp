/*
 * Parses options from argv and resolves the program folder by precedence. It keeps one
 * process-wide folder behind a mutex, which starts as the executable's directory until
 * SetProgramFolder replaces it.
 */
#include "platform/program_folder.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace orvanta::platform {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    // A word after "--", one shorter than two characters, or one not starting with "--" is
    // positional; this includes a lone "-" and a null argv entry read as "".
    if (optionsDone || arg.size() < 2 || arg.substr(0, 2) != "--") {
      result.positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--home" && i + 1 < argc) {
      result.home = argv[++i];
    } else if (arg.starts_with("--home=")) {
      result.home = std::string(arg.substr(7));
    } else if (arg == "--headless") {
      result.headless = true;
    } else if (arg == "--help") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else {
      result.unknownOptions.emplace_back(arg);
    }
  }
  return result;
}

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the result is "program" under the current directory, whose
  // parent is that directory.
  return ec ? std::filesystem::current_path() / "program" : exe;
}

std::filesystem::path ResolveProgramFolder(const CommandLine& commandLine) {
  if (!commandLine.home.empty()) return std::filesystem::absolute(commandLine.home);
  if (const char* env = std::getenv("ORVANTA_HOME"); env && *env) {
    return std::filesystem::absolute(env);
  }
  return ExecutablePath().parent_path();
}

namespace {
std::mutex folderMutex;
std::filesystem::path& FolderSlot() {
  // Initialised on first use, always under folderMutex, since both callers lock before calling.
  static std::filesystem::path folder = ExecutablePath().parent_path();
  return folder;
}
}  // namespace

const std::filesystem::path& ProgramFolder() {
  std::lock_guard lock(folderMutex);
  return FolderSlot();
}

void SetProgramFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(folderMutex);
  FolderSlot() = folder;
}

}  // namespace orvanta::platform
