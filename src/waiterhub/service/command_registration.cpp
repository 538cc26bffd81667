#include "waiterhub/service/command_registration.h"

#include "waiterhub/commands/check_command.h"
#include "waiterhub/commands/table_commands.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub {

void RegisterAllCommands(CommandTable& table) {
  RegisterCheckCommand(table);
  RegisterTableCommands(table);
}

}  // namespace orvanta::waiterhub
