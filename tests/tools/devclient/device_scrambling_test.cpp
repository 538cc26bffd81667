/*
 * Checks devclient's scrambling rules for requests and answers. It covers which requests join the
 * scrambling group and how ScrambleRequest turns the command and the f1 and f2 fields into base64
 * of scrambled text under two different keys. It also checks which answers UnscrambleAnswer turns
 * back into plain text.
 */
#include "device_scrambling.h"

#include <gtest/gtest.h>

#include "waiterhub/protocol/base64.h"

namespace orvanta::devclient {
namespace {

using waiterhub::protocol::BuiltInScrambleTable;

DeviceRequest Login(std::string dev, std::string uid) {
  DeviceRequest r;
  r.dev = std::move(dev);
  r.uid = std::move(uid);
  r.cmd = "login";
  r.fields = {Field{"f1", "001"}, Field{"f2", "1111"}, Field{"openuid", "s1"}};
  return r;
}

// Without the ipad type, only a uid of exactly 40 characters qualifies; one character more or
// fewer drops out.
TEST(DeviceScrambling, TheGroupIsIosTypesOrFortyCharacterUids) {
  EXPECT_TRUE(IsScramblingDevice(Login("ipad", "X")));
  EXPECT_TRUE(IsScramblingDevice(Login("pda", std::string(40, 'u'))));
  EXPECT_FALSE(IsScramblingDevice(Login("pda", std::string(39, 'u'))));
  EXPECT_FALSE(IsScramblingDevice(Login("pda", std::string(41, 'u'))));
}

TEST(DeviceScrambling, CommandWithTheUidCredentialsWithTheAccount) {
  DeviceRequest r = Login("ipad", "DEVICE-UID");
  ScrambleRequest(r, "42", BuiltInScrambleTable());
  // A failed base64 decode becomes "?", so the expectations below fail with a mismatch rather than
  // reading an empty optional.
  auto plain = [](const std::string& base64, std::string_view key) {
    return waiterhub::protocol::Unscramble(waiterhub::protocol::DecodeBase64(base64).value_or("?"),
                                           key);
  };
  EXPECT_EQ(plain(r.cmd, "DEVICE-UID"), "login");
  EXPECT_EQ(plain(r.fields[0].value, "42"), "001");
  EXPECT_EQ(plain(r.fields[1].value, "42"), "1111");
  EXPECT_EQ(r.fields[2].value, "s1") << "other fields travel as they are";
  EXPECT_NE(r.fields[1].value, "1111");
}

TEST(DeviceScrambling, OnlyScrambledAnswersAreUnscrambled) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><orvanta/>";
  // The answer is the base64 of the scrambled text followed by the closing tag and CRLF; the
  // expected result shows that the tail is not returned.
  const std::string scrambled =
      waiterhub::protocol::EncodeBase64(waiterhub::protocol::Scramble(text, "U1")) +
      "</orvanta>\r\n";
  EXPECT_EQ(UnscrambleAnswer(scrambled, "U1", BuiltInScrambleTable()), text);
  // An answer that was never scrambled gives no value, and so does a tail behind text that is not
  // base64.
  EXPECT_FALSE(UnscrambleAnswer(text + "\r\n", "U1", BuiltInScrambleTable()).has_value());
  EXPECT_FALSE(UnscrambleAnswer("not base64!</orvanta>", "U1", BuiltInScrambleTable()).has_value());
}

}  // namespace
}  // namespace orvanta::devclient
