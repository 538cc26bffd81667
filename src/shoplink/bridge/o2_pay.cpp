/*
 * Turns a cash_get_request answer into TO2Pay records and stores them in the PAYFORM table. Load
 * parses the text and checks that it is an object whose status is 1. It then reads every "pyr"
 * item through ReadPayment into a scratch vector, and only after all of them succeed does it
 * replace the list's contents, so a throw part way through leaves the old list as it was.
 * SavePaysToDB then walks the list, gives each payment its own transaction, and chooses UPDATE or
 * INSERT by whether its PAYID already has a row.
 */
#include "shoplink/bridge/o2_pay.h"

#include <memory>
#include <vector>

#include "shoplink/bridge/platform_json.h"
#include "shoplink/store/capped_log.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::bridge {

namespace {

using nlohmann::json;

// True only when "status" is present and reads as the whole number 1. A missing member, or one
// IntMember cannot read (an array, a word such as "ok"), counts as not ok instead of throwing, so
// Load reports kNotOk rather than raising.
bool StatusIsOne(const json& doc) {
  const auto status = doc.find("status");
  if (status == doc.end()) return false;
  try {
    return IntMember(doc, "status", "payment answer") == 1;
  } catch (const PlatformDataError&) {
    return false;
  }
}

// Reads one "pyr" item. The six members read first are required on every payment and throw
// PlatformDataError when missing. The amount members are read only for a state above 0, so a bill
// request needs no amt, trid or payamt and leaves them empty.
std::unique_ptr<TO2Pay> ReadPayment(const json& item) {
  constexpr std::string_view kWhat = "payment";
  if (!item.is_object()) {
    throw PlatformDataError(std::string("payment is ") + item.type_name() + ", not an object");
  }
  auto pay = std::make_unique<TO2Pay>();
  pay->Fid = TextMember(item, "id", kWhat);
  pay->FDOid = TextMember(item, "doid", kWhat);
  pay->Fstate = IntMember(item, "state", kWhat);
  pay->Fdeskid = TextMember(item, "table", kWhat);
  pay->Ftype = TextMember(item, "type", kWhat);
  pay->Ftime = TextMember(item, "time", kWhat);
  // Example: state 0 skips this block and leaves Famt, Ftrid and FPayamt empty. State 2 must carry
  // amt, trid and payamt or the whole Load throws, while discount and the four per-channel parts
  // may be absent and stay empty.
  if (pay->Fstate > 0) {
    pay->Famt = TextMember(item, "amt", kWhat);
    pay->Ftrid = TextMember(item, "trid", kWhat);
    pay->FPayamt = TextMember(item, "payamt", kWhat);
    pay->Fdiscount = OptionalTextMember(item, "discount", kWhat);
    pay->Fpay_wx = OptionalTextMember(item, "pay_wx", kWhat);
    pay->Fpay_co = OptionalTextMember(item, "pay_co", kWhat);
    pay->Fpay_mc = OptionalTextMember(item, "pay_mc", kWhat);
    pay->Fpay_pt = OptionalTextMember(item, "pay_pt", kWhat);
  }
  return pay;
}

}  // namespace

PayAnswer TO2PayList::Load(std::string_view text) {
  // Empty text is answered before parsing, so it leaves the list as it was instead of reaching the
  // parser as an error.
  if (text.empty()) return PayAnswer::kEmpty;
  json doc;
  try {
    // ParseAnswer throws for oversize, over-deep or malformed text; all three come back as
    // kNotJson.
    doc = ParseAnswer(text);
  } catch (const PlatformDataError&) {
    return PayAnswer::kNotJson;
  }
  if (!doc.is_object()) return PayAnswer::kNotObject;
  if (!StatusIsOne(doc)) return PayAnswer::kNotOk;

  std::vector<std::unique_ptr<TO2Pay>> read;
  const auto list = doc.find("pyr");
  // A missing "pyr", or one that is not an array, is not an error: the answer loads as an empty
  // list, and Clear below still empties the old one.
  if (list != doc.end() && list->is_array()) {
    // The size is checked before any item is read. This throw, like a throw from ReadPayment,
    // escapes Load and leaves the list untouched, because nothing has been cleared yet.
    if (list->size() > static_cast<std::size_t>(kMaxPayments)) {
      throw PlatformDataError("payment answer has " + std::to_string(list->size()) +
                              " payments, more than " + std::to_string(kMaxPayments));
    }
    for (const json& item : *list) read.push_back(ReadPayment(item));
  }
  // Clearing only after every item has been read keeps the list whole when a later payment is
  // broken.
  Clear();
  Reserve(static_cast<int>(read.size()));
  for (auto& pay : read) Add(std::move(pay));
  return PayAnswer::kLoaded;
}

