#include "shoplink/client/hand_off_book.h"

namespace orvanta::shoplink::client {

HandOffBook::HandOffBook(store::LocalStore& store) : store_(store) {
  store_.Db().Execute(
      "CREATE TABLE IF NOT EXISTS HANDOFF (ORDERID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "HINT TEXT NOT NULL DEFAULT '', lastmodify TEXT DEFAULT (datetime('now','localtime')))");
  store_.Db().Execute(
      "CREATE TABLE IF NOT EXISTS PAYOFF (PAYID TEXT PRIMARY KEY, STAGE INTEGER NOT NULL, "
      "lastmodify TEXT DEFAULT (datetime('now','localtime')))");
}

Stage HandOffBook::OrderStage(std::string_view orderId) const {
  auto q = store_.Db().Prepare("SELECT STAGE FROM HANDOFF WHERE ORDERID = @ID");
  q.Bind("@ID", orderId);
  return q.Step() ? static_cast<Stage>(q.Int(0)) : Stage::kNone;
}

std::string HandOffBook::OrderHint(std::string_view orderId) const {
  auto q = store_.Db().Prepare("SELECT HINT FROM HANDOFF WHERE ORDERID = @ID");
  q.Bind("@ID", orderId);
  return q.Step() ? q.Text(0) : std::string();
}

void HandOffBook::SetOrderStage(std::string_view orderId, Stage stage, std::string_view hint) {
  auto q = store_.Db().Prepare(
      "INSERT INTO HANDOFF (ORDERID, STAGE, HINT) VALUES (@ID, @STAGE, COALESCE(@HINT, '')) "
      "ON CONFLICT(ORDERID) DO UPDATE SET STAGE = @STAGE, "
      "HINT = CASE WHEN COALESCE(@HINT, '') = '' THEN HINT ELSE @HINT END, "
      "lastmodify = datetime('now','localtime')");
  q.Bind("@ID", orderId).Bind("@STAGE", static_cast<int>(stage)).Bind("@HINT", hint);
  q.Execute();
}

Stage HandOffBook::PaymentStage(std::string_view payId) const {
  auto q = store_.Db().Prepare("SELECT STAGE FROM PAYOFF WHERE PAYID = @ID");
  q.Bind("@ID", payId);
  return q.Step() ? static_cast<Stage>(q.Int(0)) : Stage::kNone;
}

void HandOffBook::SetPaymentStage(std::string_view payId, Stage stage) {
  auto q = store_.Db().Prepare(
      "INSERT INTO PAYOFF (PAYID, STAGE) VALUES (@ID, @STAGE) "
      "ON CONFLICT(PAYID) DO UPDATE SET STAGE = @STAGE, lastmodify = datetime('now','localtime')");
  q.Bind("@ID", payId).Bind("@STAGE", static_cast<int>(stage));
  q.Execute();
}

}  // namespace orvanta::shoplink::client
