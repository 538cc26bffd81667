#pragma once
// Ordering dishes (`adddish`, front-desk code DC) and cancelling ordered ones (`deldish`, TC).
//
// Both carry the device's order numbers. Lines whose number was booked before are lines the
// device sent again and are left out of the T-file; an order made only of such lines is answered
// at once as placed. The numbers are booked, and the device's counters written, only after the
// front desk accepted (see order_numbering.h). Devices that are not in the registry are refused.
namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void AddMenu(protocol::CommandContext& ctx);
void Deldish(protocol::CommandContext& ctx);

}  // namespace orvanta::waiterhub::commands
