#include "waiterhub/gateway/request_log_line.h"

#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::waiterhub::gateway {

// Texts a device sent (a UID, a field) end up in these lines: a line break in them must not start a
// line of its own that looks like the gateway wrote it.
std::string RequestLogLine(const RequestLogEntry& e) {
  const char* mark = e.utf16 ? ",U" : ",A";
  std::string line = TimeWithMillis(e.received) + "," + e.peerAddress + " " + mark +
                     std::to_string(e.requestLength);
  if (!e.commentAddress.empty()) line += " ," + e.commentAddress;
  line += '\t';
  if (!e.utf16) line += text::OnOneLine(e.deviceName) + " ,";
  if (e.exchanged) {
    line += '\t' + text::OnOneLine(e.logText) + '\t' + mark + "==>" + TimeWithMillis(e.answered) +
            " ," + text::OnOneLine(e.answerLogText);
  } else {
    line += TimeWithMillis(e.answered) + " ,\t" + text::OnOneLine(e.logText) + mark +
            std::to_string(e.answerLength);
  }
  return line;
}

std::string ProcessingErrorLine(const LocalTime& when, std::string_view address,
                                std::string_view message) {
  return TimeWithMillis(when) + "," + std::string(address) + text::Utf8ToGbk(",数据处理错误 ,") +
         text::OnOneLine(message);
}

std::string ConnectionErrorText(const LocalTime& when, std::string_view address,
                                std::string_view message, std::string_view request,
                                std::string_view answer) {
  return TimeWithMillis(when) + " ," + std::string(address) + ", " + std::string(message) + "\r\n" +
         std::string(request) + "\r\n" + std::string(answer);
}

}  // namespace orvanta::waiterhub::gateway
