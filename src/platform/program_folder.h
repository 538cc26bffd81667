#pragma once
// The program folder holds the program's data (txt/, log/, CaipPic/, radaru.ini, ...). It is the
// directory given by --home DIR, else $ORVANTA_HOME, else the executable's directory.
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::platform {

struct CommandLine {
  std::vector<std::string> positional;  // window handles and the like, in order
  std::filesystem::path home;           // from --home, empty when absent
  bool headless = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> unknownOptions;  // "--x" words the program did not expect
};

// Splits the common options from the positional arguments. `--home DIR` and `--home=DIR` are both
// accepted; a lone "--" ends option parsing.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Decides the program folder from the command line, the environment and the executable.
std::filesystem::path ResolveProgramFolder(const CommandLine& commandLine);

// The program-wide folder: set once at start-up, read everywhere. Before it is set it is the
// executable's directory.
const std::filesystem::path& ProgramFolder();
void SetProgramFolder(const std::filesystem::path& folder);

std::filesystem::path ExecutablePath();

}  // namespace orvanta::platform
