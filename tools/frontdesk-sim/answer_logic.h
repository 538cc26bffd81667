#pragma once
// The front desk's own behaviour for the codes it knows: sign-in, table states and the table
// commands, played with the restaurant's catalogue files and a table state kept in memory.
#include "front_desk.h"

namespace orvanta::frontdesk {

void InstallAnswerLogic(FrontDesk& desk);

}  // namespace orvanta::frontdesk
