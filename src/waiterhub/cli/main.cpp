// waiterhub-admin: the settings window's and the pad menu designer's work from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/program_folder.h"
#include "qtshell/qt_picture_codec.h"
#include "waiterhub/cli/admin_commands.h"

// Help and version return before any folder is resolved or any codec is made.
int main(int argc, char** argv) {
  using namespace orvanta;
  const platform::CommandLine commandLine = platform::ParseCommandLine(argc, argv);
  if (commandLine.help) {
    std::cout << waiterhub::cli::AdminUsage();
    return 0;
  }
  if (commandLine.version) {
    std::cout << "waiterhub-admin " << ORVANTA_VERSION << "\n";
    return 0;
  }
  // The options come before the command; what follows it ("--default") is the command's.
  std::vector<std::string> args;
  bool inCommand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --home and its value are both skipped here; the folder itself is resolved later from
    // commandLine.
    if (!inCommand && arg == "--home") {
      ++i;
      continue;
    }
    if (!inCommand && (arg.starts_with("--home=") || arg == "--headless")) continue;
    // Any other option before the command is refused with status 2.
    if (!inCommand && arg.starts_with("--")) {
      std::cerr << "waiterhub-admin: unknown option " << arg << "\n"
                << waiterhub::cli::AdminUsage();
      return 2;
    }
    inCommand = true;
    args.push_back(arg);
  }
  const qtshell::QtPictureCodec codec;
  waiterhub::cli::AdminContext context;
  context.folder = platform::ResolveProgramFolder(commandLine);
  context.codec = &codec;
  std::error_code ec;
  // The gateway program is expected beside this executable, found through /proc/self/exe, or
  // beside argv[0] when that link cannot be read.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  context.gatewayProgram = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "waiterhub";
  // Without a user autostart folder, the entry goes to an autostart folder under the program
  // folder.
  context.autostartFolder = platform::UserAutostartFolder().value_or(context.folder / "autostart");
  platform::SetProgramFolder(context.folder);
  return waiterhub::cli::RunAdminCommand(args, context, std::cout, std::cerr);
}
