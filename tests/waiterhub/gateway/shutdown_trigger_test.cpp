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

}  // namespace
}  // namespace orvanta::waiterhub::gateway
