#pragma once
// What a waiter does with a table: open it for guests (KT), move it (HT), clear it (TKT), change
// its number of guests (XGTT), merge tables (BT), split a table (answered at once) and call for
// service (HJ). Each handler writes its T-file in the first call and turns the front desk's
// answer into the device's answer in the second; the front desk's own wording reaches the device
// whenever it refuses.
namespace orvanta::waiterhub {

class CommandContext;

void Opendesk(CommandContext& ctx);
void changedesk(CommandContext& ctx);
void ClearDesk(CommandContext& ctx);
void SetDeskPeoples(CommandContext& ctx);
void DeskUnion(CommandContext& ctx);
void DeskDivide(CommandContext& ctx);
void callwaiter(CommandContext& ctx);

}  // namespace orvanta::waiterhub
