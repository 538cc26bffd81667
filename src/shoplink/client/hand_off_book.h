#pragma once
// What has already gone to the front desk, kept in the store so that a restart never places an
// order or settles a payment a second time: one row per online order (table HANDOFF) and per
// payment request (table PAYOFF), with the stage it reached.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::client {

enum class Stage : int {
  kNone = 0,
  kTableOpened = 1,  // KT answered
  kSending = 2,      // the order or settlement command is out; its fate may be unknown
  kAnswered = 3,     // the front desk answered it (hint kept)
  kConfirmed = 4,    // the platform was told
  kAbandoned = 5,    // sent without an answer; left to a person, never sent again
  kRefused = 6,      // refused, left to a person and never sent again: a settlement the front desk
                     // refused (its answer kept; the platform is not told it was paid), or an order
                     // whose document cannot be read (refused to the platform, never fetched again)
};

class HandOffBook {
 public:
  // Creates the two tables when missing.
  explicit HandOffBook(store::LocalStore& store);

  Stage OrderStage(std::string_view orderId) const;
  std::string OrderHint(std::string_view orderId) const;
  void SetOrderStage(std::string_view orderId, Stage stage, std::string_view hint = {});

  Stage PaymentStage(std::string_view payId) const;
  void SetPaymentStage(std::string_view payId, Stage stage);
  // kRefused with the front desk's answer, for the person who settles it by hand.
  void SetPaymentRefused(std::string_view payId, std::string_view answer);
  std::string PaymentAnswer(std::string_view payId) const;

  // kSending with the request as written to the front desk, so that a restart can tell whether
  // the answer came.
  void SetOrderSending(std::string_view orderId, std::string_view request);
  void SetPaymentSending(std::string_view payId, std::string_view request);

  // The records left in kSending (a process that died while the front desk had the request).
  struct InFlight {
    bool order = true;  // else a payment
    std::string id;
    std::string request;
  };
  std::vector<InFlight> Sending() const;

 private:
  store::LocalStore& store_;
};

}  // namespace orvanta::shoplink::client
