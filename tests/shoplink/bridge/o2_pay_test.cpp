/*
 * Tests how TO2PayList reads a cash_get_request answer and how it stores the payments in PAYFORM.
 * Load returns a PayAnswer code. kLoaded replaces the whole list. Every other code leaves the list
 * as it was, and a payment that cannot be read throws PlatformDataError, which also keeps the
 * list. SavePaysToDB writes each payment to the fixture's store, inserting a new PAYID and
 * updating one already there. It returns how many payments it stored and logs each one that fails.
 */
#include "shoplink/bridge/o2_pay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shoplink/bridge/platform_json.h"
#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::bridge {
namespace {

// A cash_get_request answer: a bill request, a WeChat payment, a member card payment.
const char* const kAnswer = R"({"status": 1, "info": "ok", "pyr": [
  {"id": "P1001", "doid": "20261213000125", "state": 0, "table": "0101", "type": "wx",
   "time": "2026-12-13 13:01:02", "amt": "999"},
  {"id": "P1002", "doid": "20261213000126", "state": "2", "table": "0102", "type": "wx",
   "time": "2026-12-13 13:05:00", "amt": "128.5", "trid": "4200001", "payamt": "120",
   "discount": "8.5", "pay_wx": "120"},
  {"id": "P1003", "doid": "20261213000127", "state": 3, "table": "0201", "type": "mc",
   "time": "2026-12-13 13:09:00", "amt": 200, "trid": "", "payamt": 200, "pay_mc": "150",
   "pay_pt": "50", "pay_co": null}
]})";

// Changes the first match only. A pattern that is not found fails the test, so a case cannot
// quietly run on the unchanged answer.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// Amounts are read only for paid states, so the state-0 request P1001 keeps Famt empty even though
// its answer has "amt": "999". Values sent as text or as numbers both end up as text ("amt": 200
// gives "200"). A null or absent pay_co gives "".
TEST(PayListTest, AnAnswerWithPayments) {
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  ASSERT_EQ(list.Count(), 3);
  const TO2Pay& bill = list[0];
  EXPECT_EQ(bill.Fid, "P1001");
  EXPECT_EQ(bill.FDOid, "20261213000125");
  EXPECT_EQ(bill.Fstate, 0);
  EXPECT_EQ(bill.Fdeskid, "0101");
  EXPECT_EQ(bill.Ftype, "wx");
  EXPECT_EQ(bill.Ftime, "2026-12-13 13:01:02");
  EXPECT_EQ(bill.Famt, "") << "amounts are read for paid requests only";
  const TO2Pay& paid = list[1];
  EXPECT_EQ(paid.Fstate, 2);
  EXPECT_EQ(paid.Famt, "128.5");
  EXPECT_EQ(paid.Ftrid, "4200001");
  EXPECT_EQ(paid.FPayamt, "120");
  EXPECT_EQ(paid.Fdiscount, "8.5");
  EXPECT_EQ(paid.Fpay_wx, "120");
  EXPECT_EQ(paid.Fpay_co, "");
  const TO2Pay& card = list[2];
  EXPECT_EQ(card.Famt, "200");
  EXPECT_EQ(card.FPayamt, "200");
  EXPECT_EQ(card.Fpay_mc, "150");
  EXPECT_EQ(card.Fpay_pt, "50");
  EXPECT_EQ(card.Fpay_co, "");
}

// The list is first loaded with three payments. Each case then has to return its own code and
// leave Count() at 3. Both a text one byte over kMaxAnswerBytes and 64 nested arrays count as not
// JSON rather than as a separate error.
TEST(PayListTest, AnswersThatAreNotForUsLeaveTheListAsItWas) {
  const std::vector<std::pair<std::string, PayAnswer>> cases = {
      {"", PayAnswer::kEmpty},
      {"<html>504</html>", PayAnswer::kNotJson},
      {std::string(kMaxAnswerBytes + 1, ' '), PayAnswer::kNotJson},
      {std::string(64, '[') + std::string(64, ']'), PayAnswer::kNotJson},
      {R"([{"status": 1}])", PayAnswer::kNotObject},
      {Replace(kAnswer, R"("status": 1)", R"("status": 0)"), PayAnswer::kNotOk},
      {Replace(kAnswer, R"("status": 1)", R"("status": "fine")"), PayAnswer::kNotOk},
      {Replace(kAnswer, R"("status": 1,)", ""), PayAnswer::kNotOk},
  };
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  for (const auto& [answer, expected] : cases) {
    EXPECT_EQ(list.Load(answer), expected) << answer.substr(0, 60);
    EXPECT_EQ(list.Count(), 3);
  }
}

// A status given as the text "1" is accepted. With status 1, an empty or absent "pyr" still counts
// as loaded and clears the list.
TEST(PayListTest, AStatusOneAnswerWithoutPaymentsEmptiesTheList) {
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  EXPECT_EQ(list.Load(R"({"status": "1", "pyr": []})"), PayAnswer::kLoaded);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  EXPECT_EQ(list.Load(R"({"status": 1})"), PayAnswer::kLoaded);
  EXPECT_EQ(list.Count(), 0);
}

