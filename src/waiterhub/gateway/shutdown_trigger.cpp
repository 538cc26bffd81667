#include "waiterhub/gateway/shutdown_trigger.h"

#include <array>

#include "text/codec.h"
#include "text/gbk_char.h"

namespace orvanta::waiterhub::gateway {
namespace {

const std::array<std::string, 3>& TriggerPhrases() {
  static const std::array<std::string, 3> phrases = {
      text::Utf8ToGbk("未指定的错误"),
      text::Utf8ToGbk("无法在此会话中启动更多的事务"),
      text::Utf8ToGbk("连接异常"),
  };
  return phrases;
}

// Walks character by character so that a match can only start on a character boundary, never on
// the trail byte of a double-byte character.
bool HoldsPhrase(std::string_view text, std::string_view phrase) {
  for (std::size_t at = 0; at < text.size(); at += text::GbkCharLength(text, at)) {
    if (text.substr(at, phrase.size()) == phrase) return true;
  }
  return false;
}

// A bill's head line (桌台… 合计… 人数… 备注…) or one of its dish lines.
bool IsBillRow(std::string_view line) {
  static const std::string total = text::Utf8ToGbk("合计");
  static const std::string marker = text::Utf8ToGbk("⊙");
  return HoldsPhrase(line, total) || HoldsPhrase(line, marker);
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

}  // namespace

bool HasShutdownTrigger(std::string_view gbkText) {
  for (const std::string& phrase : TriggerPhrases()) {
    if (HoldsPhrase(gbkText, phrase)) return true;
  }
  return false;
}

bool FrontDeskReportsDatabaseFailure(const std::vector<std::string>& gbkAnswerLines,
                                     bool answerReportsFailure, std::string_view gbkSentText) {
  if (!answerReportsFailure || gbkAnswerLines.size() < 2) return false;
  const std::string& message = gbkAnswerLines[1];
  if (IsBillRow(message)) return false;
  const std::string sent = WithoutBlanks(gbkSentText);
  for (const std::string& phrase : TriggerPhrases()) {
    // Any occurrence in the command counts as the device's, aligned or not.
    if (HoldsPhrase(message, phrase) && sent.find(phrase) == std::string::npos) return true;
  }
  return false;
}

}  // namespace orvanta::waiterhub::gateway
