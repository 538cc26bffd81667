/*
 * Tests ParseArguments, which reads radiohub's command line into RadioHubArguments: a required
 * numeric front-desk handle plus options for the program folder, frame log, download, tables,
 * pauses, notice port, station test and exits. The Parse helper puts a program name in front and
 * builds an argv of pointers into its own copy of the words. A failure comes back as a Loaded
 * without a value, whose Reason starts with the text for standard error and, for some errors,
 * contains kUsage.
 */
#include "radiohub/service/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::radiohub::service {
namespace {

// words is taken by value so that the data() pointers stored in argv point into this local copy,
// which lives until ParseArguments returns.
platform::Loaded<RadioHubArguments> Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "radiohub");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return ParseArguments(int(argv.size()), argv.data());
}

TEST(CommandLine, TakesTheHandleAndRadiohubsOwnOptions) {
  // 4711 ends up as frontDesk with frameLog set, the handset list accepts a space after its comma,
  // and a pause percentage of 0 gives a scale of 0.
  const auto parsed = Parse({"--frames", "4711", "--home", "/srv/hub", "--download",
                             "Com1:201, 202", "--tables", "菜品,客户要求", "--download-pauses", "0",
                             "--exit-after-download", "--notice-port", "7001", "--headless"});
  ASSERT_TRUE(parsed) << parsed.Reason();
  const RadioHubArguments& a = parsed.Value();
  EXPECT_EQ(a.service.frontDesk, 4711);
  EXPECT_EQ(a.service.programFolder, "/srv/hub");
  EXPECT_TRUE(a.service.frameLog);
  EXPECT_TRUE(a.headless);
  ASSERT_TRUE(a.service.download);
  EXPECT_EQ(a.service.download->port, "Com1");
  EXPECT_EQ(a.service.download->handsets, (std::vector<std::string>{"201", "202"}));
  EXPECT_EQ(a.service.download->tables.size(), 2u);
  EXPECT_EQ(a.service.downloadPauseScale, 0);
  EXPECT_TRUE(a.exitAfterDownload);
  EXPECT_EQ(a.service.noticePort, std::uint16_t{7001});
  EXPECT_FALSE(a.service.stationTest);
  EXPECT_FALSE(a.exitAfterTest);
}

TEST(CommandLine, DefaultsAndTheStationTest) {
  const auto plain = Parse({"12"});
  ASSERT_TRUE(plain) << plain.Reason();
  // With no options the notice port is 6701, the pause scale 1.0 and no download is set.
  EXPECT_EQ(plain.Value().service.noticePort, std::uint16_t{6701});
  EXPECT_EQ(plain.Value().service.downloadPauseScale, 1.0);
  EXPECT_FALSE(plain.Value().service.download);

  // A station test given only a port has no handsets. --exit-after-download is dropped when no
  // --download is given, and "off" leaves noticePort empty.
  const auto test = Parse({"12", "--station-test", "Com2", "--test-cycles", "3",
                           "--exit-after-test", "--exit-after-download", "--notice-port", "off"});
  ASSERT_TRUE(test) << test.Reason();
  ASSERT_TRUE(test.Value().service.stationTest);
  EXPECT_EQ(test.Value().service.stationTest->port, "Com2");
  EXPECT_TRUE(test.Value().service.stationTest->handsets.empty());
  EXPECT_EQ(test.Value().service.stationTest->cycles, 3);
  EXPECT_TRUE(test.Value().exitAfterTest);
  EXPECT_FALSE(test.Value().exitAfterDownload);  // no download was asked for
  EXPECT_FALSE(test.Value().service.noticePort);
}

// Only a missing handle, an unknown option or a missing value bring the usage text; values of the
// wrong form, such as "Com1:" with an empty handset list, port 65536 or 0 test cycles, give the
// message alone.
TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> words;
    std::string said;  // the start of what standard error gets
    bool usage;        // the usage follows
  } cases[] = {
      {{}, "radiohub: no front-desk handle given; not starting\n", true},
      {{"abc"}, "radiohub: the front-desk handle must be a number: abc\n", false},
      {{"1", "--bogus"}, "radiohub: unknown option --bogus\n", true},
      {{"1", "--download"}, "radiohub: --download needs a value\n", true},
      {{"1", "--download", "Com1:"}, "radiohub: --download takes PORT or PORT:201,202\n", false},
      {{"1", "--tables", "菜品,汤"}, "radiohub: --tables takes check-box captions", false},
      {{"1", "--station-test", ":201"}, "radiohub: --station-test takes PORT", false},
      {{"1", "--test-cycles", "0"}, "radiohub: --test-cycles takes 1-100000\n", false},
      {{"1", "--notice-port", "65536"},
       "radiohub: --notice-port takes a port number or off\n",
       false},
      {{"1", "--download-pauses", "1001"}, "radiohub: --download-pauses takes a percentage", false},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.words);
    ASSERT_FALSE(parsed) << c.said;
    // rfind(said, 0) == 0 checks that Reason begins with the expected message.
    EXPECT_EQ(parsed.Reason().rfind(c.said, 0), 0u) << parsed.Reason();
    EXPECT_EQ(parsed.Reason().find(kUsage) != std::string::npos, c.usage) << c.said;
  }
}

// --help and --version succeed without the handle that every other command line needs.
TEST(CommandLine, HelpAndVersionNeedNoHandle) {
  const auto help = Parse({"--help"});
  ASSERT_TRUE(help) << help.Reason();
  EXPECT_TRUE(help.Value().help);
  const auto version = Parse({"--version"});
  ASSERT_TRUE(version) << version.Reason();
  EXPECT_TRUE(version.Value().version);
}

}  // namespace
}  // namespace orvanta::radiohub::service
