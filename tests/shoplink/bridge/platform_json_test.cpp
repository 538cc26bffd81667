// ParseAnswer's bounds: the nesting is counted outside strings only, and a long flat list of
// objects (the shape that made the old callback parse quadratic) is read whole.
#include "shoplink/bridge/platform_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::shoplink::bridge {
namespace {

// Nested(n) gives n opening then n closing brackets, so n is exactly the depth; Nested(2) is
// "[[]]".
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct DepthCase {
  const char* name;
  std::string json;
  bool tooDeep;
};

TEST(ParseAnswerTest, NestingIsCountedOutsideStringsOnly) {
  const std::string brackets(100, '[');
  // Each case fails if ParseAnswer throws when tooDeep is false or accepts when it is true. A
  // throw must also name the depth limit in its message.
  const std::vector<DepthCase> cases = {
      {"at the limit", Nested(kMaxAnswerDepth), false},
      {"one past the limit", Nested(kMaxAnswerDepth + 1), true},
      {"objects past the limit",
       std::string(kMaxAnswerDepth, '[') + R"({"a":{}})" + std::string(kMaxAnswerDepth, ']'), true},
      {"brackets in a text", R"({"memo":")" + brackets + R"("})", false},
      {"an escaped quote keeps the text open", R"({"memo":"\")" + brackets + R"(","x":1})", false},
      {"an escaped backslash ends before the quote",
       R"({"memo":"\\","x":)" + Nested(kMaxAnswerDepth + 1) + "}", true},
      {"deep after a text", R"({"memo":"]]]]","x":)" + Nested(kMaxAnswerDepth + 1) + "}", true},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseAnswer(c.json);
      // This line is reached only when no exception was thrown.
      EXPECT_FALSE(c.tooDeep) << "accepted";
    } catch (const PlatformDataError& e) {
      EXPECT_TRUE(c.tooDeep) << e.what();
      EXPECT_NE(std::string(e.what()).find("nests deeper than 32 levels"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ParseAnswerTest, ALongListOfObjectsIsReadWhole) {
  std::string text = R"({"status":1,"list":[],"junk":[)";
  constexpr int kObjects = 100000;
  // A comma goes before every object except the first, giving 100000 empty objects in one array.
  for (int i = 0; i < kObjects; ++i) text += i ? ",{}" : "{}";
  text += "]}";
  const nlohmann::json doc = ParseAnswer(text);
  EXPECT_EQ(doc["junk"].size(), static_cast<std::size_t>(kObjects));
  EXPECT_EQ(doc["status"], 1);
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
