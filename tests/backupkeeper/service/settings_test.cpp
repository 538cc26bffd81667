// backupkeeper.ini: the login and the close lock default to the front desk's values; a setting
// replaces each.
#include "backupkeeper/service/settings.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::backupkeeper::service {
namespace {

// The home folder starts with no settings file, so the first load gives the defaults. The file
// written after that uses CR LF line ends.
TEST(SettingsTest, DefaultsAndOverrides) {
  testing::TempFolder home;
  Settings defaults = LoadSettings(home.Path());
  EXPECT_EQ(defaults.credentials.user, "trnlux");
  EXPECT_EQ(defaults.credentials.password, "qv_mirt");
  EXPECT_EQ(defaults.closePassword, "6481");
  // Only checks that some driver default exists; its value is not fixed here.
  EXPECT_FALSE(defaults.driver.empty());
  home.Write(kSettingsFile,
             "[backupkeeper]\r\nUser=sa\r\nPassword=s3cret\r\nClosePassword=0000\r\n"
             "LoginTimeout=0\r\nQueryTimeout=99999\r\n");
  Settings set = LoadSettings(home.Path());
  EXPECT_EQ(set.credentials.user, "sa");
  EXPECT_EQ(set.credentials.password, "s3cret");
  EXPECT_EQ(set.closePassword, "0000");
  // A login timeout of 0 leaves the default in place.
  EXPECT_EQ(set.timeouts.login, defaults.timeouts.login);
  // A query timeout above the limit comes back capped at 600 seconds.
  EXPECT_EQ(set.timeouts.query, std::chrono::seconds(600));
  // Saving the cloud copy setting rewrites only those values. The earlier password override still
  // loads afterwards.
  SaveCloudCopy(home.Path(), true, "/cloud/");
  Settings cloud = LoadSettings(home.Path());
  EXPECT_TRUE(cloud.cloudCopy);
  EXPECT_EQ(cloud.cloudFolder, "/cloud/");
  EXPECT_EQ(cloud.credentials.password, "s3cret");
}

}  // namespace
}  // namespace orvanta::backupkeeper::service
