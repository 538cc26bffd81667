#pragma once
// A device's order numbering of the day: every order line carries the device's next number; gaps
// are remembered so that a late line is still accepted once, and a repeated line is recognised.
#include <string_view>

#include "waiterhub/registry/mobile.h"

namespace orvanta::waiterhub {

// At most this many skipped numbers are remembered per device and day. A device that jumps far
// ahead (a corrupt or hostile number) must not make the list, the registry file and every later
// lookup grow without bound; numbers beyond the cap are simply not tracked.
inline constexpr int kMaxLostOrderNumbers = 1000;

// Books order number `number` on `device`: the expected one or a later one is accepted (skipped
// numbers are remembered); an earlier one is accepted once when it was skipped, else it is a repeat
// and false is returned.
bool BookOrderNumber(Mobile& device, long long number);

// The order number of an item's text: its integer value, 0 when it is not numeric.
long long OrderNumberOf(std::string_view text);

}  // namespace orvanta::waiterhub
