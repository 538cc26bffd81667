#pragma once
// Printing at the front desk: the bill (`print`, DJZD) and the guest's order list
// (`printalldish`, DKYD). The device shows the front desk's text in both cases.
namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void PrintBill(protocol::CommandContext& ctx);
void PrintAllMenu(protocol::CommandContext& ctx);

}  // namespace orvanta::waiterhub::commands
