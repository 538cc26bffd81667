/*
 * Checks TextFilter as a membership filter: every added text must pass, and with
 * LetterCase::kIgnored its case-swapped form must pass too, while most texts never added are ruled
 * out.
 */
#include "catalogue/text_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::catalogue {
namespace {

// Lengths around the filter's 1-, 4- and 8-byte reads.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (int length = 0; length <= 20; ++length) {
    std::string text;
    // Letters only, alternating upper and lower case, so Swapped can flip each one; the longest
    // text ends with 't'.
    for (int i = 0; i < length; ++i) text += static_cast<char>(i % 2 ? 'a' + i : 'A' + i);
    texts.push_back(text);
  }
  return texts;
}

std::string Swapped(std::string text) {
  for (char& c : text) c = static_cast<char>(c ^ 0x20);  // letters only here
  return text;
}

TEST(TextFilter, NeverRulesOutAnAddedText) {
  TextFilter exact;
  TextFilter blind(LetterCase::kIgnored);
  EXPECT_FALSE(exact.MayContain("A")) << "an empty filter rules everything out";
  for (const std::string& text : Texts()) {
    exact.Add(text);
    blind.Add(text);
  }
  for (const std::string& text : Texts()) {
    EXPECT_TRUE(exact.MayContain(text)) << text;
    EXPECT_TRUE(blind.MayContain(text)) << text;
    EXPECT_TRUE(blind.MayContain(Swapped(text))) << text;
  }
}

TEST(TextFilter, RulesOutMostOtherTexts) {
  TextFilter filter;
  for (int i = 0; i < 400; ++i) filter.Add("1" + std::to_string(10000 + i));
  int passed = 0;
  // With 400 of 65536 fingerprints set, about 122 of the 20000 probes are expected to pass; the
  // bound of 400 allows 2%.
  for (int i = 400; i < 20400; ++i) passed += filter.MayContain("1" + std::to_string(10000 + i));
  // 400 of 65536 fingerprints are set: about 0.6% of other texts pass.
  EXPECT_LT(passed, 400);
}

}  // namespace
}  // namespace orvanta::catalogue