// Each case breaks one payment. The error names the member, and the three payments from the first
// load survive, so one bad payment discards the whole answer.
TEST(PayListTest, APaymentThatCannotBeReadFailsTheWholeAnswer) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Replace(kAnswer, R"("id": "P1003", )", ""), R"(payment member "id" is missing)"},
      {Replace(kAnswer, R"("payamt": "120",)", ""), R"(payment member "payamt" is missing)"},
      {Replace(kAnswer, R"("state": 3)", R"("state": "paid")"),
       R"(payment member "state" is not a whole number)"},
      {Replace(kAnswer, R"("table": "0102")", R"("table": ["0102"])"),
       R"(payment member "table" is array)"},
      {Replace(kAnswer, R"("pyr": [)", R"("pyr": [7, )"), "payment is number, not an object"},
  };
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  for (const auto& [answer, error] : cases) {
    try {
      list.Load(answer);
      ADD_FAILURE() << "accepted: " << error;
    } catch (const PlatformDataError& e) {
      EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
    EXPECT_EQ(list.Count(), 3);
  }
  // A bill request needs no amounts.
  EXPECT_EQ(list.Load(Replace(kAnswer, R"(, "amt": "999")", "")), PayAnswer::kLoaded);
}

using PaySaveTest = testing::StoreFixture;

// The first save inserts all three rows. PAYAMT and PAY_WX come back as "120.0", so the store
// keeps them as real numbers while AMT keeps the text "128.5".
TEST_F(PaySaveTest, PaymentsAreInsertedThenUpdated) {
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  EXPECT_EQ(list.SavePaysToDB(Store()), 3);
  EXPECT_EQ(Scalar("SELECT PAYID||'/'||ORDERID||'/'||AMT||'/'||TYPE||'/'||STATE||'/'||PAYAMT||'/'||"
                   "DISCOUNT||'/'||PAY_WX||'/'||DESKID||'/'||PAYTIME||'/'||TRID FROM PAYFORM "
                   "WHERE PAYID='P1002'"),
            "P1002/20261213000126/128.5/wx/2/120.0/8.5/120.0/0102/2026-12-13 13:05:00/4200001");

  // Changes P1002's payamt to 118 and turns P1001 into a paid request with amounts. Saving again
  // has to update both rows and still leave exactly 3.
  ASSERT_EQ(list.Load(Replace(Replace(kAnswer, R"("payamt": "120")", R"("payamt": "118")"),
                              R"("state": 0)", R"("state": 2, "amt": "1", "trid": "t",
                                  "payamt": "1")")),
            PayAnswer::kLoaded);
  EXPECT_EQ(list.SavePaysToDB(Store()), 3);
  EXPECT_EQ(Scalar("SELECT count(*) FROM PAYFORM"), "3");
  EXPECT_EQ(Scalar("SELECT PAYAMT FROM PAYFORM WHERE PAYID='P1002'"), "118.0");
  EXPECT_EQ(Scalar("SELECT STATE FROM PAYFORM WHERE PAYID='P1001'"), "2");
}

// ODATE is the store's clock when the request was first stored; an update keeps it.
TEST_F(PaySaveTest, APaymentIsDatedByTheStoresClock) {
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  ASSERT_EQ(list.SavePaysToDB(Store()), 3);
  // The clock moves to the next day. ODATE stays at the first save's time, so an update never
  // rewrites it.
  now_ = testing::At(2026, 12, 14, 1, 5);
  ASSERT_EQ(list.SavePaysToDB(Store()), 3);
  EXPECT_EQ(Scalar("SELECT group_concat(DISTINCT ODATE) FROM PAYFORM"), "2026-12-13 09:30:00");
}

TEST_F(PaySaveTest, AFailingPaymentIsLoggedAndTheOthersAreStored) {
  // The trigger aborts only the insert of P1002. SavePaysToDB logs the time, the database message
  // and the payment id, then goes on with P1003 and returns 2.
  Db().Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON PAYFORM WHEN NEW.PAYID = 'P1002' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  TO2PayList list;
  ASSERT_EQ(list.Load(kAnswer), PayAnswer::kLoaded);
  EXPECT_EQ(list.SavePaysToDB(Store()), 2);
  EXPECT_EQ(Scalar("SELECT group_concat(PAYID) FROM PAYFORM"), "P1001,P1003");
  EXPECT_NE(LogText().find("2026-12-13 09:30:00 save pays:refused [payment P1002]"),
            std::string::npos)
      << LogText();
}

// An id holding SQL text is stored as a plain value. Saving twice still gives 3 rows and exactly
// one row with that id, so the second save found it again by exact match.
TEST_F(PaySaveTest, HostileIdsAreJustIds) {
  TO2PayList list;
  ASSERT_EQ(list.Load(Replace(kAnswer, R"("id": "P1001")", R"("id": "1 OR 1=1; --")")),
            PayAnswer::kLoaded);
  EXPECT_EQ(list.SavePaysToDB(Store()), 3);
  EXPECT_EQ(list.SavePaysToDB(Store()), 3);
  EXPECT_EQ(Scalar("SELECT count(*) FROM PAYFORM"), "3");
  EXPECT_EQ(Scalar("SELECT count(*) FROM PAYFORM WHERE PAYID='1 OR 1=1; --'"), "1");
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
