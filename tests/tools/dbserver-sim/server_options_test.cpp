/*
 * Tests ParseCommandLine, which turns an argument list into a CommandLine. The CommandLine holds
 * the server's options (port, databases, login, faults to inject, data folder) and the help and
 * version flags. Bad input makes it throw std::invalid_argument with a message naming the option
 * and the rejected value. The first test checks parsed values and defaults; the second checks each
 * error's exact text.
 */
#include "server_options.h"

#include <gtest/gtest.h>

namespace dbserver_sim {
namespace {

TEST(ServerOptionsTest, FaultsAndLoginComeFromTheCommandLine) {
  const CommandLine line =
      ParseCommandLine({"--port", "0", "--database", "vemarv7_demo", "--database", "nyrdak8_x",
                        "--fail-backup", "nyrdak8_x", "--slow-ms", "250", "--drop-after", "3",
                        "--user", "front", "--password", "pw"});
  const ServerOptions& o = line.options;
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.databases, (std::vector<std::string>{"vemarv7_demo", "nyrdak8_x"}));
  // Naming a database for --fail-backup fills the set and leaves `all` false.
  EXPECT_FALSE(o.failBackup.all);
  EXPECT_EQ(o.failBackup.databases, (std::set<std::string>{"nyrdak8_x"}));
  EXPECT_EQ(o.slowMs, 250);
  EXPECT_EQ(o.dropAfter, 3);
  EXPECT_EQ(o.user, "front");
  EXPECT_EQ(o.password, "pw");
  EXPECT_FALSE(o.refuseLogin);

  // --fail-backup without a name (at the end or before another option) fails every backup.
  for (const auto& args :
       {std::vector<std::string>{"--port", "1", "--fail-backup"},
        std::vector<std::string>{"--port", "1", "--fail-backup", "--refuse-login"}}) {
    const CommandLine all = ParseCommandLine(args);
    EXPECT_TRUE(all.options.failBackup.all);
    EXPECT_TRUE(all.options.failBackup.databases.empty());
  }
  // --help and --version need no port (the package's manual page is made from them).
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  // Without --user the login defaults to the name the ODBC tests use, the host defaults to
  // loopback, and dataFolder stays empty.
  const CommandLine defaults = ParseCommandLine({"--port", "1433"});
  EXPECT_EQ(defaults.options.user, "trnlux");
  EXPECT_EQ(defaults.options.host, "127.0.0.1");
  EXPECT_FALSE(defaults.options.dataFolder);
}

TEST(ServerOptionsTest, AWrongCommandLineSaysWhatWasWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : {
           // --port is required except with --help or --version, and must be 0 to 65535. --slow-ms
           // must be 0 to 600000. Database names allow only letters, digits and _, which rejects a
           // path such as ../etc.
           Case{{"--port", "abc"}, "--port takes a number from 0 to 65535, not \"abc\""},
           Case{{"--port", "70000"}, "--port takes a number from 0 to 65535, not \"70000\""},
           Case{{"--database", "x"}, "--port is missing"},
           Case{{"--port", "1", "--database", "../etc"},
                "--database takes a name of letters, digits and _ (at most 128), not \"../etc\""},
           Case{{"--port", "1", "--slow-ms", "-5"},
                "--slow-ms takes a number from 0 to 600000, not \"-5\""},
           Case{{"--port", "1", "--data"}, "--data needs a value"},
           Case{{"--port", "1", "--encrypt"}, "unknown argument --encrypt"},
       }) {
    try {
      ParseCommandLine(c.args);
      // Reached only when no exception was thrown; the failure shows the message that was
      // expected.
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace dbserver_sim
