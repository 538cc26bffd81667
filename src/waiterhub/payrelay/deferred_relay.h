#pragma once
// The payment relay as the request worker sees it when the relay's calls are made elsewhere: a
// call to the relay may take seconds, and the worker, which every device waits for, must not wait
// on it. The handler runs on the worker with a DeferredRelay: each call it makes is answered from
// the results gathered for its request so far, in the order it asks; the first call without a
// result stops the handler with RelayCallNeeded, which names the call. The gateway makes that call
// beside the worker (MakeCall), adds the result and runs the request again from the start. The QR
// payment handlers change nothing but the answer, so running one again is safe.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "waiterhub/payrelay/payment_relay.h"

namespace orvanta::waiterhub::payrelay {

// One call a handler makes to the relay.
struct RelayCall {
  enum class Kind { kQrCode, kPayment };
  Kind kind = Kind::kQrCode;
  Wallet wallet = Wallet::AliPay;
  QrOrder order;       // kQrCode
  std::string goodId;  // kPayment
};

using RelayResult =
    std::variant<platform::Loaded<std::optional<QrCode>>, platform::Loaded<PaymentState>>;

// Makes the call with `relay` (which may take as long as the relay's limits allow).
RelayResult MakeCall(PaymentRelay& relay, const RelayCall& call);
// The result of the call's kind that says it failed for `reason`.
RelayResult FailedCall(const RelayCall& call, std::string reason);

// Not a std::exception: it passes the handler and the request handler to the gateway, which
// catches it by name.
struct RelayCallNeeded {
  RelayCall call;
};

class DeferredRelay : public PaymentRelay {
 public:
  // `results` of the calls already made for this request, in order; it must outlive the relay.
  explicit DeferredRelay(const std::vector<RelayResult>& results) : results_(results) {}

  platform::Loaded<std::optional<QrCode>> RequestQrCode(Wallet wallet,
                                                        const QrOrder& order) override;
  platform::Loaded<PaymentState> CheckPayment(Wallet wallet, std::string_view goodId) override;

 private:
  // The result of the next call, when it was made; std::logic_error when it is of another kind
  // than asked (a handler that asks otherwise on a later run is at fault).
  template <class T>
  const T* Next();

  const std::vector<RelayResult>& results_;
  std::size_t next_ = 0;
};

}  // namespace orvanta::waiterhub::payrelay
