/*
 * Runs the login request cycle. Confirm writes the operator and password to the request file with
 * owner-only permissions and asks the front desk. OnAnswer then accepts only when the file was
 * rewritten with first line "1", and Tick refuses once the deadline has passed. Refuse removes the
 * request file only while it still holds exactly what was written. Acknowledge returns from
 * refused to editing; nothing here leaves the accepted state.
 */
#include "radiohub/ui/login_presenter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace orvanta::radiohub::ui {
namespace {

// Writes a file only its owner may read.
bool WritePrivate(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::remove(path, ec);  // a file of the front desk's keeps its own permissions
  // The 0600 mode only applies to a newly created file, which is why the old one is removed first.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    rest.remove_prefix(std::size_t(n));
  }
  return ::close(fd) == 0;
}

}  // namespace

LoginPresenter::LoginPresenter(std::filesystem::path programFolder, LoginHooks hooks)
    : folder_(std::move(programFolder)), hooks_(std::move(hooks)) {}

std::string LoginPresenter::FilterOperator(std::string_view typed) {
  std::string digits;
  for (char c : typed) {
    // A non-digit is skipped without ending the scan: "1a2b3c4d5" gives "1234".
    if (c >= '0' && c <= '9' && digits.size() < kOperatorChars) digits.push_back(c);
  }
  return digits;
}

std::string LoginPresenter::FilterPassword(std::string_view typed) {
  std::string kept;
  for (char c : typed) {
    if (c != '\r' && c != '\n') kept.push_back(c);  // one line in DL.Txt
  }
  return kept.substr(0, text::Utf8PrefixSize(kept, kPasswordChars));
}

void LoginPresenter::Confirm(std::string_view operatorText, std::string_view password) {
  if (state_ == State::kWaiting) return;
  const std::string op = FilterOperator(operatorText);
  // Operator "12" becomes "12" plus three spaces before the password; a four-digit operator gets
  // one space.
  std::string line = op + std::string(op.size() < 5 ? 5 - op.size() : 0, ' ') +
                     text::Utf8ToGbk(FilterPassword(password));
  written_ = text::JoinLines({line});
  std::error_code ec;
  // The answer file is cleared before a new request is written.
  std::filesystem::remove(platform::ResolveName(folder_, kLoginAnswerFile), ec);
  if (!WritePrivate(platform::ResolveName(folder_, kLoginRequestFile), written_)) {
    Refuse();
    return;
  }
  state_ = State::kWaiting;
  deadline_ = hooks_.clock() + kAnswerWaitMs;
  // With no hook, or when nobody received the message, the deadline is now, so the next Tick
  // refuses.
  if (!hooks_.askFrontDesk || !hooks_.askFrontDesk()) deadline_ = hooks_.clock();
}

void LoginPresenter::OnAnswer() {
  if (state_ != State::kWaiting) return;
  const auto bytes =
      platform::ReadFile(platform::ResolveName(folder_, kLoginRequestFile), std::size_t{1} << 16);
  std::string first;
  if (bytes) {
    const std::vector<std::string> lines = text::SplitLinesCopy(*bytes);
    if (!lines.empty()) first = lines.front();
  }
  // Requiring bytes that differ from written_ makes sure the accept comes from the front desk's
  // rewrite and not from the request itself.
  if (bytes && *bytes != written_ && first == "1") {
    state_ = State::kAccepted;
    return;
  }
  Refuse();
}

void LoginPresenter::Tick() {
  if (state_ == State::kWaiting && hooks_.clock() >= deadline_) Refuse();
}

void LoginPresenter::Refuse() {
  state_ = State::kRefused;
  // The request still there (nobody answered): the password leaves the disk.
  const auto path = platform::ResolveName(folder_, kLoginRequestFile);
  const auto bytes = platform::ReadFile(path, std::size_t{1} << 16);
  std::error_code ec;
  // A missing or rewritten file is left alone; clearing written_ means a second Refuse deletes
  // nothing.
  if (bytes && !written_.empty() && *bytes == written_) std::filesystem::remove(path, ec);
  written_.clear();
}

void LoginPresenter::Acknowledge() {
  // Only a refusal goes back to editing; waiting and accepted stay as they are.
  if (state_ == State::kRefused) state_ = State::kEditing;
}

}  // namespace orvanta::radiohub::ui
