#pragma once
// Printing at the front desk: the bill (`print`, DJZD) and the guest's order list
// (`printalldish`, DKYD). The device shows the front desk's text in both cases.
namespace orvanta::waiterhub {

class CommandContext;

void PrintBill(CommandContext& ctx);
void PrintAllMenu(CommandContext& ctx);

}  // namespace orvanta::waiterhub
