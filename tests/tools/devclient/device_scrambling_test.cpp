#include "device_scrambling.h"

#include <gtest/gtest.h>

#include "device_base64.h"

namespace orvanta::devclient {
namespace {

DeviceRequest Login(std::string dev, std::string uid) {
  DeviceRequest r;
  r.dev = std::move(dev);
  r.uid = std::move(uid);
  r.cmd = "login";
  r.fields = {Field{"f1", "001"}, Field{"f2", "1111"}, Field{"openuid", "s1"}};
  return r;
}

TEST(DeviceScrambling, TheGroupIsIosTypesOrFortyCharacterUids) {
  EXPECT_TRUE(IsScramblingDevice(Login("ipad", "X")));
  EXPECT_TRUE(IsScramblingDevice(Login("pda", std::string(40, 'u'))));
  EXPECT_FALSE(IsScramblingDevice(Login("pda", std::string(39, 'u'))));
  EXPECT_FALSE(IsScramblingDevice(Login("pda", std::string(41, 'u'))));
}

TEST(DeviceScrambling, CommandWithTheUidCredentialsWithTheAccount) {
  DeviceRequest r = Login("ipad", "DEVICE-UID");
  ScrambleRequest(r, "42", DevicesScrambleTable());
  auto plain = [](const std::string& base64, std::string_view key) {
    return Unscramble(FromBase64(base64).value_or("?"), key, DevicesScrambleTable());
  };
  EXPECT_EQ(plain(r.cmd, "DEVICE-UID"), "login");
  EXPECT_EQ(plain(r.fields[0].value, "42"), "001");
  EXPECT_EQ(plain(r.fields[1].value, "42"), "1111");
  EXPECT_EQ(r.fields[2].value, "s1") << "other fields travel as they are";
  EXPECT_NE(r.fields[1].value, "1111");
  // What the gateway receives, byte for byte.
  EXPECT_EQ(r.cmd, "Y9KT0EU=");
  EXPECT_EQ(r.fields[0].value, "b5Wr");
  EXPECT_EQ(r.fields[1].value, "cJarBg==");
}

TEST(DeviceScrambling, OnlyScrambledAnswersAreUnscrambled) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><orvanta/>";
  const std::string scrambled =
      "UdGNAuybPiRUArVvCIGElipp5Qwr+N6rzLze2sclx43NzZSL82G5ktf7q6lqsdPqCQ==</orvanta>\r\n";
  EXPECT_EQ(UnscrambleAnswer(scrambled, "U1", DevicesScrambleTable()), text);
  EXPECT_FALSE(UnscrambleAnswer(text + "\r\n", "U1", DevicesScrambleTable()).has_value());
  EXPECT_FALSE(UnscrambleAnswer("not base64!</orvanta>", "U1", DevicesScrambleTable()).has_value());
}

}  // namespace
}  // namespace orvanta::devclient
