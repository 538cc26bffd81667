/*
 * Checks SystemRegistryPath's order of choice. ORVANTA_REGISTRY wins when it is non-empty; next
 * comes a registry.ini in the program folder, found whatever the case of its name; last comes
 * /etc/orvanta/registry.ini. Also checks that the installed file yields no sections until a
 * commented-out section and its key are uncommented. The fixture saves and clears ORVANTA_REGISTRY
 * around each test.
 */
#include "platform/system_registry.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

class SystemRegistryPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("ORVANTA_REGISTRY")) saved_ = v;
    ::unsetenv("ORVANTA_REGISTRY");
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("ORVANTA_REGISTRY", saved_->c_str(), 1);
    } else {
      ::unsetenv("ORVANTA_REGISTRY");
    }
  }
  std::optional<std::string> saved_;
  testing::TempFolder folder_;
};

TEST_F(SystemRegistryPathTest, TheSystemFileServesAFolderWithoutItsOwn) {
  // The folder is empty, so the system file is chosen.
  EXPECT_EQ(SystemRegistryPath(folder_.Path()), "/etc/orvanta/registry.ini");
  // A folder of that name is no registry file.
  std::filesystem::create_directory(folder_ / "registry.ini");
  EXPECT_EQ(SystemRegistryPath(folder_.Path()), "/etc/orvanta/registry.ini");
}

TEST_F(SystemRegistryPathTest, TheProgramFolderFileComesBeforeTheSystemOne) {
  // The file name differs in case from registry.ini, and the returned path is the file as it is
  // actually named.
  const auto own = folder_.Write("Registry.INI",
                                 "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\n"
                                 "ServerName=FRONTDESK\\SQL\r\n");
  EXPECT_EQ(SystemRegistryPath(folder_.Path()), own);
  IniFile registry(SystemRegistryPath(folder_.Path()));
  // IniFile matches both the section and the key without regard to case.
  EXPECT_EQ(registry.ReadString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Qarnix\\nyrdak8", "servername"),
            "FRONTDESK\\SQL");
}

TEST_F(SystemRegistryPathTest, TheEnvironmentNamesItAboveAll) {
  folder_.Write("registry.ini", "");
  ::setenv("ORVANTA_REGISTRY", "/srv/restaurant/registry.ini", 1);
  EXPECT_EQ(SystemRegistryPath(folder_.Path()), "/srv/restaurant/registry.ini");
  ::setenv("ORVANTA_REGISTRY", "", 1);  // empty counts as unset
  EXPECT_EQ(SystemRegistryPath(folder_.Path()), folder_ / "registry.ini");
}

// The file the package installs as /etc/orvanta/registry.ini: every key commented out, and taking
// the ";" off a section and its ServerName, as its comments say, gives the server.
TEST_F(SystemRegistryPathTest, TheInstalledFileHoldsNoKeyUntilOneIsTakenIn) {
  // ORVANTA_SOURCE must be defined at build time as the folder holding packaging/registry.ini.
  const std::string shipped =
      ReadFileOrThrow(std::filesystem::path(ORVANTA_SOURCE) / "packaging/registry.ini");
  ASSERT_FALSE(shipped.empty());
  // Every line of the shipped file is commented out, so it parses to no sections at all.
  EXPECT_TRUE(IniFile(folder_.Write("as-shipped.ini", shipped)).SectionNames().empty());

  std::string edited = shipped;
  // The search includes the CRLF between the two lines, so the shipped file must keep that line
  // ending here.
  const std::string section = ";[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\n;ServerName=";
  const std::size_t at = edited.find(section);
  ASSERT_NE(at, std::string::npos);
  // The value is inserted right after "ServerName=", and the read below gets exactly it, so the
  // shipped line must end right after the "=".
  edited.replace(at, section.size(),
                 "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\nServerName=10.0.0.5\\SQL");
  IniFile registry(folder_.Write("edited.ini", edited));
  EXPECT_EQ(registry.SectionNames(),
            std::vector<std::string>{"HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8"});
  EXPECT_EQ(registry.ReadString("HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8", "ServerName"),
            "10.0.0.5\\SQL");
}

}  // namespace
}  // namespace orvanta::platform
