#include "radiohub/translate/operate_file.h"

#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::translate {

std::optional<std::vector<std::string>> ReadAnswerFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = platform::ReadFile(path, kMaxAnswerFileBytes);
  if (!bytes) return std::nullopt;
  if (!bytes->empty() && static_cast<unsigned char>((*bytes)[0]) == 0xFF) {
    *bytes = text::Utf16LeToGbk(
        std::string_view(*bytes).substr(std::min<std::size_t>(2, bytes->size())));
  }
  return text::SplitLinesCopy(*bytes);
}

std::optional<std::vector<std::string>> TOperateFile::WaitAnswer(
    std::string_view header, const std::filesystem::path& answerFile) {
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  while (auto message = inbox_.WaitFor(kThreadAnswer, deadline)) {
    if (message->msg == kThreadQuit) return std::nullopt;
    if (message->msg != kThreadAnswer || message->lParam < 1 || message->lParam > 9) continue;
    auto lines = ReadAnswerFile(answerFile);
    if (lines && !lines->empty() &&
        text::EqualsNoCase(text::TrimRight(lines->front()), text::TrimRight(header))) {
      return lines;
    }
  }
  return std::nullopt;
}

}  // namespace orvanta::radiohub::translate
