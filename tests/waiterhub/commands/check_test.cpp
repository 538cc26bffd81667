// `check`: the gateway's time for the device's clock, the socket option, and the device's own log
// file, which never leaves the program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "waiterhub/commands/command_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

std::string CheckRequest(const std::string& attrs, const std::string& data,
                         const std::string& encoding = "UTF-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" ?>\r\n\r\n<orvanta " + attrs +
         "><data>" + data + "</data></orvanta>";
}

using CheckTest = CommandTest;

TEST_F(CheckTest, AnswersTheTimeAndTheSocketOption) {
  for (bool longSocket : {false, true}) {
    settings_.longSocket = longSocket;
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
    EXPECT_STREQ(opt.attribute("LongSocket").value(), longSocket ? "1" : "");
    EXPECT_FALSE(std::filesystem::exists(home_ / "PDA1.log"));
  }
}

TEST_F(CheckTest, AppendsTheDevicesTextToItsLog) {
  const std::string request = CheckRequest(R"(UID="PDA1" cmd="check" dev="pda")",
                                           G("<pcname>吧台</pcname><txt>第一行</txt>"), "GBK");
  ASSERT_TRUE(Send(request));
  ASSERT_TRUE(Send(request));
  const std::string entry = "2024-01-02 03:04:05 Userid:" + G("吧台") + "\n" + G("第一行") + "\r\n";
  EXPECT_EQ(platform::ReadFile(home_ / "PDA1.log").value_or(""), entry + entry);
}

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
  TPDAClient client(settings_, *registry_, inner, platform::FixedClock(kNow));
  RegisterCheckCommand(client.Commands());
  ASSERT_TRUE(
      client.ParserXml(CheckRequest(R"(UID="../escape" cmd="check" dev="pda")", "<txt>t</txt>")));
  EXPECT_TRUE(std::filesystem::exists(inner / "___escape.log"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "escape.log"));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