// If Prepare, Bind or Execute throws, Commit is never reached and the exception is caught for that
// payment alone, so the loop continues with the next one.
int TO2PayList::SavePaysToDB(store::LocalStore& store) const {
  store::Database& db = store.Db();
  int saved = 0;
  store::CappedLog failures(store.Log(), "save pays");
  for (const auto& pay : *this) {
    try {
      store::Transaction transaction(db);
      bool exists = false;
      {
        // The count runs inside the same transaction as the write, so the choice between UPDATE
        // and INSERT and the write form one unit. The inner scope finishes the count query before
        // the save is prepared.
        store::Query find = db.Prepare("SELECT count(*) FROM PAYFORM WHERE PAYID=@PAYID");
        find.Bind("@PAYID", pay->Fid);
        exists = find.Step() && find.Int(0) > 0;
      }
      store::Query save = db.Prepare(
          exists ? "UPDATE PAYFORM SET ORDERID=@ORDERID,AMT=@AMT,TYPE=@TYPE,STATE=@STAT,"
                   "PAYAMT=@PAYAMT,DISCOUNT=@DISCOUNT,PAY_WX=@PAY_WX,DESKID=@DESKID,"
                   "PAY_CO=@PAY_CO,PAY_MC=@PAY_MC,PAY_PT=@PAY_PT,TRID=@TRID,PAYTIME=@PAYTIME "
                   "WHERE PAYID=@PAYID"
                 : "INSERT INTO PAYFORM(PAYID,ORDERID,AMT,TYPE,STATE,PAYAMT,DISCOUNT,PAY_WX,"
                   "DESKID,PAY_CO,PAY_MC,PAY_PT,PAYTIME,TRID,ODATE) VALUES(@PAYID,@ORDERID,@AMT,"
                   "@TYPE,@STAT,@PAYAMT,@DISCOUNT,@PAY_WX,@DESKID,@PAY_CO,@PAY_MC,@PAY_PT,"
                   "@PAYTIME,@TRID,@ODATE)");
      // Both statements share these fourteen named parameters; only the INSERT also has @ODATE,
      // bound below.
      save.Bind("@PAYID", pay->Fid)
          .Bind("@ORDERID", pay->FDOid)
          .Bind("@AMT", pay->Famt)
          .Bind("@TYPE", pay->Ftype)
          .Bind("@STAT", pay->Fstate)
          .Bind("@PAYAMT", pay->FPayamt)
          .Bind("@DISCOUNT", pay->Fdiscount)
          .Bind("@PAY_WX", pay->Fpay_wx)
          .Bind("@PAY_CO", pay->Fpay_co)
          .Bind("@PAY_MC", pay->Fpay_mc)
          .Bind("@PAY_PT", pay->Fpay_pt)
          .Bind("@TRID", pay->Ftrid)
          .Bind("@PAYTIME", pay->Ftime)
          .Bind("@DESKID", pay->Fdeskid);
      // The time the request was first stored (an update leaves it).
      if (!exists) save.Bind("@ODATE", store::StoreTime(store.Now()));
      save.Execute();
      transaction.Commit();
      // Counted only after Commit returns, so the result is the number of payments actually
      // committed.
      ++saved;
    } catch (const std::exception& e) {
      // The payment id passes through ForLog before it joins the log line.
      failures.Event("save pays:" + std::string(e.what()) + " [payment " + store::ForLog(pay->Fid) +
                     "]");
    }
  }
  return saved;
}

}  // namespace orvanta::shoplink::bridge
