/*
 * Binds the ten command names that devices send for signing in and working with tables to their
 * handlers on the gateway's command table.
 */
#include "waiterhub/commands/table_commands.h"

#include "waiterhub/commands/desk_state.h"
#include "waiterhub/commands/session_commands.h"
#include "waiterhub/commands/table_operations.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandTable;

void RegisterTableCommands(CommandTable& table) {
  table.Register("login", pda_login);
  table.Register("phonenumber", PhoneLogin);
  table.Register("deskstate", GetZuotStatus);
  table.Register("opendesk", Opendesk);
  table.Register("changedesk", changedesk);
  table.Register("cleardesk", ClearDesk);
  table.Register("setdeskpeoples", SetDeskPeoples);
  table.Register("deskunion", DeskUnion);
  // divide is only acknowledged: its handler writes no T-file.
  table.Register("divide", DeskDivide);
  table.Register("call", callwaiter);
}

}  // namespace orvanta::waiterhub::commands
