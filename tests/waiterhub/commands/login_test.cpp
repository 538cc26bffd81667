// Who may sign in: registered devices only, one session per device UID until the gateway starts
// again, and the scrambled credentials of iOS devices.
#include <gtest/gtest.h>

#include "text/base64.h"
#include "waiterhub/commands/command_fixture.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;
using text::EncodeBase64;

namespace {

class LoginTest : public CommandTest {
 protected:
  static std::string LoginRequest(const std::string& openUid) {
    return Request(kPda, "login", "<a>w01</a><b>pw123456</b><openuid>" + openUid + "</openuid>");
  }

  // Signs in with `openUid`; the front desk (when asked) answers `status`. True when the device
  // was let through to the front desk.
  bool Login(const std::string& openUid, const std::string& status = "1") {
    // Send returning true means the gateway answered by itself, with nothing written for the front
    // desk, as the refusal tests show. In that case no reply is fed and the login counts as not
    // let through.
    if (Send(LoginRequest(openUid))) return false;
    // The second reply line is the front desk status. "1" is what the passing logins use. A status
    // such as "0密码错误" is a refusal, and that text becomes the answer's describe.
    Reply({"DL   0012", status});
    return true;
  }
};

// An unknown device UID is answered at once. The same message, ending in the UID that must be
// added, goes both into the describe and into the log.
TEST_F(LoginTest, UnregisteredDeviceIsRefusedWithoutTheFrontDesk) {
  ASSERT_TRUE(Send(Request(kUnknown, "login", "<a>w01</a><b>pw</b><openuid>S1</openuid>")));
  EXPECT_TRUE(client_->TFileLines().empty());
  const std::string message = G("设备未登记，请在接口设置中添加：") + kUnknown;
  EXPECT_EQ(ErrorDescribe(), DescribeText(message));
  EXPECT_EQ(client_->LogText(), message);
}

// Trace of the sequence: S1 signs in and claims kPda, then S2 is refused with nothing sent. S1 may
// sign in again because it holds the claim. After Start() the claim is forgotten, so S2 takes it
// and S1 becomes the one refused.
TEST_F(LoginTest, AnotherSessionIsRefusedUntilTheGatewayStartsAgain) {
  const std::string refusal = G("设备号出现异常，请重启后台! ") + kPda;
  ASSERT_TRUE(Login("S1"));
  EXPECT_EQ(Answer().child("data").child_value("code"), std::string("0"));

  // The refusal comes before the front desk, so Login returns false and no reply is consumed.
  EXPECT_FALSE(Login("S2"));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(ErrorDescribe(), refusal);

  EXPECT_TRUE(Login("S1"));
  EXPECT_EQ(Answer().child("data").child_value("code"), std::string("0"));

  // A fresh start of the gateway is what releases the session held by S1.
  Start();
  ASSERT_TRUE(Login("S2"));
  EXPECT_EQ(Answer().child("data").child_value("code"), std::string("0"));
  EXPECT_FALSE(Login("S1"));
  EXPECT_EQ(ErrorDescribe(), refusal);
}

// A login the front desk rejects must leave the UID unclaimed. Otherwise a mistyped password would
// tie the device to S1 until the next start.
TEST_F(LoginTest, RefusedLoginDoesNotClaimTheSession) {
  ASSERT_TRUE(Login("S1", G("0密码错误")));
  EXPECT_EQ(ErrorDescribe(), G("0密码错误"));
  ASSERT_TRUE(Login("S2"));
  EXPECT_EQ(Answer().child("data").child_value("code"), std::string("0"));
}

// The iPad request carries the command name scrambled with the device UID, and the account and
// password scrambled with "8801", each Base64-encoded. The T-file still receives them in plain
// text, and the log names only the account.
TEST_F(LoginTest, ScramblingDeviceSendsCredentialsScrambledWithTheAccountNumber) {
  auto scrambled = [this](const std::string& text, const std::string& key) {
    return EncodeBase64(client_->Scramble(text, key));
  };
  const std::string password = "pa55word";
  const std::string data = "<a>" + scrambled("w07", "8801") + "</a><b>" +
                           scrambled(password, "8801") + "</b><openuid>S9</openuid>";
  ASSERT_FALSE(Send(Request(kIpad, scrambled("login", kIpad), data, "ipad")));
  EXPECT_EQ(client_->TFileLines(),
            (std::vector<std::string>{"DL   0007", "ZQEF3A9C21 w07  pa55word", "     "}));
  EXPECT_EQ(client_->LogText(), G("登录") + "w07");

  // After a successful reply the answer reports five dishes and the default scale values. The
  // password must still be absent from the log.
  Reply({"DL", G("1登录成功")});
  EXPECT_EQ(Outline(),
            "code=0; dishcount=5; ScaleMid=1; ScaleLarge=1; opt[ScaleMid=1 ScaleLarge=1]");
  EXPECT_EQ(client_->LogText().find(password), std::string::npos);
}

// Both a successful and a refused status are tried. The log is checked before and after the reply,
// since either step could write the request line into it.
TEST_F(LoginTest, PasswordStaysOutOfTheLogText) {
  const std::string password = "pw123456";
  for (const std::string& status : {std::string("1"), G("0密码错误")}) {
    // Start() gives each status round its own gateway start, so the second round does not meet the
    // session left by the first.
    Start();
    ASSERT_FALSE(Send(LoginRequest("S1")));
    EXPECT_EQ(client_->LogText().find(password), std::string::npos) << client_->LogText();
    Reply({"DL", status});
    EXPECT_EQ(client_->LogText().find(password), std::string::npos) << client_->LogText();
  }
}

// One combination of the three gateway switches, with the outline the login answer should then
// have.
struct OptionCase {
  bool delSend, sendClose, longSocket;
  std::string outline;
};

// Only switches that are on appear inside opt[...]: LongSocket=1 alone in the first case, all
// three in the second. The scale values appear both as fields and inside opt.
TEST_F(LoginTest, ReportsTheGatewaySettings) {
  const OptionCase cases[] = {
      {false, false, true,
       "code=0; dishcount=3; ScaleMid=2; ScaleLarge=3; opt[ScaleMid=2 ScaleLarge=3 LongSocket=1]"},
      {true, true, true,
       "code=0; dishcount=3; ScaleMid=2; ScaleLarge=3; "
       "opt[ScaleMid=2 ScaleLarge=3 DelSend=1 SendClose=1 LongSocket=1]"},
  };
  for (const OptionCase& c : cases) {
    settings_.delSend = c.delSend;
    settings_.sendClose = c.sendClose;
    settings_.longSocket = c.longSocket;
    settings_.scaleMid = "2";
    settings_.scaleLarge = "3";
    // Start() comes after the settings are changed, so the new start sees them.
    Start();
    ASSERT_TRUE(Login("S1"));
    EXPECT_EQ(Outline(), c.outline);
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
