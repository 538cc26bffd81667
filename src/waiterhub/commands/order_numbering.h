#pragma once
// The device's order numbers around one order (or cancellation). Every line carries the device's
// next number of the day; a number booked before is written to the daily log, and the line is
// sent all the same (the front desk gets the order stamp and tells a repeat itself). Numbers are
// booked, and the counters written, only once the front desk has accepted the order, so an order
// it refused can be sent again with the same numbers.
#include <string>
#include <vector>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

// Selects the requesting device in the registry. An unregistered device is refused (the answer
// is complete) and false is returned: its order numbers could not be kept.
bool SelectOrderingDevice(protocol::CommandContext& ctx);

// For each number, whether its line is new (numbers of 0 carry none and are always new), judged
// on the selected device's counters without changing them.
std::vector<bool> NewLines(protocol::CommandContext& ctx, const std::vector<long long>& numbers);

// The numbers that are not new, as "n,n,..." for the log text; empty when all are new.
std::string RepeatedNumbers(const std::vector<long long>& numbers, const std::vector<bool>& isNew);

// After the front desk accepted: books the numbers on the selected device and writes its
// counters. A failed write is noted in the log text; the order stands.
void BookNumbers(protocol::CommandContext& ctx, const std::vector<long long>& numbers);

}  // namespace orvanta::waiterhub::commands
