#pragma once
// A device's order numbering of the day: every order line carries the device's next number; gaps
// are remembered so that a late line is still accepted once, and a repeated line is recognised.
#include <span>
#include <string_view>
#include <vector>

#include "waiterhub/registry/mobile.h"

namespace orvanta::waiterhub::registry {

// At most this many skipped numbers are remembered per device and day. A device that jumps far
// ahead (a corrupt or hostile number) must not make the list, the registry file and every later
// lookup grow without bound; numbers beyond the cap are simply not tracked.
inline constexpr int kMaxLostOrderNumbers = 1000;

// Books order number `number` on `device`: the expected one or a later one is accepted (skipped
// numbers are remembered); an earlier one is accepted once when it was skipped, else it is a repeat
// and false is returned.
bool BookOrderNumber(Mobile& device, long long number);

// Whether each of `numbers` would be accepted, in order, when booked on `device` (a copy: the
// device itself is left as it is). A number of 0 or less carries no order number and is always
// accepted without being booked. This is the plan of an order whose numbers are booked only once
// the front desk has accepted it.
std::vector<bool> PlanOrderNumbers(Mobile device, std::span<const long long> numbers);

// The order number of an item's text: its integer value, 0 when it is not numeric.
long long OrderNumberOf(std::string_view text);

}  // namespace orvanta::waiterhub::registry
