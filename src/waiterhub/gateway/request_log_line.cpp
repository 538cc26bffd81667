#include "waiterhub/gateway/request_log_line.h"

#include "text/codec.h"

namespace orvanta::waiterhub::gateway {

std::string RequestLogLine(const RequestLogEntry& e) {
  const char* mark = e.utf16 ? ",U" : ",A";
  std::string line = TimeWithMillis(e.received) + "," + e.peerAddress + " " + mark +
                     std::to_string(e.requestLength);
  if (!e.commentAddress.empty()) line += " ," + e.commentAddress;
  line += '\t';
  if (!e.utf16) line += e.deviceName + " ,";
  if (e.exchanged) {
    line += '\t' + e.logText + '\t' + mark + "==>" + TimeWithMillis(e.answered) + " ," +
            e.answerLogText;
  } else {
    line += TimeWithMillis(e.answered) + " ,\t" + e.logText + mark +
            std::to_string(e.answerLength);
  }
  return line;
}

std::string ProcessingErrorLine(const LocalTime& when, std::string_view address,
                                std::string_view message) {
  return TimeWithMillis(when) + "," + std::string(address) + text::Utf8ToGbk(",数据处理错误 ,") +
         std::string(message);
}

std::string ConnectionErrorText(const LocalTime& when, std::string_view address,
                                std::string_view message, std::string_view request,
                                std::string_view answer) {
  return TimeWithMillis(when) + " ," + std::string(address) + ", " + std::string(message) +
         "\r\n" + std::string(request) + "\r\n" + std::string(answer);
}

}  // namespace orvanta::waiterhub::gateway
