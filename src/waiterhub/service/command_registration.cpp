#include "waiterhub/service/command_registration.h"

#include "waiterhub/commands/table_commands.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub {

void RegisterAllCommands(CommandTable& table) { RegisterTableCommands(table); }

}  // namespace orvanta::waiterhub
