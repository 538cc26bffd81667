/*
 * Checks ParseCommandLine, which keeps bare arguments as positional handles and records --home
 * (with a separate or "=" value), --headless and any unknown option. Also checks
 * ResolveProgramFolder's order: --home, then ORVANTA_HOME, then the executable's folder.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvanta::platform {
namespace {

TEST(CommandLine, SeparatesOptionsFromHandles) {
  const char* argv[] = {"waiterhub", "1234", "--home", "/srv/r", "--headless", "567", "--bogus"};
  // The count includes argv[0], which never becomes a positional.
  CommandLine cl = ParseCommandLine(7, argv);
  EXPECT_EQ(cl.positional, (std::vector<std::string>{"1234", "567"}));
  EXPECT_EQ(cl.home, "/srv/r");
  EXPECT_TRUE(cl.headless);
  EXPECT_FALSE(cl.help);
  EXPECT_EQ(cl.unknownOptions, std::vector<std::string>{"--bogus"});
}

TEST(ProgramFolder, HomeThenEnvironmentThenExecutable) {
  const char* withHome[] = {"p", "--home=/srv/a"};
  const char* without[] = {"p"};
  setenv("ORVANTA_HOME", "/srv/env", 1);
  EXPECT_EQ(ResolveProgramFolder(ParseCommandLine(2, withHome)), "/srv/a");
  EXPECT_EQ(ResolveProgramFolder(ParseCommandLine(1, without)), "/srv/env");
  unsetenv("ORVANTA_HOME");
  EXPECT_EQ(ResolveProgramFolder(ParseCommandLine(1, without)), ExecutablePath().parent_path());
}

}  // namespace
}  // namespace orvanta::platform
