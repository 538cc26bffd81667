#pragma once
// radiohub's command line: the front-desk handle, the common options (platform/program_folder.h)
// and radiohub's own (--frames, --download, --station-test, --notice-port ...).
#include <string>

#include "platform/loaded.h"
#include "radiohub/service/radiohub_service.h"

namespace orvanta::radiohub::service {

// What --help prints.
extern const char* const kUsage;

struct RadioHubArguments {
  ServiceOptions service;  // all but programPath
  bool headless = false;
  bool help = false;
  bool version = false;
  // End when the download or the station test asked for is over (only set when one was).
  bool exitAfterDownload = false;
  bool exitAfterTest = false;
};

// The arguments (help and version first: nothing else is checked with them), or the text for
// standard error that refuses them; radiohub then ends with exit code 2.
platform::Loaded<RadioHubArguments> ParseArguments(int argc, char** argv);

}  // namespace orvanta::radiohub::service
