/*
 * Tests building the taste list from the taste-group and taste files. ParseTasteFiles puts each
 * used group first with its tastes, then lists the tastes again in file order, and the variant
 * decides whether the kind column is read. Further tests cover lookups that ignore ASCII case, and
 * TKouwMgr, which reads both files from a catalogue source, rereads them on Refresh and turns
 * comma-separated id lists into names.
 */
#include "catalogue/kouw.h"

#include <gtest/gtest.h>

#include "catalogue/file_names.h"
#include "catalogue/utf8.h"
#include "catalogue_files.h"

namespace orvanta::catalogue {
namespace {
using testing::CatalogueFolder;
using testing::G;
using testing::RowsOf;

// A copy of the compared fields, so a failure prints each taste through PrintTo with its name
// shown in UTF-8.
struct TasteView {
  std::string ID, Name, Code, KouwLB;
  int iType;
  bool operator==(const TasteView&) const = default;
};
void PrintTo(const TasteView& t, std::ostream* os) {
  *os << "{'" << t.ID << "' " << Utf8(t.Name) << " " << t.Code << " " << t.KouwLB << " " << t.iType
      << "}";
}
std::vector<TasteView> ViewOf(const TKouwList& list) {
  std::vector<TasteView> out;
  for (const auto& k : list) out.push_back({k->ID, k->Name, k->Code, k->KouwLB, k->iType});
  return out;
}

// Only group 01 is named by any taste, so it is the only group in the expected lists.
const std::string kGroups = RowsOf<TasteGroupRow>({
    {"01", G("辣度")},
    {"02", G("做法")},  // no taste names it
    {"", G("无编号")},  // no code: skipped
});
// Kinds include a number, an empty field and "x", so the expected lists show how each is read.
const std::string kTastes = RowsOf<TasteRow>({
    {"001", G("微辣"), "WL", "01", "2", ""},
    {"003", G("少盐"), "SY", "", "5", ""},
    {"04 ", G("去冰"), "QB", "01", "", ""},
    {"   ", G("空"), "", "01", "", ""},                  // no id: dropped from its group
    {"005", G("很辣"), "HL", "01", "x", G("很辣很辣")},  // the long name wins
    {"001", G("重复"), "CF", "", "", ""},                // already listed
});

// Group 01 comes first with ID and KouwLB 01001, and its tastes carry that KouwLB with trimmed
// ids. The tastes then follow in file order with no KouwLB, leaving out the duplicate id 001. With
// Shoplink, a numeric kind is kept; an empty or non-numeric kind gives 0 in the group and 1 in the
// rest.
TEST(Tastes, GroupsHeadTheirTastesThenTheRestFollow) {
  struct Case {
    Variant variant;
    std::vector<TasteView> expected;
  } cases[] = {
      {Variant::Shoplink,
       {{"01001", G("辣度"), "", "01001", 0},
        {"001", G("微辣"), "WL", "01001", 2},
        {"04", G("去冰"), "QB", "01001", 0},
        {"005", G("很辣很辣"), "HL", "01001", 0},
        {"003", G("少盐"), "SY", "", 5},
        {"04 ", G("去冰"), "QB", "", 1},  // the untrimmed id is not listed yet
        {"   ", G("空"), "", "", 1}}},
      // waiterhub does not read the kind: grouped tastes are 0, the others 1.
      {Variant::Waiterhub,
       {{"01001", G("辣度"), "", "01001", 0},
        {"001", G("微辣"), "WL", "01001", 0},
        {"04", G("去冰"), "QB", "01001", 0},
        {"005", G("很辣很辣"), "HL", "01001", 0},
        {"003", G("少盐"), "SY", "", 1},
        {"04 ", G("去冰"), "QB", "", 1},
        {"   ", G("空"), "", "", 1}}},
  };
  for (const Case& c : cases) {
    TKouwList list;
    ParseTasteFiles(kGroups, kTastes, c.variant, list);
    EXPECT_EQ(ViewOf(list), c.expected)
        << (c.variant == Variant::Shoplink ? "shoplink" : "waiterhub");
  }
}

TEST(Tastes, WithoutUsableGroupsTheTasteFileIsReadAlone) {
  // Without a usable group, every row is listed in file order, the duplicate included. Ids stay as
  // written, the long name wins, and an empty or non-numeric kind gives 0. The same list is
  // expected for both variants, so both read numeric kinds here.
  const std::vector<TasteView> alone = {
      {"001", G("微辣"), "WL", "", 2},     {"003", G("少盐"), "SY", "", 5},
      {"04 ", G("去冰"), "QB", "", 0},     {"   ", G("空"), "", "", 0},
      {"005", G("很辣很辣"), "HL", "", 0}, {"001", G("重复"), "CF", "", 0},
  };
  const std::string unmatchedGroups = RowsOf<TasteGroupRow>({{"09", G("甜度")}});
  struct Case {
    const char* what;
    std::optional<std::string_view> groups;
  } cases[] = {{"no group file", std::nullopt},
               {"groups naming no taste", unmatchedGroups},
               {"empty group file", ""}};
  for (const Case& c : cases) {
    for (Variant variant : {Variant::Shoplink, Variant::Waiterhub}) {
      TKouwList list;
      ParseTasteFiles(c.groups, kTastes, variant, list);
      EXPECT_EQ(ViewOf(list), alone) << c.what;
    }
  }
  TKouwList list;
  // An entry placed in the list beforehand checks that parsing without a taste file clears the
  // list.
  list.Add(std::make_unique<TKouw>());
  ParseTasteFiles(kGroups, std::nullopt, Variant::Shoplink, list);
  EXPECT_EQ(list.Count(), 0) << "no taste file: nothing, and what was there is gone";
}

TEST(Tastes, LookupsIgnoreAsciiCase) {
  TKouwList list;
  ParseTasteFiles(
      std::nullopt,
      RowsOf<TasteRow>({{"a01", "Hot", "", "", "", ""}, {"A01", "Mild", "", "", "", ""}}),
      Variant::Shoplink, list);
  // Both lookups ignore ASCII case and return the first match, so "A01" finds the row written as
  // "a01".
  EXPECT_EQ(list.Indexof("A01"), 0);
  EXPECT_EQ(list.IndexOf(std::string_view("a01")), 0);
  EXPECT_EQ(list.Indexof("b01"), -1);
  // GetID looks up by name, ignoring case, and gives an empty string when nothing matches.
  EXPECT_EQ(list.GetID("MILD"), "A01");
  EXPECT_EQ(list.GetID("cold"), "");
}

TEST(Tastes, KouwStrNamesAListOfIds) {
  CatalogueFolder folder;
  folder.Put(files::kTasteGroups, kGroups);
  folder.Put(files::kTastes, kTastes);
  TKouwMgr manager(folder.Source(Variant::Shoplink));
  // The manager reads both files from the folder and lists the same 7 entries that Shoplink
  // parsing gives.
  ASSERT_EQ(manager.Count(), 7);
  struct Case {
    std::string ids, expected;
  } cases[] = {
      {"", ""},
      {",", ""},
      {"001", G("微辣")},
      {"001,,999,005", G("微辣") + ",999," + G("很辣很辣")},  // unknown ids stand for themselves
      {"003,", G("少盐")},
  };
  // Ids are split on commas, empty items are skipped and each known id becomes its name.
  for (const Case& c : cases) EXPECT_EQ(manager.GetKouwStr(c.ids), c.expected) << c.ids;

  folder.Put(files::kTastes, RowsOf<TasteRow>({{"007", "x", "", "", "", ""}}));
  // Refresh rereads both files. The old group file is still there but names no taste in the new
  // file.
  manager.Refresh();
  EXPECT_EQ(manager.Count(), 1);  // no group names it: the taste file alone
}

}  // namespace
}  // namespace orvanta::catalogue
