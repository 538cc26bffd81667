#include "waiterhub/gateway/shutdown_trigger.h"

#include <array>
#include <string>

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

}  // namespace

bool HasShutdownTrigger(std::string_view gbkLogText) {
  // Walk character by character so that a match can only start on a character boundary, never
  // on the trail byte of a double-byte character.
  for (std::size_t at = 0; at < gbkLogText.size();) {
    for (const std::string& phrase : TriggerPhrases()) {
      if (gbkLogText.substr(at, phrase.size()) == phrase) return true;
    }
    at += text::GbkCharLength(gbkLogText, at);
  }
  return false;
}

}  // namespace orvanta::waiterhub::gateway
