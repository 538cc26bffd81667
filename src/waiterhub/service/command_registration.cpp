#include "waiterhub/service/command_registration.h"

#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub {

void RegisterAllCommands(CommandTable& table) { (void)table; }

}  // namespace orvanta::waiterhub
