#include "waiterhub/gateway/shutdown_trigger.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/gbk.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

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
    SCOPED_TRACE(text);
    EXPECT_EQ(HasShutdownTrigger(text), expected);
  }
}

TEST(HasShutdownTrigger, IgnoresBytesThatOnlyMatchAcrossCharacters) {
  // A lead byte in front shifts the phrase's bytes: they are then trail and lead bytes of other
  // characters, not the phrase.
  const std::string shifted = "\xB0" + G("连接异常");
  ASSERT_NE(shifted.find(G("连接异常")), std::string::npos);
  EXPECT_FALSE(HasShutdownTrigger(shifted));
  EXPECT_TRUE(HasShutdownTrigger("a" + G("连接异常")));
}

TEST(HasShutdownTrigger, CountsOnlyPhrasesTheFrontDeskDidNotGetFromTheDevice) {
  const std::string phrase = G("连接异常");
  const std::string quoted = "HJ   0002\r\n" + G("已通知服务员：A01 ") + phrase + "\r\n";
  struct Case {
    const char* name;
    std::string answer;
    std::string sent;
    bool expected;
  };
  const Case cases[] = {
      {"the front desk's own failure", "KT   0001\r\n" + G("数据库") + phrase, G("0101  4"), true},
      {"a service call's note quoted back", quoted, "HJ   0002\r\n0101\r\n" + phrase, false},
      {"the note broken up by blanks and lines", quoted,
       "HJ   0002\r\n" + G("连接") + "  \r\n" + G("异常"), false},
      {"another phrase than the device sent", quoted + G("未指定的错误"), phrase, true},
      {"no phrase at all", "KT   0001\r\n" + G("开台成功"), phrase, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasShutdownTrigger(c.answer, c.sent), c.expected);
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
