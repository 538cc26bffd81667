/*
 * Tests the two checks that decide whether an answer reports a database failure.
 * HasShutdownTrigger takes one text and looks for any of the failure phrases, counting a phrase
 * only where it begins on a character boundary. FrontDeskReportsDatabaseFailure takes the answer's
 * lines, the flag for an error answer and the text the device sent. The cases expect true only for
 * a phrase in the second (message) line of a failure that the device did not itself send and that
 * is no bill line.
 */
#include "waiterhub/gateway/shutdown_trigger.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/gbk.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

// Each of the three phrases is found with text around it. The first half of a phrase alone, a
// success message and the empty text are not.
TEST(HasShutdownTrigger, FindsTheDatabaseFailurePhrases) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {G("R1.txt返回:未指定的错误"), true},
      {G("开台失败,无法在此会话中启动更多的事务。"), true},
      {G("连接异常"), true},
      {G("开台成功"), false},
      {G("连接"), false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) {
    // The loop has no per-case test name, so the trace puts the failing text in the output.
    SCOPED_TRACE(text);
    EXPECT_EQ(HasShutdownTrigger(text), expected);
  }
}

TEST(HasShutdownTrigger, IgnoresBytesThatOnlyMatchAcrossCharacters) {
  // A lead byte in front shifts the phrase's bytes: they are then trail and lead bytes of other
  // characters, not the phrase.
  const std::string shifted = "\xB0" + G("连接异常");
  // This proves the raw bytes do hold the phrase, so the false result that follows comes only from
  // the character alignment.
  ASSERT_NE(shifted.find(G("连接异常")), std::string::npos);
  EXPECT_FALSE(HasShutdownTrigger(shifted));
  // A single-byte character in front keeps the phrase on a character boundary, so it counts.
  EXPECT_TRUE(HasShutdownTrigger("a" + G("连接异常")));
}

TEST(FrontDeskReportsDatabaseFailure, CountsOnlyTheMessageLineOfAFailureTheDeviceDidNotWrite) {
  const std::string phrase = G("连接异常");
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    Lines answer;
    bool failure;  // the device got the error answer
    // A phrase found in this text, even when blanks and line breaks split it, is an echo of the
    // device's own words and is not counted.
    std::string sent;
    bool expected;
  };
  // Each true case has failure set and the phrase on the second line. One extra phrase that the
  // device did not send is enough. A phrase on a bill line, on the code line or on a later line
  // never counts, and neither does a missing message line.
  const Case cases[] = {
      {"the front desk's own failure",
       {"KT   0001", G("数据库") + phrase},
       true,
       G("0101  4"),
       true},
      {"another phrase", {"DC   0001", G("下单失败：未指定的错误")}, true, "0101", true},
      {"a service call's note quoted back",
       {"HJ   0002", G("已通知服务员：A01 ") + phrase},
       true,
       "HJ   0002\r\n0101\r\n" + phrase,
       false},
      {"the note broken up by blanks and lines",
       {"HJ   0002", G("已通知服务员：") + phrase},
       true,
       "HJ   0002\r\n" + G("连接") + "  \r\n" + G("异常"),
       false},
      {"another phrase than the device sent",
       {"HJ   0002", G("已通知服务员：") + phrase + G("未指定的错误")},
       true,
       phrase,
       true},
      {"no phrase at all", {"KT   0001", G("开台成功")}, false, phrase, false},
      {"the phrase in an answer that reports success",
       {"HJ   0002", G("呼叫成功 ") + phrase},
       false,
       "",
       false},
      {"a taste on a bill line",
       {"ZDCX 0001", G("桌台0101 合计38 人数2"),
        G("宫保鸡丁               1份⊙  38       0001      12:00   ") + phrase},
       false,
       "ZDCX 0001\r\n0101    0001",
       false},
      {"a taste on a bill line of a refused bill",
       {"ZDCX 0001", G("桌台0101 合计38 人数2"),
        G("宫保鸡丁               1份⊙  38       0001      12:00   失败") + phrase},
       true,
       "",
       false},
      {"the note on the head of a refused bill",
       {"ZDCX 0001", G("桌台0101 合计38 人数2 备注") + phrase,
        G("宫保鸡丁               1份⊙  38       0001      12:00   失败")},
       true,
       "",
       false},
      {"a bill line in the message line",
       {"ZDCX 0001", G("宫保鸡丁 1份⊙ ") + phrase},
       true,
       "",
       false},
      {"the phrase in a later line of a failure",
       {"YDHZ 0001", G("查询失败"), G("张三 ") + phrase},
       true,
       "",
       false},
      {"no message line", {"KT   0001"}, true, "", false},
      {"the phrase in the code line", {phrase, G("失败")}, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrontDeskReportsDatabaseFailure(c.answer, c.failure, c.sent), c.expected);
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
