/*
 * Fills a command table by calling each command file's registration function once, in a fixed
 * order. Each TPDAClient made by GatewayCore::MakeClient gets its own table filled this way, so
 * both of the gateway's clients know the same commands.
 */
#include "waiterhub/service/command_registration.h"

#include "waiterhub/commands/bill_commands.h"
#include "waiterhub/commands/catalogue_commands.h"
#include "waiterhub/commands/check_command.h"
#include "waiterhub/commands/ordering_commands.h"
#include "waiterhub/commands/table_commands.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub::service {

using commands::RegisterBillCommands;
using commands::RegisterCatalogueCommands;
using commands::RegisterCheckCommand;
using commands::RegisterOrderingCommands;
using commands::RegisterTableCommands;

using protocol::CommandTable;

void RegisterAllCommands(CommandTable& table) {
  RegisterCheckCommand(table);
  RegisterTableCommands(table);
  RegisterOrderingCommands(table);
  RegisterCatalogueCommands(table);
  RegisterBillCommands(table);
}

}  // namespace orvanta::waiterhub::service
