/*
 * Checks the text of the gateway's log lines. RequestLogLine turns a RequestLogEntry into one line
 * whose layout depends on whether the answer came at once or through an exchange, whether the
 * request was UTF-16, and whether a forwarder's address was given. Text from the device is kept on
 * one line and cut to kMaxLoggedTextBytes in whole characters. The failure and status helpers
 * build their fixed lines from a local time.
 */
#include "waiterhub/gateway/request_log_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/gbk.h"
#include "waiterhub/gateway/status_texts.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

// Fills the clock fields from the arguments; the calendar fields are the same for every call.
platform::LocalTime At(int h, int n, int s, int ms) {
  platform::LocalTime t;
  t.year = 2024;
  t.month = 3;
  t.day = 5;
  t.hour = h;
  t.minute = n;
  t.second = s;
  t.millisecond = ms;
  return t;
}

// The base that every case changes: a request length of 118, a device name, and stamps for when
// the request arrived and when it was answered.
RequestLogEntry Entry() {
  RequestLogEntry e;
  e.received = At(9, 5, 7, 42);
  e.peerAddress = "192.168.1.20";
  e.requestLength = 118;
  e.deviceName = G("前厅3");
  e.answered = At(9, 5, 8, 3);
  return e;
}

struct LineCase {
  const char* name;
  RequestLogEntry entry;
  std::string expected;
};

TEST(RequestLogLine, WritesEachKindOfRequest) {
  RequestLogEntry local = Entry();
  local.logText = G("初始化...U1");
  local.answerLength = 230;

  RequestLogEntry exchanged = Entry();
  exchanged.exchanged = true;
  exchanged.logText = G("开台 A01");
  exchanged.answerLogText = G("开台成功");

  RequestLogEntry forwarded = local;
  forwarded.commentAddress = "10.0.0.7";

  RequestLogEntry utf16Local = local;
  utf16Local.utf16 = true;
  utf16Local.requestLength = 236;

  RequestLogEntry utf16Exchanged = exchanged;
  utf16Exchanged.utf16 = true;

  // Each line starts with the time, the peer address, then A for single-byte or U for UTF-16 with
  // the request length; a forwarder's address follows after " ,". An immediate answer goes on with
  // the answered time, the log text and the answer length. An exchange puts the log text first,
  // then "==>" with the answered time and the answer's log text. A UTF-16 entry leaves out the
  // device name.
  const std::vector<LineCase> cases = {
      {"answered at once", local,
       "09:05:07.042,192.168.1.20 ,A118\t" + G("前厅3") + " ,09:05:08.003 ,\t" + G("初始化...U1") +
           ",A230"},
      {"exchange", exchanged,
       "09:05:07.042,192.168.1.20 ,A118\t" + G("前厅3") + " ,\t" + G("开台 A01") +
           "\t,A==>09:05:08.003 ," + G("开台成功")},
      {"forwarded", forwarded,
       "09:05:07.042,192.168.1.20 ,A118 ,10.0.0.7\t" + G("前厅3") + " ,09:05:08.003 ,\t" +
           G("初始化...U1") + ",A230"},
      {"UTF-16 answered at once", utf16Local,
       "09:05:07.042,192.168.1.20 ,U236\t09:05:08.003 ,\t" + G("初始化...U1") + ",U230"},
      {"UTF-16 exchange", utf16Exchanged,
       "09:05:07.042,192.168.1.20 ,U118\t\t" + G("开台 A01") + "\t,U==>09:05:08.003 ," +
           G("开台成功")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RequestLogLine(c.entry), c.expected);
  }
}

TEST(RequestLogLine, DeviceTextCannotStartALineOfItsOwn) {
  RequestLogEntry e;
  e.peerAddress = "10.0.0.9";
  e.deviceName = "0001";
  // The log text carries CR LF and a forged line start. Each break becomes a space, so "x
  // 12:00:00.000" stays inside this line.
  e.logText = "x\r\n12:00:00.000,10.0.0.1 ,A1\tforged";
  const std::string line = RequestLogLine(e);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("x  12:00:00.000"), std::string::npos) << line;
}

