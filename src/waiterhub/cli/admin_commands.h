#pragma once
// waiterhub-admin: what the settings window and the pad menu designer do, from the command line,
// over the same presenters: dish pictures imported from a folder of photos, pad menus, set-meal
// suggestions, the device registry and the autostart entry.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "pictures/picture_codec.h"
#include "platform/clock.h"

namespace orvanta::waiterhub::cli {

struct AdminContext {
  std::filesystem::path folder;                   // the program folder
  const pictures::PictureCodec* codec = nullptr;  // for "pictures import"
  std::filesystem::path gatewayProgram;           // what the autostart entry starts
  std::filesystem::path autostartFolder;          // where the autostart entry goes
  unsigned importThreads = 2;                     // photos decoded at once
  platform::Clock clock = platform::LocalNow;
};

// Runs one command (`args` without the program name and the common options). Output is UTF-8.
// Returns 0 done, 1 failed (the system's message on `err`), 2 bad usage.
int RunAdminCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err);

std::string AdminUsage();

}  // namespace orvanta::waiterhub::cli
