// waiterhub refuses to start, and says why on standard error and in its daily log, where going on
// would serve the wrong port or nothing: settings it cannot read or make sense of, a port setting
// that is no port, a program folder that is not there, a front-desk handle that is no handle.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "child_process.h"
#include "support/temp_folder.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kBin = ORVANTA_BIN;

void WriteSettings(const std::filesystem::path& home, const std::string& bytes) {
  std::ofstream(home / "radaru.ini", std::ios::binary) << bytes;
}

// Whether `text` has a line that starts with the program's name and holds `said`.
bool Says(const std::string& text, const std::string& said) {
  for (std::size_t at = text.find("waiterhub: "); at != std::string::npos;
       at = text.find("waiterhub: ", at + 1)) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.find(said) != std::string::npos) return true;
  }
  return false;
}

struct RefusalCase {
  const char* name;
  std::function<void(const std::filesystem::path& home)> prepare;
  std::vector<std::string> arguments;  // before --home
  std::string said;                    // what standard error and the daily log say
  bool homeMissing = false;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class StartupRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  // Every daily log of the program folder.
  std::string DailyLogs(const std::filesystem::path& home) const {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home / "log", ec)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      all += bytes.str();
    }
    return all;
  }

  orvanta::testing::TempFolder scratch_;
};

TEST_P(StartupRefusalTest, RefusesAndSaysWhy) {
  const RefusalCase& c = GetParam();
  const std::filesystem::path home = scratch_ / "home";
  if (!c.homeMissing) {
    std::filesystem::create_directories(home);
    if (c.prepare) c.prepare(home);
  }
  std::filesystem::create_directories(scratch_ / "bus");
  ChildOptions options;
  options.argv = {(kBin / "waiterhub").string()};
  options.argv.insert(options.argv.end(), c.arguments.begin(), c.arguments.end());
  options.argv.insert(options.argv.end(), {"--headless", "--home", home.string()});
  options.env = {{"ORVANTA_BUS", (scratch_ / "bus").string()}, {"QT_QPA_PLATFORM", "offscreen"}};
  options.output = scratch_ / "waiterhub.out";
  // A gateway that starts runs until it is ended: the bound only keeps the test from hanging.
  const RunResult run = RunProgram(options, 10s);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(Says(run.output, c.said)) << run.output;
  if (c.homeMissing) {
    EXPECT_FALSE(std::filesystem::exists(home)) << "the missing folder was created";
  } else {
    EXPECT_TRUE(Says(DailyLogs(home), c.said)) << DailyLogs(home);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadStarts, StartupRefusalTest,
    ::testing::Values(
        RefusalCase{"PortNotANumber",
                    [](const auto& home) { WriteSettings(home, "[REVUDAD]\r\nPORT=abc\r\n"); },
                    {},
                    "PORT in radaru.ini is \"abc\", not a port number (1-65535)"},
        RefusalCase{"PortOutOfRange",
                    [](const auto& home) { WriteSettings(home, "[REVUDAD]\r\nPORT=99999\r\n"); },
                    {},
                    "PORT in radaru.ini is \"99999\", not a port number (1-65535)"},
        RefusalCase{
            "SettingsUnreadable",
            // Root reads any file: a folder in its place cannot be read by anyone.
            [](const auto& home) { std::filesystem::create_directory(home / "radaru.ini"); },
            {},
            "cannot read "},
        RefusalCase{"SettingsGarbled",
                    [](const auto& home) {
                      WriteSettings(
                          home, std::string("[REVUDAD]\r\nPORT=7990\r\n\x01\x02\xfe\xff\r\n", 28));
                    },
                    {},
                    "radaru.ini is garbled: line 3 is no section, setting or comment"},
        RefusalCase{"HomeMissing", {}, {}, "program folder ", true},
        RefusalCase{"FrontDeskHandleNotANumber",
                    {},
                    {"abc"},
                    "front-desk handle \"abc\" is not a window handle (a decimal number)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::e2e
