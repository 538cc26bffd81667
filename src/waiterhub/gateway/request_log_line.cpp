/*
 * Builds the daily log's GBK lines for requests and failures. LoggedText cuts and flattens every
 * part that may come from a device, and the three line builders join those parts with times from
 * the platform formatters. Nothing is shared between calls.
 */
#include "waiterhub/gateway/request_log_line.h"

#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::waiterhub::gateway {

std::string LoggedText(std::string_view text) {
  // A text of exactly kMaxLoggedTextBytes bytes is only put on one line. Only a longer one is cut
  // and gets "..." after it.
  if (text.size() <= kMaxLoggedTextBytes) return text::OnOneLine(text);
  return text::OnOneLine(text::CopyWhole(text, 1, static_cast<int>(kMaxLoggedTextBytes))) + "...";
}

// Texts a device sent (a UID, a field) end up in these lines: a line break in them must not start a
// line of its own that looks like the gateway wrote it.
std::string RequestLogLine(const RequestLogEntry& e) {
  // The same mark goes after the peer address and again in front of the answer part, so a UTF-16
  // request shows ",U" in both places.
  const char* mark = e.utf16 ? ",U" : ",A";
  std::string line = platform::TimeWithMillis(e.received) + "," + e.peerAddress + " " + mark +
                     std::to_string(e.requestLength);
  if (!e.commentAddress.empty()) line += " ," + e.commentAddress;
  line += '\t';
  if (!e.utf16) line += LoggedText(e.deviceName) + " ,";
  // An exchange logs the handler's text before the answer time. A plain answer logs the time first
  // and ends with the answer length.
  if (e.exchanged) {
    line += '\t' + LoggedText(e.logText) + '\t' + mark + "==>" +
            platform::TimeWithMillis(e.answered) + " ," + LoggedText(e.answerLogText);
  } else {
    line += platform::TimeWithMillis(e.answered) + " ,\t" + LoggedText(e.logText) + mark +
            std::to_string(e.answerLength);
  }
  return line;
}

std::string ProcessingErrorLine(const platform::LocalTime& when, std::string_view address,
                                std::string_view message) {
  return platform::TimeWithMillis(when) + "," + std::string(address) +
         text::Utf8ToGbk(",数据处理错误 ,") + LoggedText(message);
}

std::string ConnectionErrorText(const platform::LocalTime& when, std::string_view address,
                                std::string_view message, std::string_view request,
                                std::string_view answer) {
  // The three parts are joined with CRLF, so this text spans three lines. LoggedText keeps each
  // part on a single line of its own.
  return platform::TimeWithMillis(when) + " ," + std::string(address) + ", " + LoggedText(message) +
         "\r\n" + LoggedText(request) + "\r\n" + LoggedText(answer);
}

}  // namespace orvanta::waiterhub::gateway
