#pragma once
// Reservations, each one front-desk exchange:
//
// | command  | code | what                                                                 |
// |----------|------|----------------------------------------------------------------------|
// | yudquery | YDHZ | search by date (`param2`) and text (`param1`, two parts split at ",,") |
// | yudinfo  | THYD | the reservation of a table (field 5), with its dishes                 |
// | yudopen  | YDDD | the guests have arrived: the table (or reservation number) is opened  |
// | addyud   | YD   | a new reservation; without a number the gateway makes one from the    |
// |          |      | time                                                                 |
#include <string>

#include "platform/clock.h"

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void findYud(protocol::CommandContext& ctx);
void YudDetail(protocol::CommandContext& ctx);
void YudOpen(protocol::CommandContext& ctx);
void AddYud(protocol::CommandContext& ctx);

// A reservation number for a new reservation: the last 8 digits of the packed date and time.
std::string NewReservationNumber(const platform::LocalTime& now);

}  // namespace orvanta::waiterhub::commands
