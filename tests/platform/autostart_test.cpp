// Autostart entries: where they go, how the command is quoted, removal.
#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(AutostartTest, WritesQuotedEntryAndRemovesIt) {
  testing::TempFolder config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  EXPECT_EQ(AutostartEntryPath("backupkeeper"), config / "autostart" / "backupkeeper.desktop");
  EXPECT_FALSE(HasAutostartEntry("backupkeeper"));
  WriteAutostartEntry("backupkeeper", {"/opt/orvanta/bin/backupkeeper", "--home", "/srv/a b$\"%"});
  EXPECT_TRUE(HasAutostartEntry("backupkeeper"));
  EXPECT_EQ(ReadFile(AutostartEntryPath("backupkeeper")).value(),
            "[Desktop Entry]\nType=Application\nName=backupkeeper\n"
            "Exec=\"/opt/orvanta/bin/backupkeeper\" \"--home\" \"/srv/a b\\\\$\\\\\"%%\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  RemoveAutostartEntry("backupkeeper");
  EXPECT_FALSE(HasAutostartEntry("backupkeeper"));
  RemoveAutostartEntry("backupkeeper");  // a missing entry is no error
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orvanta::platform
