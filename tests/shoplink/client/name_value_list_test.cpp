/*
 * Checks a list of name/value pairs: setting, looking up and sorting. Joined turns the list into
 * one string in item order, so a single comparison checks both content and order. The steps in the
 * first test all work on one list, one after another.
 */
#include "shoplink/client/name_value_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::shoplink::client {
namespace {

// Each item becomes "name=value;" in the order Items() gives; an empty list gives "".
std::string Joined(const NameValueList& list) {
  std::string text;
  for (const auto& [name, value] : list.Items()) text += name + "=" + value + ";";
  return text;
}

// Each step's expected text shows the list after all earlier steps, not after that step alone.
TEST(NameValueListTest, SetReplacesAppendsAndEmptyRemoves) {
  struct Step {
    const char* name;
    const char* value;
    const char* after;
  };
  const std::vector<Step> steps = {
      {"id", "1025", "id=1025;"},    {"state", "2", "id=1025;state=2;"},
      {"id", "7", "id=7;state=2;"},   // replaced where it stands
      {"bzid", "", "id=7;state=2;"},  // an empty value never adds
      {"id", "", "state=2;"},         // and removes a present name
      {"ID", "x", "state=2;ID=x;"},   // names are exact
  };
  NameValueList list;
  for (const Step& step : steps) {
    list.Set(step.name, step.value);
    EXPECT_EQ(Joined(list), step.after) << step.name << "=" << step.value;
  }
  EXPECT_TRUE(list.Has("ID"));
  EXPECT_FALSE(list.Has("bzid"));
  EXPECT_EQ(list.Value("state"), "2");
  // A missing name reads as an empty string.
  EXPECT_EQ(list.Value("missing"), "");
}

// Sorting ignores case. Compared by raw bytes, "State" would come first, since 'S' (83) is below
// 'i' (105). Folded to lower case, "signtype" comes before "state", and "state" before
// "timestamp".
TEST(NameValueListTest, SortComparesWholeItemsIgnoringCase) {
  NameValueList list;
  list.Set("timestamp", "20261213120500");
  list.Set("State", "2");
  list.Set("msid", "S1");
  list.Set("id", "1025");
  list.Set("nonce", "9");
  list.Set("signtype", "sha1");
  list.Sort();
  EXPECT_EQ(Joined(list),
            "id=1025;msid=S1;nonce=9;signtype=sha1;State=2;timestamp=20261213120500;");
}

}  // namespace
}  // namespace orvanta::shoplink::client