TEST(RequestLogLine, DeviceTextIsCutToItsLengthInWholeCharacters) {
  // A megabyte command word or note must not become a megabyte line.
  RequestLogEntry e = Entry();
  e.exchanged = true;
  e.deviceName = std::string(5000, 'n');
  // The 0xB0 bytes pair into double-byte characters after the single "x", so every character
  // boundary falls on an odd offset.
  e.logText = "x" + std::string(3000, '\xB0');  // double-byte characters after one byte
  e.answerLogText = G("呼叫") + std::string(kMaxLoggedTextBytes, 'a');
  const std::string line = RequestLogLine(e);
  EXPECT_LT(line.size(), 3 * kMaxLoggedTextBytes + 200);
  // The 5000-byte device name is cut to kMaxLoggedTextBytes, and "..." marks the cut.
  EXPECT_NE(line.find(std::string(kMaxLoggedTextBytes, 'n') + "... ,"), std::string::npos);
  // 1 + 1022 bytes: the character at bytes 1024-1025 would be split, so it stays out.
  EXPECT_NE(line.find("\tx" + std::string(1022, '\xB0') + "...\t"), std::string::npos);
  // The answer text starts with two double-byte characters (4 bytes), so the cut keeps
  // kMaxLoggedTextBytes - 4 of the 'a's.
  EXPECT_NE(line.find(G("呼叫") + std::string(kMaxLoggedTextBytes - 4, 'a') + "..."),
            std::string::npos);

  const std::string shortText = G("开台成功");
  // Text within the limit, even exactly at it, is kept whole and gets no "...".
  EXPECT_EQ(LoggedText(shortText), shortText);
  EXPECT_EQ(LoggedText(std::string(kMaxLoggedTextBytes, 'z')),
            std::string(kMaxLoggedTextBytes, 'z'));
  // The 9000-byte error text is cut to kMaxLoggedTextBytes plus three dots after the fixed prefix.
  EXPECT_EQ(ProcessingErrorLine(At(9, 5, 7, 42), "10.0.0.1", std::string(9000, 'm')).size(),
            std::string("09:05:07.042,10.0.0.1").size() + G(",数据处理错误 ,").size() +
                kMaxLoggedTextBytes + 3);
}

TEST(RequestLogLine, FailureLines) {
  EXPECT_EQ(ProcessingErrorLine(At(9, 5, 7, 42), "192.168.1.20", G("读取TXT\\R1.TXT错误")),
            "09:05:07.042,192.168.1.20" + G(",数据处理错误 ,读取TXT\\R1.TXT错误"));
  // A connection error puts " ," after the time and gives the request and the answer their own
  // CRLF-separated lines.
  EXPECT_EQ(ConnectionErrorText(At(9, 5, 7, 42), "192.168.1.20", "broken pipe", "<req/>", "<ans/>"),
            "09:05:07.042 ,192.168.1.20, broken pipe\r\n<req/>\r\n<ans/>");
}

TEST(StatusTexts, BannerAndLifecycleLines) {
  platform::LocalTime fileDate = At(17, 30, 0, 0);
  fileDate.day = 1;
  // The banner shows the current time to the minute, the version, the file's time to the second,
  // and the two numbers, each after "P:".
  EXPECT_EQ(
      BannerLine(At(9, 5, 7, 42), "1.2.0", fileDate, 0, 4242),
      "2024-03-05 09:05" + G("  电子菜谱接口 － 版本:") + "1.2.0 / 2024-03-01 17:30:00 P:0 P:4242");
  EXPECT_EQ(AutoShutdownLine(At(9, 5, 7, 42)), "2024-03-05 09:05:07" + G("  自动关闭！"));
  EXPECT_EQ(FrontDeskMessageLine(0, 1), " GetMessage WParam:0 LParam:1");
  // The status line and the log line differ only in how far the address text is indented.
  EXPECT_EQ(LocalAddressStatusLine("10.0.0.2"), G("          地址：10.0.0.2"));
  EXPECT_EQ(LocalAddressLogLine("10.0.0.2"), G("                     地址：10.0.0.2"));
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
