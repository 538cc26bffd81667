// shoplink-admin: the administrator's command line for shoplink's local store.
#include <iostream>
#include <string>
#include <vector>

#include "platform/program_folder.h"
#include "shoplink/cli/admin_commands.h"

int main(int argc, char** argv) {
  using namespace orvanta;
  const platform::CommandLine commandLine = platform::ParseCommandLine(argc, argv);
  if (commandLine.help) {
    std::cout << shoplink::cli::AdminUsage();
    return 0;
  }
  if (commandLine.version) {
    std::cout << "shoplink-admin " << ORVANTA_VERSION << "\n";
    return 0;
  }
  // Options of the commands ("--printer NAME", "--to FILE", ...) come back as unknown options
  // and positionals; they are put back in order.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--home") {
      ++i;
      continue;
    }
    if (arg.starts_with("--home=") || arg == "--headless") continue;
    args.push_back(arg);
  }
  shoplink::cli::AdminContext context;
  context.folder = platform::ResolveProgramFolder(commandLine);
  platform::SetProgramFolder(context.folder);
  return shoplink::cli::RunAdminCommand(args, context, std::cout, std::cerr);
}
