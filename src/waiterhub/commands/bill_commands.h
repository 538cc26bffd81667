#pragma once
// The bill, card and QR-payment commands of the device protocol. The gateway calls
// RegisterBillCommands once at start-up, on the command table of its request handler.
//
// Handlers: here the bill query (`deskdetail` and `updatemenu`, front-desk code ZDCX, read with
// bill_text.h) and `rebatexiaof`; settle_commands.h (payadddish, cardxiaof, jies);
// guest_commands.h (share, game, pingj); qr_payment_commands.h (prepay, checkpay).
namespace orvanta::waiterhub::protocol {
class CommandContext;
class CommandTable;
}  // namespace orvanta::waiterhub::protocol

namespace orvanta::waiterhub::commands {

// The sold-out list the bill answers carry.
inline constexpr const char* kSellOutFile = "txt\\沽清表.TXT";

void GetZuotDetail(protocol::CommandContext& ctx);
// The same as GetZuotDetail (the device asks again after ordering).
void UpdateMenu(protocol::CommandContext& ctx);
// Answered at once with an empty answer.
void RebateXiaof(protocol::CommandContext& ctx);

void RegisterBillCommands(protocol::CommandTable& table);

}  // namespace orvanta::waiterhub::commands
