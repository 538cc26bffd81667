#pragma once
// The platform's payment requests: a guest wants the bill (state 0) or has paid (2 or 3).
#include <string>
#include <string_view>

#include "catalogue/object_list.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::bridge {

struct TO2Pay {
  std::string Fid;      // "id": payment id
  std::string FDOid;    // "doid": the platform's order id
  int Fstate = 0;       // "state": 0 bill wanted, 2 or 3 paid, others unknown
  std::string Fdeskid;  // "table"
  std::string Ftype;    // "type"
  std::string Ftime;    // "time"
  std::string Famt;     // "amt"
  std::string Fdiscount;
  std::string Ftrid;    // "trid": transaction id
  std::string FPayamt;  // "payamt": amount paid
  std::string Fpay_wx;  // part paid by WeChat
  std::string Fpay_co;  // part paid by coupon
  std::string Fpay_mc;  // part paid by member card
  std::string Fpay_pt;  // part paid by points
};

// What reading a cash_get_request answer made of it.
enum class PayAnswer {
  kLoaded,     // the list holds the answer's payments (possibly none)
  kEmpty,      // empty text: the list is unchanged
  kNotJson,    // not JSON, too big or too deep: unchanged
  kNotObject,  // JSON but not an object: unchanged
  kNotOk,      // "status" is not 1: unchanged
};

// A payment list bigger than this is refused as broken.
inline constexpr int kMaxPayments = 10000;

class TO2PayList : public catalogue::TObjectList<TO2Pay> {
 public:
  // Reads a cash_get_request answer. Only an object whose "status" is 1 replaces the list
  // with its "pyr" payments. Throws PlatformDataError when a payment lacks a member or has one
  // that cannot be read (the list then stays as it was), or holds more than kMaxPayments.
  PayAnswer Load(std::string_view json);

  // Inserts each payment, or updates the row with its id, each in a unit of work of
  // its own; a failing one is rolled back and logged with "save pays:", and the others go on.
  // Returns how many were stored.
  int SavePaysToDB(store::LocalStore& store) const;
};

}  // namespace orvanta::shoplink::bridge
