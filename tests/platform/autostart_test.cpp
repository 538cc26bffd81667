// Autostart entries: where they go, how the command is quoted, removal.
#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(AutostartTest, WritesTheEntryWholeAndRemovesIt) {
  testing::TempFolder config;
  AutostartEntry entry(config / "autostart", "backupkeeper");
  EXPECT_EQ(entry.File(), config / "autostart" / "backupkeeper.desktop");
  EXPECT_FALSE(entry.Exists());
  entry.Write({"/opt/orvanta/bin/backupkeeper", "--home", "/srv/a b"}, "backups");
  EXPECT_TRUE(entry.Exists());
  EXPECT_EQ(ReadFile(entry.File()).value(),
            "[Desktop Entry]\nType=Application\nName=backupkeeper\nComment=backups\n"
            "Exec=\"/opt/orvanta/bin/backupkeeper\" \"--home\" \"/srv/a b\"\n"
            "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
  entry.Remove();
  EXPECT_FALSE(entry.Exists());
  entry.Remove();  // a missing entry is no error
}

// Inside the quotes of Exec ", `, $ and \ take a backslash; the file's own string escapes come
// first, so each of those backslashes is written twice, and a backslash itself four times.
TEST(AutostartTest, ExecQuotesEveryArgumentAsDesktopEntriesNeed) {
  struct Case {
    std::string argument;
    std::string exec;
  };
  const Case cases[] = {
      {"/srv/a b", R"("/srv/a b")"},           {R"(/a"x")", R"("/a\\"x\\"")"},
      {"/cost$1`x`", R"("/cost\\$1\\`x\\`")"}, {"50%", R"("50%%")"},
      {R"(C:\orvanta)", R"("C:\\\\orvanta")"},
  };
  for (const auto& c : cases) {
    const std::string text = AutostartEntry::Text("x", {c.argument});
    EXPECT_NE(text.find("\nExec=" + c.exec + "\n"), std::string::npos) << c.argument << "\n"
                                                                       << text;
  }
  EXPECT_THROW(AutostartEntry::Text("x", {"/a\nb"}), std::runtime_error);
}

TEST(AutostartTest, TheUsersFolderComesFromXdgConfigHomeThenHome) {
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(UserAutostartFolder(), std::filesystem::path("/cfg/autostart"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // only an absolute path counts
  setenv("HOME", "/home/r", 1);
  EXPECT_EQ(UserAutostartFolder(), std::filesystem::path("/home/r/.config/autostart"));
  EXPECT_EQ(AutostartEntry::ForUser("w").File(), "/home/r/.config/autostart/w.desktop");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(UserAutostartFolder(), std::nullopt);
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace orvanta::platform
