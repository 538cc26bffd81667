// The registry file: keys and values without regard to case, a missing file without keys.
#include "platform/system_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(SystemRegistryTest, KeysAndValuesWithoutCase) {
  testing::TempFolder folder;
  const auto path = folder.Write("registry.ini",
                                 "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\n"
                                 "ServerName=127.0.0.1,1433\r\n");
  // The registry is loaded once from the file written above.
  const SystemRegistry registry(path);
  // Each part of a key path matches without regard to case.
  EXPECT_TRUE(registry.HasKey("hkey_local_machine\\SOFTWARE\\qarnix\\NYRDAK8"));
  EXPECT_EQ(registry.ReadString("HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8", "servername"),
            "127.0.0.1,1433");
  // A value that is absent reads as false, not as an empty string.
  EXPECT_FALSE(registry.ReadString("HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8", "Other"));
  // A prefix of a section name is not a key of its own; only whole section names count.
  EXPECT_FALSE(registry.HasKey("HKEY_LOCAL_MACHINE\\Software\\Qarnix"));
  // A missing file gives a registry with no keys instead of throwing.
  EXPECT_FALSE(SystemRegistry(folder / "missing.ini").HasKey("HKEY_LOCAL_MACHINE\\Software"));
}

}  // namespace
}  // namespace orvanta::platform
