/*
 * Reads an R-file within a size bound and waits on the worker inbox for the front desk's signal
 * that an R-file is ready. The answer counts only when its first line matches the T-file header.
 */
#include "radiohub/translate/operate_file.h"

#include <system_error>

#include "exchange/command_files.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::translate {

std::optional<std::vector<std::string>> ReadAnswerFile(const std::filesystem::path& path) {
  // radiohub holds less than the exchange allows: an answer is a screen or a few.
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never loaded. A missing file sets
  // ec and gives nullopt.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxAnswerFileBytes) return std::nullopt;
  try {
    // Any ExchangeError from the exchange reader becomes nullopt instead of an exception.
    return text::SplitLinesCopy(exchange::ReadCommandFile(path, path.filename().string()));
  } catch (const exchange::ExchangeError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> TOperateFile::WaitAnswer(
    std::string_view header, const std::filesystem::path& answerFile) {
  // The deadline is fixed once, so dropped messages do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  // The loop ends when WaitFor reaches the deadline with no message.
  while (auto message = inbox_.WaitFor(platform::kMsgExchange, deadline)) {
    if (message->msg == kThreadQuit) return std::nullopt;
    // Any station's ready signal (1..9) makes this station's R-file be read. If that file holds
    // another command's answer, the header test fails and waiting goes on.
    if (message->msg != platform::kMsgExchange || message->lParam < 1 || message->lParam > 9)
      continue;
    auto lines = ReadAnswerFile(answerFile);
    if (lines && !lines->empty() &&
        text::EqualsNoCase(text::TrimRight(lines->front()), text::TrimRight(header))) {
      return lines;
    }
  }
  return std::nullopt;
}

}  // namespace orvanta::radiohub::translate
