#pragma once
// What a waiter does with a table: open it for guests (KT), move it (HT), clear it (TKT), change
// its number of guests (XGTT), merge tables (BT), split a table (answered at once) and call for
// service (HJ). Each handler writes its T-file in the first call and turns the front desk's
// answer into the device's answer in the second; the front desk's own wording reaches the device
// whenever it refuses.
namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void Opendesk(protocol::CommandContext& ctx);
void changedesk(protocol::CommandContext& ctx);
void ClearDesk(protocol::CommandContext& ctx);
void SetDeskPeoples(protocol::CommandContext& ctx);
void DeskUnion(protocol::CommandContext& ctx);
void DeskDivide(protocol::CommandContext& ctx);
void callwaiter(protocol::CommandContext& ctx);

}  // namespace orvanta::waiterhub::commands
