// `check`: the gateway's time for the device's clock, the socket option, and the device's own log
// file, which never leaves the program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "waiterhub/commands/command_fixture.h"

namespace orvanta::waiterhub::testing {

using commands::DeviceLogName;
using commands::kMaxDeviceLogBytes;
using commands::kMaxDeviceLogEntryBytes;
using commands::RegisterCheckCommand;

using protocol::TPDAClient;

namespace {

// Builds a check request with a blank line after the declaration. The encoding parameter changes
// only the declaration text, so a caller that wants a GBK body must also pass GBK bytes as data.
std::string CheckRequest(const std::string& attrs, const std::string& data,
                         const std::string& encoding = "UTF-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" ?>\r\n\r\n<orvanta " + attrs +
         "><data>" + data + "</data></orvanta>";
}

using CheckTest = CommandTest;

// The same request is sent once with the socket option off and once with it on. The time fields
// are the fixture's fixed kNow, 2024-01-02 03:04:05, with month, day and time written as two
// digits each.
TEST_F(CheckTest, AnswersTheTimeAndTheSocketOption) {
  for (bool longSocket : {false, true}) {
    settings_.longSocket = longSocket;
    // Start() rebuilds the registry and the request handler, and that rebuild is what makes the
    // handler see the settings_.longSocket value set just above.
    Start();
    ASSERT_TRUE(Send(CheckRequest(R"(UID="PDA1" cmd="check" seq="7" dev="pda")",
                                  "<param1>x</param1><pcname>pc</pcname><txt/>")));
    EXPECT_EQ(client_->LogText(), G("初始化...") + "PDA1");
    pugi::xml_node root = Answer();
    EXPECT_STREQ(root.attribute("ack").value(), "0");
    EXPECT_STREQ(root.attribute("cmd").value(), "check");
    pugi::xml_node time = root.child("data").child("time");
    EXPECT_STREQ(time.attribute("year").value(), "2024");
    EXPECT_STREQ(time.attribute("mon").value(), "01");
    EXPECT_STREQ(time.attribute("day").value(), "02");
    EXPECT_STREQ(time.attribute("hour").value(), "03");
    EXPECT_STREQ(time.attribute("min").value(), "04");
    EXPECT_STREQ(time.attribute("sec").value(), "05");
    pugi::xml_node opt = root.child("data").child("opt");
    ASSERT_TRUE(opt);
    // pugixml's value() gives "" for a missing attribute as well as for an empty one, so the
    // option-off case accepts either form.
    EXPECT_STREQ(opt.attribute("LongSocket").value(), longSocket ? "1" : "");
    // "PDA1" is not among the rows of the registry file written in SetUp, so the txt it carries
    // must not create a log file.
    EXPECT_FALSE(std::filesystem::exists(home_ / "PDA1.log"));
  }
}

// kPda is registered. Sending the same request twice shows that entries are appended to the log,
// not written over it.
TEST_F(CheckTest, AppendsTheDevicesTextToItsLog) {
  const std::string request = CheckRequest("UID=\"" + kPda + "\" cmd=\"check\" dev=\"pda\"",
                                           G("<pcname>吧台</pcname><txt>第一行</txt>"), "GBK");
  ASSERT_TRUE(Send(request));
  ASSERT_TRUE(Send(request));
  // An entry is the clock's time, then "Userid:" and the pcname, a newline, then the txt text and
  // CRLF. The text stays in the bytes the request declared.
  const std::string entry = "2024-01-02 03:04:05 Userid:" + G("吧台") + "\n" + G("第一行") + "\r\n";
  EXPECT_EQ(platform::ReadFile(home_ / (kPda + ".log")).value_or(""), entry + entry);
}

// None of these UIDs is a registered device, yet each one must still be answered with the time.
TEST_F(CheckTest, DevicesOutsideTheRegistryGetTheTimeButNoLog) {
  // Made-up UIDs must not fill the program folder with files.
  for (const std::string& uid : {kUnknown, std::string("PDA1"), std::string("R12345")}) {
    ASSERT_TRUE(Send(CheckRequest("UID=\"" + uid + "\" cmd=\"check\" dev=\"pda\"",
                                  "<pcname>pc</pcname><txt>text</txt>")));
    EXPECT_TRUE(Answer().child("data").child("time")) << uid;
    // The name is taken from DeviceLogName, so the check follows whatever file name the command
    // would use.
    EXPECT_FALSE(std::filesystem::exists(home_ / DeviceLogName(uid))) << uid;
  }
}

TEST_F(CheckTest, DeviceLogIsCappedAndKeepsItsLatestEntries) {
  const std::string log = kPda + ".log";
  // Every entry carries a 1000-byte pcname, which makes each header large; the end of the test
  // checks that the pcname is cut as well.
  auto sendText = [&](const std::string& text) {
    ASSERT_TRUE(Send(
        CheckRequest("UID=\"" + kPda + "\" cmd=\"check\" dev=\"pda\"",
                     "<pcname>" + std::string(1000, 'p') + "</pcname><txt>" + text + "</txt>")));
  };
  // One entry keeps the first part of a text too long for it, in whole characters.
  std::string characters = "x";
  // "x" followed by 40000 characters makes a text far longer than a single entry may hold.
  for (int i = 0; i < 40000; ++i) characters += G("设");
  sendText(characters);
  const std::string first = platform::ReadFile(home_ / log).value_or("");
  std::string kept = "x";
  // The expected tail is "x" plus (kMaxDeviceLogEntryBytes - 1) / 2 characters, counting two bytes
  // per character. For example, a cap of 101 would keep "x" and 50 characters, exactly 101 bytes,
  // and no character is split.
  for (std::size_t i = 0; i < (kMaxDeviceLogEntryBytes - 1) / 2; ++i) kept += G("设");
  // Only the text after the header's newline is compared, so the cut pcname does not affect this
  // check.
  EXPECT_TRUE(first.ends_with("\n" + kept + "\r\n")) << first.size();

  // Entries until the file would pass its cap: it is moved aside and a new one begins.
  for (int i = 0; i < 20; ++i) sendText(std::to_string(i) + std::string(60000, 'b'));
  // Twenty entries of about 60000 bytes each push the file past its cap. Each file stays within
  // the cap while the two together exceed it, so the log was moved aside rather than truncated.
  const auto current = std::filesystem::file_size(home_ / log);
  const auto previous = std::filesystem::file_size(home_ / (log + ".1"));
  EXPECT_LE(current, kMaxDeviceLogBytes);
  EXPECT_LE(previous, kMaxDeviceLogBytes);
  EXPECT_GT(current + previous, kMaxDeviceLogBytes);
  // "19bbb" begins the last text sent, so the newest entry is in the current file.
  EXPECT_NE(platform::ReadFile(home_ / log).value_or("").find("19bbb"), std::string::npos);
  // 1000 'p' were sent, but no run of 300 'p' survives, so the header's pcname is cut below 300
  // bytes.
  EXPECT_EQ(platform::ReadFile(home_ / log).value_or("").find(std::string(300, 'p')),
            std::string::npos);  // the pc name is cut too
}

// Going by this table, dots, slashes, backslashes, colons and non-ASCII bytes each become '_', an
// empty UID becomes "_", and a long UID is cut to 64 bytes before ".log" is added.
TEST_F(CheckTest, DeviceLogNeverLeavesTheProgramFolder) {
  const std::pair<std::string, std::string> names[] = {
      {"PDA1", "PDA1.log"},
      {"../../etc/passwd", "______etc_passwd.log"},
      {"a/b\\c:d", "a_b_c_d.log"},
      {"..", "__.log"},
      {"", "_.log"},
      {std::string(100, 'u'), std::string(64, 'u') + ".log"},
      {G("设备"), "____.log"},
  };
  for (const auto& [uid, name] : names) EXPECT_EQ(DeviceLogName(uid), name) << uid;

  const auto inner = home_ / "home";
  std::filesystem::create_directories(inner);
  // The registry accepts "../escape" as a device, so this name really reaches the log code; a
  // result of 0 or more is read as success.
  ASSERT_GE(registry_->AddMobile("../escape", "", 99), 0);
  // The client is rooted at home_/home. A name that escaped by one level would therefore land in
  // home_ as escape.log.
  TPDAClient client(settings_, *registry_, inner, platform::FixedClock(kNow));
  RegisterCheckCommand(client.Commands());
  ASSERT_TRUE(
      client.ParserXml(CheckRequest(R"(UID="../escape" cmd="check" dev="pda")", "<txt>t</txt>")));
  // "../escape" becomes "___escape.log" inside the client's own folder.
  EXPECT_TRUE(std::filesystem::exists(inner / "___escape.log"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "escape.log"));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
