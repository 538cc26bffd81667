/*
 * Checks the operator login: input filtering, writing the request file, asking the front desk, and
 * reading its verdict back from the same file. Confirm writes TXT/DL.Txt and waits; OnAnswer reads
 * the verdict, and Tick ends the wait after two seconds. Acknowledge makes Confirm available again
 * after a refusal.
 */
#include "radiohub/ui/login_presenter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::ui {
namespace {

class LoginPresenterTest : public ::testing::Test {
 protected:
  // The first hook asks the front desk and returns whether it is there, counting each call. The
  // second hook is the clock in milliseconds.
  LoginPresenterTest()
      : login_(home_.Path(), LoginHooks{[this] {
                                          ++asked_;
                                          return deskThere_;
                                        },
                                        [this] { return now_; }}) {}

  std::optional<std::string> Request() { return platform::ReadFile(home_ / "TXT" / "DL.Txt"); }
  // The front desk rewrites DL.Txt with its verdict.
  void Answer(const std::string& bytes) {
    platform::WriteFileAtomically(home_ / "TXT" / "DL.Txt", bytes);
  }

  orvanta::testing::TempFolder home_;
  double now_ = 100;
  int asked_ = 0;
  bool deskThere_ = true;
  LoginPresenter login_;
};

TEST_F(LoginPresenterTest, FieldsTakeWhatTheWindowAllows) {
  // The operator field keeps only digits, four at most. The password is cut after 密码abc123 and
  // loses line breaks.
  EXPECT_EQ(LoginPresenter::FilterOperator("0a1-23456"), "0123");
  EXPECT_EQ(LoginPresenter::FilterPassword("密码abc123456"), "密码abc123");
  EXPECT_EQ(LoginPresenter::FilterPassword("ab\r\ncd"), "abcd");
}

TEST_F(LoginPresenterTest, TheRequestIsWrittenPrivatelyAndTheFrontDeskAsked) {
  platform::WriteFileAtomically(home_ / "TXT" / "DLA.Txt", "old");
  login_.Confirm("001", "1111");
  // The operator number is padded to five characters before the password. The stale DLA.Txt is
  // removed.
  EXPECT_EQ(Request(), "001  1111\r\n");
  EXPECT_FALSE(std::filesystem::exists(home_ / "TXT" / "DLA.Txt"));
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(login_.CurrentState(), LoginPresenter::State::kWaiting);
  EXPECT_FALSE(login_.ConfirmEnabled());
  struct stat st {};
  ASSERT_EQ(::stat((home_ / "TXT" / "DL.Txt").c_str(), &st), 0);
  // Only the owner may read or write the file that holds the password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  login_.Confirm("002", "x");  // a second press while waiting changes nothing
  EXPECT_EQ(asked_, 1);
}

TEST_F(LoginPresenterTest, TheFrontDesksAnswerDecides) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;  // nullopt: DL.Txt removed
    LoginPresenter::State state;
  } cases[] = {
      {"accepted", "1\r\n", LoginPresenter::State::kAccepted},
      {"accepted, more lines", "1\r\nwelcome\r\n", LoginPresenter::State::kAccepted},
      {"refused", "0\r\n", LoginPresenter::State::kRefused},
      {"empty", "", LoginPresenter::State::kRefused},
      {"not exactly 1", "1 \r\n", LoginPresenter::State::kRefused},
      {"file gone", std::nullopt, LoginPresenter::State::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh presenter for each case, since an answered login does not wait again.
    LoginPresenter login(home_.Path(), LoginHooks{[] { return true; }, [this] { return now_; }});
    login.Confirm("001", "1111");
    if (c.answer) {
      Answer(*c.answer);
    } else {
      std::filesystem::remove(home_ / "TXT" / "DL.Txt");
    }
    login.OnAnswer();
    EXPECT_EQ(login.CurrentState(), c.state);
    // Only a first line of exactly 1 accepts. A trailing blank, an empty file or a missing file
    // all refuse with the same message.
    EXPECT_EQ(login.Message(), c.state == LoginPresenter::State::kRefused ? "密码错误!" : "");
  }
}

TEST_F(LoginPresenterTest, NoAnswerInTwoSecondsIsRefusedAndThePasswordLeavesTheDisk) {
  login_.Confirm("001", "1111");
  now_ += 1999;
  // The wait lasts 2000 ms: at 1999 it still waits, and at 2000 it refuses and deletes the
  // request.
  login_.Tick();
  EXPECT_EQ(login_.CurrentState(), LoginPresenter::State::kWaiting);
  now_ += 1;
  login_.Tick();
  EXPECT_EQ(login_.CurrentState(), LoginPresenter::State::kRefused);
  EXPECT_FALSE(Request());
  // An answer after the timeout is ignored.
  login_.OnAnswer();  // too late: nothing changes
  EXPECT_EQ(login_.CurrentState(), LoginPresenter::State::kRefused);
  login_.Acknowledge();
  EXPECT_TRUE(login_.ConfirmEnabled());
  // Without a front desk to ask, the wait ends at once.
  deskThere_ = false;
  login_.Confirm("001", "1111");
  // When the front desk is absent, the first Tick refuses without waiting.
  login_.Tick();
  EXPECT_EQ(login_.CurrentState(), LoginPresenter::State::kRefused);
}

}  // namespace
}  // namespace orvanta::radiohub::ui
