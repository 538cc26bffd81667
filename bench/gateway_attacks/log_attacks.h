#pragma once
// The attacks on what the gateway writes and on its automatic shutdown: a database phrase stored
// as a taste and quoted back on the bill, a registered device handing in log text without end,
// and lines of devices outside the registry from many addresses at once.
#include <chrono>

#include "attacks.h"

namespace orvanta::bench {

AttackFigures PhraseOnABill(GatewayProcess& gateway, WellBehavedDevice& device,
                            std::chrono::seconds duration);
AttackFigures DeviceTextFlood(GatewayProcess& gateway, WellBehavedDevice& device,
                              std::chrono::seconds duration);
AttackFigures ManyAddressesLogging(GatewayProcess& gateway, WellBehavedDevice& device,
                                   std::chrono::seconds duration);

}  // namespace orvanta::bench
