// The server as SQL Server users write it, the connection string built from it, and the lookup
// in the front desk's registry keys.
#include "backupkeeper/database/server_address.h"

#include <gtest/gtest.h>

#include "backupkeeper/database/server_registry.h"
#include "support/temp_folder.h"

namespace orvanta::backupkeeper::database {
namespace {

TEST(ServerAddressTest, HostInstanceAndPort) {
  // A plain name has no port.
  auto plain = ParseServerName("dbhost");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->host, "dbhost");
  EXPECT_FALSE(plain->port);
  // An instance follows the backslash.
  auto instance = ParseServerName("dbhost\\SQLEXPRESS");
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->host, "dbhost");
  EXPECT_EQ(instance->instance, "SQLEXPRESS");
  // Spaces around the host and the port are trimmed.
  auto port = ParseServerName(" 127.0.0.1 , 14330 ");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->host, "127.0.0.1");
  EXPECT_EQ(port->port, 14330);
  // "." and "(local)" both mean the loopback host, and an instance after "(local)" is still
  // allowed.
  EXPECT_EQ(ParseServerName(".")->host, "127.0.0.1");
  EXPECT_EQ(ParseServerName("(local)\\SQL2008")->host, "127.0.0.1");
  // Refused: an empty name, a missing or out-of-range port (0 and 70000), a port that is not
  // digits, and semicolons, braces, spaces or a trailing backslash, which could break the
  // connection string.
  for (const char* bad : {"", "host,", "host,0", "host,70000", "host,12x", "ho;st", "h}st",
                          "host\\", "a b", "host;UID=sa"}) {
    EXPECT_FALSE(ParseServerName(bad)) << bad;
  }
}

TEST(ConnectionStringTest, EveryValueBracedAndTheTdsVersionFixed) {
  // Every value is braced and a "}" inside one is doubled, so "p;w}d" becomes "{p;w}}d}". The
  // database is always master, and the TDS version and character set are fixed.
  const std::string text = ConnectionString("/usr/lib/odbc/libtdsodbc.so",
                                            *ParseServerName("h,1500"), {"trnlux", "p;w}d"});
  EXPECT_EQ(text,
            "DRIVER={/usr/lib/odbc/libtdsodbc.so};SERVER={h};PORT=1500;DATABASE={master};"
            "UID={trnlux};PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8");
  // An instance stays inside SERVER, and with no port given 1433 is used.
  EXPECT_NE(ConnectionString("FreeTDS", *ParseServerName("h\\INST"), {"u", "p"})
                .find("SERVER={h\\INST};"),
            std::string::npos);
  EXPECT_NE(ConnectionString("FreeTDS", *ParseServerName("h"), {"u", "p"}).find("PORT=1433"),
            std::string::npos);
}

TEST(ServerRegistryTest, FirstKeyThatExistsInTheOrderOfTheTable) {
  testing::TempFolder folder;
  // The lookup follows its own table order, not the file's: the second section wins. Its value
  // name is read although it is spelled in lower case.
  const auto path =
      folder.Write("registry.ini",
                   "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\kolpv5\\sqlca]\r\nServerName=fourth\r\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qarnix\\nyrdak8]\r\nservername=third\r\n");
  EXPECT_EQ(FindServerName(platform::SystemRegistry(path)).Value(), "third");
}

TEST(ServerRegistryTest, NoKeyAMissingFileAndAGarbledOne) {
  testing::TempFolder folder;
  // A missing file gives exactly kNoRegistryKey.
  EXPECT_EQ(FindServerName(platform::SystemRegistry(folder / "missing.ini")).Reason(),
            kNoRegistryKey);
  // The explicit length of 8 keeps the embedded NUL byte in the string.
  const auto garbled = folder.Write("garbled.ini", std::string("\x00\xff[[[\n=\n", 8));
  EXPECT_EQ(FindServerName(platform::SystemRegistry(garbled)).Reason(), kNoRegistryKey);
  const auto empty =
      folder.Write("empty.ini", "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\tuvex\\7.0]\nOther=1\n");
  // A known key without a ServerName value also fails. Its reason starts with kNoRegistryKey but
  // may say more after it.
  const auto found = FindServerName(platform::SystemRegistry(empty));
  EXPECT_FALSE(found);
  EXPECT_TRUE(found.Reason().starts_with(kNoRegistryKey));
}

}  // namespace
}  // namespace orvanta::backupkeeper::database
