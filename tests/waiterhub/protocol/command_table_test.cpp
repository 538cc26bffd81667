/*
 * Checks the command table: its fixed set of words, the codes each word expects back from a
 * returned file, and how words and codes are looked up before and after handlers are registered.
 * Word lookup is exact, while code lookup ignores case and only finds words that have a handler.
 * Registering a handler for an unknown word throws, but registering a whole spec adds a new word.
 */
#include "waiterhub/protocol/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvanta::waiterhub::protocol {
namespace {

TEST(CommandTable, KnowsEveryWordWithItsCodes) {
  CommandTable table;
  // The table starts with 40 specs, and none of them has a handler yet.
  EXPECT_EQ(table.Specs().size(), 40u);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"check", {}},
      {"login", {"DL"}},
      {"opendesk", {"KT"}},
      {"hasten", {"CPCC", "ZZCC", "TPJS", "GT"}},
      {"rebatedish", {"ZS", "CPZS"}},
      {"deskdetail", {"ZDCX"}},
      {"updatemenu", {"ZDCX"}},
      {"getfile", {}},
      {"htmcx", {"CHAX"}},
  };
  for (const auto& [word, codes] : cases) {
    auto index = table.FindWord(word);
    ASSERT_TRUE(index) << word;
    EXPECT_EQ(table.At(*index).codes, codes) << word;
    // A word with no codes is answered at once, without waiting for a returned file.
    EXPECT_EQ(table.At(*index).AnsweredAtOnce(), codes.empty()) << word;
    EXPECT_FALSE(table.At(*index).handler) << word;
  }
  EXPECT_FALSE(table.FindWord("Login"));  // words are matched exactly
}

TEST(CommandTable, CodesFindTheirHandlerWithoutCase) {
  CommandTable table;
  EXPECT_FALSE(table.FindCode("ZZCC"));  // no handler yet
  table.Register("hasten", [](CommandContext&) {});
  table.Register("deskdetail", [](CommandContext&) {});
  for (const char* code : {"CPCC", "zzcc", "TPJS", "gt"}) {
    EXPECT_EQ(table.FindCode(code), table.FindWord("hasten")) << code;
  }
  EXPECT_EQ(table.FindCode("ZDCX"), table.FindWord("deskdetail"));
  // KT belongs to opendesk, which has no handler here, so the code lookup finds nothing.
  EXPECT_FALSE(table.FindCode("KT"));
}

TEST(CommandTable, RegisteringAnUnknownWordFails) {
  CommandTable table;
  EXPECT_THROW(table.Register("opendesks", [](CommandContext&) {}), std::invalid_argument);
  table.Register(CommandSpec{"newword", {"nw"}, [](CommandContext&) {}});
  ASSERT_TRUE(table.FindWord("newword"));
  EXPECT_EQ(table.FindCode("NW"), table.FindWord("newword"));
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol
