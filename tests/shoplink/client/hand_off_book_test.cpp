// The hand-off book dates its rows by the store's clock, in the text SQLite's datetime() writes.
#include "shoplink/client/hand_off_book.h"

#include <gtest/gtest.h>

#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::client {
namespace {

using HandOffBookTest = testing::StoreFixture;

TEST_F(HandOffBookTest, EveryStageWrittenCarriesTheStoresTime) {
  HandOffBook book(Store());
  book.SetOrderStage("20261213000125", Stage::kTableOpened);
  book.SetPaymentStage("P1", Stage::kAnswered);
  EXPECT_EQ(Scalar("SELECT lastmodify FROM HANDOFF"), "2026-12-13 09:30:00");
  EXPECT_EQ(Scalar("SELECT lastmodify FROM PAYOFF"), "2026-12-13 09:30:00");

  now_ = testing::At(2026, 12, 14, 0, 1);
  book.SetOrderSending("20261213000125", "DC ...");
  book.SetPaymentRefused("P1", "结账失败");
  EXPECT_EQ(Scalar("SELECT STAGE || ' ' || lastmodify FROM HANDOFF"), "2 2026-12-14 00:01:00");
  EXPECT_EQ(Scalar("SELECT STAGE || ' ' || lastmodify FROM PAYOFF"), "6 2026-12-14 00:01:00");
}

// A book made by an earlier version, whose lastmodify takes SQLite's clock by default, gets the
// store's time all the same.
TEST_F(HandOffBookTest, AnOlderBookGetsTheStoresTimeToo) {
  Db().Execute(
      "CREATE TABLE HANDOFF (ORDERID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "HINT TEXT NOT NULL DEFAULT '', lastmodify TEXT DEFAULT (datetime('now','localtime')))");
  Db().Execute(
      "CREATE TABLE PAYOFF (PAYID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "lastmodify TEXT DEFAULT (datetime('now','localtime')))");
  HandOffBook book(Store());
  book.SetOrderStage("1", Stage::kConfirmed, "hint");
  book.SetPaymentStage("P1", Stage::kSending);
  EXPECT_EQ(Scalar("SELECT HINT || ' ' || lastmodify FROM HANDOFF"), "hint 2026-12-13 09:30:00");
  EXPECT_EQ(Scalar("SELECT lastmodify FROM PAYOFF"), "2026-12-13 09:30:00");
}

}  // namespace
}  // namespace orvanta::shoplink::client
