/*
 * Tests the taste store on the KOUW table. NextTasteId derives the next three-digit identifier,
 * InsertTaste and FindOrAddTaste write rows using it, and the lookups read them back by name, kind
 * or parent.
 */
#include "shoplink/menu/tastes.h"

#include <gtest/gtest.h>

#include "shoplink/support/schema_store.h"

namespace orvanta::shoplink::menu {
namespace {

class TasteStore : public testing::SchemaStore {
 protected:
  // Writes a taste row directly, without the identifier logic, so each test can seed the REQ_IDs
  // it needs.
  void Taste(const char* id, const char* name, int kind = kTasteByHand) {
    Db().Prepare("INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE) VALUES(@ID,@NAME,@TYPE)")
        .Bind("@ID", id)
        .Bind("@NAME", name)
        .Bind("@TYPE", kind)
        .Execute();
  }
};

TEST_F(TasteStore, NextIdentifierFollowsTheHighestNumberAsThreeDigits) {
  EXPECT_EQ(NextTasteId(Db()), "001");
  Taste("007", "少辣");
  Taste("12", "免葱");
  Taste("A1", "打包");  // not a number: takes no part
  // The highest numeric identifier is 12 ("007" is 7, and "A1" is skipped), so the next one is 13,
  // zero-padded to "013".
  EXPECT_EQ(NextTasteId(Db()), "013");
}

// With 999 taken there is no number above it, so the lowest free number, 2, is used instead.
TEST_F(TasteStore, NextIdentifierReusesAGapOnceNineHundredNinetyNineIsTaken) {
  Taste("999", "最后");
  Taste("001", "少辣");
  EXPECT_EQ(NextTasteId(Db()), "002");
}

TEST_F(TasteStore, ANewTasteIsFoundAgainByItsIdentifierAndItsName) {
  Taste("004", "少辣");
  const std::string id = InsertTaste(Db(), "Chef's 加辣", "JL", kTasteByHand);
  EXPECT_EQ(id, "005");
  EXPECT_EQ(Scalar("SELECT REQ_NAME FROM KOUW WHERE REQ_ID='005'"), "Chef's 加辣");
  EXPECT_EQ(FindTasteByName(Db(), "Chef's 加辣"), "005");
  EXPECT_EQ(Scalar("SELECT REQ_TYPE FROM KOUW WHERE REQ_ID='005'"), "0");
}

TEST_F(TasteStore, ATasteNamedInADishIsAddedAsKindOneOnlyOnce) {
  Taste("001", "少辣");
  EXPECT_EQ(FindOrAddTaste(Db(), "少辣"), "001");
  EXPECT_EQ(FindOrAddTaste(Db(), "去冰"), "002");
  EXPECT_EQ(FindOrAddTaste(Db(), "去冰"), "002");
  EXPECT_EQ(Scalar("SELECT REQ_TYPE FROM KOUW WHERE REQ_ID='002'"), "1");
  ASSERT_EQ(HandEnteredTastes(Db()).size(), 1u);  // the taste window does not show it
}

TEST_F(TasteStore, ChildrenAreCountedByTheNumericParent) {
  Taste("003", "辣度");
  Db().Execute("INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE,PARENTID) VALUES('004','微辣',0,3)");
  EXPECT_EQ(TasteChildren(Db(), "003"), 1);
  EXPECT_EQ(TasteChildren(Db(), "004"), 0);
}

}  // namespace
}  // namespace orvanta::shoplink::menu
