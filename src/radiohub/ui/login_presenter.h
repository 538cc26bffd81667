#pragma once
// The login that opens radiohub's window, approved by the front desk: the operator's number and
// password are written to TXT\DL.Txt (operator padded to 5 bytes, then the password), TXT\DLA.Txt
// is deleted, and the front desk is told with message 1280 (0, 10). When it has checked them it
// rewrites DL.Txt (first line "1": accepted) and answers 1280 (0, 10), which the main window turns
// into 1283 for the login: OnAnswer reads the file. No answer within 2 s, an unreadable file or
// any other first line is "密码错误!".
//
// The password lies in DL.Txt only between the request and the front desk's answer: the file is
// created readable by its owner alone, and removed when the front desk did not rewrite it in time.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvanta::radiohub::ui {

inline constexpr const char* kLoginRequestFile = "TXT\\DL.Txt";
inline constexpr const char* kLoginAnswerFile = "TXT\\DLA.Txt";

struct LoginHooks {
  // Posts message 1280 (0, 10) to the front-desk window; false when nobody received it.
  std::function<bool()> askFrontDesk;
  std::function<double()> clock;  // milliseconds on a steady clock
};

class LoginPresenter {
 public:
  static constexpr double kAnswerWaitMs = 2000;
  static constexpr std::size_t kOperatorChars = 4;
  static constexpr std::size_t kPasswordChars = 8;
  enum class State { kEditing, kWaiting, kAccepted, kRefused };

  LoginPresenter(std::filesystem::path programFolder, LoginHooks hooks);

  // The operator field takes digits only, at most four; the password at most eight characters
  // (UTF-8 in, cut by characters).
  static std::string FilterOperator(std::string_view typed);
  static std::string FilterPassword(std::string_view typed);

  // "确定": writes the request and asks the front desk. Ignored while waiting.
  void Confirm(std::string_view operatorText, std::string_view password);
  // Message 1283: the front desk has answered in DL.Txt.
  void OnAnswer();
  // Ends the wait when 2 s have passed.
  void Tick();
  double Deadline() const { return deadline_; }

  State CurrentState() const { return state_; }
  bool ConfirmEnabled() const { return state_ != State::kWaiting; }
  // The message box after a refusal ("密码错误!", caption "提示"); empty otherwise.
  std::string Message() const { return state_ == State::kRefused ? "密码错误!" : ""; }
  static const char* MessageCaption() { return "提示"; }
  // Back to editing after the message was shown.
  void Acknowledge();

 private:
  void Refuse();
  std::filesystem::path folder_;
  LoginHooks hooks_;
  State state_ = State::kEditing;
  double deadline_ = 0;
  std::string written_;  // the request as written, to remove it when unanswered
};

}  // namespace orvanta::radiohub::ui
