#pragma once
// The daily log's line for one processed request, and the lines for requests that failed.
// All text is GBK.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

// Text that may come from a device (its UID or name, what it asked for, what the front desk quoted
// back) goes into a log line cut to this many bytes per part (whole characters), followed by
// "..." when it was cut, and always on one line.
inline constexpr std::size_t kMaxLoggedTextBytes = 1024;
std::string LoggedText(std::string_view text);

struct RequestLogEntry {
  platform::LocalTime received;   // when the request was taken
  std::string peerAddress;        // the connection's address
  bool utf16 = false;             // UTF-16 requests are marked ",U" and log no device name
  std::size_t requestLength = 0;  // bytes received (UTF-16: twice the characters)
  std::string commentAddress;     // the "<!--IP:" address, empty when none replaced the peer
  std::string deviceName;
  std::string logText;           // the handler's log text (for an exchange: before it)
  bool exchanged = false;        // the answer needed the front desk
  platform::LocalTime answered;  // when the answer was ready (after the exchange)
  std::string answerLogText;     // exchange: the handler's log text after the R-file was read
  std::size_t answerLength = 0;  // answered without the front desk: see LoggedAnswerLength
};

// "hh:nn:ss.zzz,<peer> ,A<length>[ ,<comment address>]" followed by
//   without the front desk: TAB <device> " ," <time> " ," TAB <log text> ",A" <answer length>
//   with an exchange:       TAB <device> " ," TAB <log text> TAB ",A==>" <time> " ," <log text>
// UTF-16 requests write ",U" for ",A" and leave out the device name with its " ,".
std::string RequestLogLine(const RequestLogEntry& entry);

// A request whose processing raised: time + "," + address + ",数据处理错误 ," + message (cut).
std::string ProcessingErrorLine(const platform::LocalTime& when, std::string_view address,
                                std::string_view message);

// A connection that failed while being served: time + " ," + address + ", " + message, then the
// request text and the answer text on the following lines (each cut as LoggedText does).
std::string ConnectionErrorText(const platform::LocalTime& when, std::string_view address,
                                std::string_view message, std::string_view request,
                                std::string_view answer);

}  // namespace orvanta::waiterhub::gateway
