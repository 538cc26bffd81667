/*
 * Keeps the hand-off stage of orders (HANDOFF) and payments (PAYOFF) in the local store, so a
 * restarted process can tell what it was sending. The constructor creates both tables and adds
 * columns missing from older stores. The stage setters upsert a row stamped with the store's
 * clock, and every reader returns Stage::kNone or an empty string when no row exists. Sending
 * lists the rows of both tables still at kSending, with the request text kept for them.
 */
#include "shoplink/client/hand_off_book.h"

namespace orvanta::shoplink::client {

HandOffBook::HandOffBook(store::LocalStore& store) : store_(store) {
  // Every write sets lastmodify from the store's clock. Books made by earlier versions keep the
  // column's default (SQLite's own clock), which no write relies on.
  store_.Db().Execute(
      "CREATE TABLE IF NOT EXISTS HANDOFF (ORDERID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "HINT TEXT NOT NULL DEFAULT '', lastmodify TEXT)");
  store_.Db().Execute(
      "CREATE TABLE IF NOT EXISTS PAYOFF (PAYID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "lastmodify TEXT)");
  // A store from before the requests (and the refusals) were kept gains the columns.
  struct Added {
    const char* table;
    const char* column;
  };
  for (const Added& added :
       {Added{"HANDOFF", "REQUEST"}, Added{"PAYOFF", "REQUEST"}, Added{"PAYOFF", "ANSWER"}}) {
    bool has = false;
    auto columns = store_.Db().Prepare(std::string("PRAGMA table_info(") + added.table + ")");
    while (columns.Step()) has = has || columns.Text(1) == added.column;
    if (!has) {
      store_.Db().Execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " +
                          added.column + " TEXT NOT NULL DEFAULT ''");
    }
  }
}

Stage HandOffBook::OrderStage(std::string_view orderId) const {
  auto q = store_.Db().Prepare("SELECT STAGE FROM HANDOFF WHERE ORDERID = @ID");
  q.Bind("@ID", orderId);
  // The stored integer is cast back to Stage unchecked; a missing row reads as kNone.
  return q.Step() ? static_cast<Stage>(q.Int(0)) : Stage::kNone;
}

std::string HandOffBook::OrderHint(std::string_view orderId) const {
  auto q = store_.Db().Prepare("SELECT HINT FROM HANDOFF WHERE ORDERID = @ID");
  q.Bind("@ID", orderId);
  return q.Step() ? q.Text(0) : std::string();
}

void HandOffBook::SetOrderStage(std::string_view orderId, Stage stage, std::string_view hint) {
  // An empty or null hint keeps the hint already stored, so a later stage change without a hint,
  // such as SetOrderSending's, does not erase it. A new row gets an empty hint.
  auto q = store_.Db().Prepare(
      "INSERT INTO HANDOFF (ORDERID, STAGE, HINT, lastmodify) "
      "VALUES (@ID, @STAGE, COALESCE(@HINT, ''), @NOW) "
      "ON CONFLICT(ORDERID) DO UPDATE SET STAGE = @STAGE, "
      "HINT = CASE WHEN COALESCE(@HINT, '') = '' THEN HINT ELSE @HINT END, lastmodify = @NOW");
  q.Bind("@ID", orderId).Bind("@STAGE", static_cast<int>(stage)).Bind("@HINT", hint);
  q.Bind("@NOW", store::StoreTime(store_.Now()));
  q.Execute();
}

Stage HandOffBook::PaymentStage(std::string_view payId) const {
  auto q = store_.Db().Prepare("SELECT STAGE FROM PAYOFF WHERE PAYID = @ID");
  q.Bind("@ID", payId);
  return q.Step() ? static_cast<Stage>(q.Int(0)) : Stage::kNone;
}

void HandOffBook::SetPaymentStage(std::string_view payId, Stage stage) {
  auto q = store_.Db().Prepare(
      "INSERT INTO PAYOFF (PAYID, STAGE, lastmodify) VALUES (@ID, @STAGE, @NOW) "
      "ON CONFLICT(PAYID) DO UPDATE SET STAGE = @STAGE, lastmodify = @NOW");
  q.Bind("@ID", payId).Bind("@STAGE", static_cast<int>(stage));
  q.Bind("@NOW", store::StoreTime(store_.Now()));
  q.Execute();
}

void HandOffBook::SetPaymentRefused(std::string_view payId, std::string_view answer) {
  // The upsert comes first so that the row exists; the UPDATE alone would change nothing for a
  // payment never recorded.
  SetPaymentStage(payId, Stage::kRefused);
  auto q = store_.Db().Prepare("UPDATE PAYOFF SET ANSWER = @ANSWER WHERE PAYID = @ID");
  q.Bind("@ID", payId).Bind("@ANSWER", answer);
  q.Execute();
}

std::string HandOffBook::PaymentAnswer(std::string_view payId) const {
  auto q = store_.Db().Prepare("SELECT ANSWER FROM PAYOFF WHERE PAYID = @ID");
  q.Bind("@ID", payId);
  return q.Step() ? q.Text(0) : std::string();
}

void HandOffBook::SetOrderSending(std::string_view orderId, std::string_view request) {
  // Same order as SetPaymentRefused: the stage upsert makes the row that the REQUEST update needs.
  SetOrderStage(orderId, Stage::kSending);
  auto q = store_.Db().Prepare("UPDATE HANDOFF SET REQUEST = @REQUEST WHERE ORDERID = @ID");
  q.Bind("@ID", orderId).Bind("@REQUEST", request);
  q.Execute();
}

void HandOffBook::SetPaymentSending(std::string_view payId, std::string_view request) {
  SetPaymentStage(payId, Stage::kSending);
  auto q = store_.Db().Prepare("UPDATE PAYOFF SET REQUEST = @REQUEST WHERE PAYID = @ID");
  q.Bind("@ID", payId).Bind("@REQUEST", request);
  q.Execute();
}

std::vector<HandOffBook::InFlight> HandOffBook::Sending() const {
  std::vector<InFlight> left;
  // The first column tells the two tables apart, 1 for an order and 0 for a payment; it becomes
  // the first member of each InFlight.
  auto q = store_.Db().Prepare(
      "SELECT 1, ORDERID, REQUEST FROM HANDOFF WHERE STAGE = @STAGE UNION ALL "
      "SELECT 0, PAYID, REQUEST FROM PAYOFF WHERE STAGE = @STAGE");
  q.Bind("@STAGE", static_cast<int>(Stage::kSending));
  while (q.Step()) left.push_back({q.Int(0) == 1, q.Text(1), q.Text(2)});
  return left;
}

}  // namespace orvanta::shoplink::client
