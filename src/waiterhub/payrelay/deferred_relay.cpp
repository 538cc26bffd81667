/*
 * Replays recorded relay results to a handler, one for each call in order, and turns the first
 * unanswered call into a RelayCallNeeded that carries everything needed to make that call later.
 * MakeCall and FailedCall produce results whose variant alternative follows the call's kind, and
 * that alternative is what Next checks on replay.
 */
#include "waiterhub/payrelay/deferred_relay.h"

#include <stdexcept>

namespace orvanta::waiterhub::payrelay {

RelayResult MakeCall(PaymentRelay& relay, const RelayCall& call) {
  if (call.kind == RelayCall::Kind::kQrCode) return relay.RequestQrCode(call.wallet, call.order);
  return relay.CheckPayment(call.wallet, call.goodId);
}

RelayResult FailedCall(const RelayCall& call, std::string reason) {
  if (call.kind == RelayCall::Kind::kQrCode) {
    return platform::Loaded<std::optional<QrCode>>::Failed(std::move(reason));
  }
  return platform::Loaded<PaymentState>::Failed(std::move(reason));
}

template <class T>
const T* DeferredRelay::Next() {
  // Past the recorded results, the call has not been made yet; the caller then throws.
  if (next_ >= results_.size()) return nullptr;
  const T* result = std::get_if<T>(&results_[next_]);
  // A result of the other kind means the handler asked in a different order this time, for example
  // calling CheckPayment first when the results hold a QR code result. In that case next_ is not
  // advanced.
  if (!result) throw std::logic_error("the handler asked the payment relay otherwise than before");
  ++next_;
  return result;
}

platform::Loaded<std::optional<QrCode>> DeferredRelay::RequestQrCode(Wallet wallet,
                                                                     const QrOrder& order) {
  if (const auto* known = Next<platform::Loaded<std::optional<QrCode>>>()) return *known;
  RelayCall call;
  call.kind = RelayCall::Kind::kQrCode;
  call.wallet = wallet;
  call.order = order;
  // Thrown rather than returned, so no result is invented for the handler and it stops at once.
  throw RelayCallNeeded{std::move(call)};
}

platform::Loaded<PaymentState> DeferredRelay::CheckPayment(Wallet wallet, std::string_view goodId) {
  if (const auto* known = Next<platform::Loaded<PaymentState>>()) return *known;
  RelayCall call;
  call.kind = RelayCall::Kind::kPayment;
  call.wallet = wallet;
  call.goodId = std::string(goodId);
  throw RelayCallNeeded{std::move(call)};
}

}  // namespace orvanta::waiterhub::payrelay
