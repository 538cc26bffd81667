#pragma once
// Online payment by QR code through the payment relay (payrelay/payment_relay.h): `prepay` asks
// for the Alipay and WeChat QR codes of a bill, `checkpay` asks whether one of them was paid.
// Neither goes to the front desk.
//
// When the relay cannot be reached or answers wrongly the device gets an error answer saying so,
// and the reason (the request's path with the shop key masked) goes into the log text.
namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void PrePay(protocol::CommandContext& ctx);
void CheckPay(protocol::CommandContext& ctx);

// The longest payment id the relay's replies or the devices may carry.
inline constexpr int kMaxGoodIdBytes = 64;
// How much of the relay's failure reason the log text keeps.
inline constexpr int kMaxRelayReasonBytes = 240;

}  // namespace orvanta::waiterhub::commands
