/*
 * Binds the device's command names for ordering and printing to their handlers. A device name need
 * not match its handler's name: "movecaip", for example, goes to MoveDish.
 */
#include "waiterhub/commands/ordering_commands.h"

#include "waiterhub/commands/dish_commands.h"
#include "waiterhub/commands/kitchen_commands.h"
#include "waiterhub/commands/print_commands.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandTable;

// Every name is registered once, so calling this twice on the same table would register each name
// again.
void RegisterOrderingCommands(CommandTable& table) {
  table.Register("adddish", AddMenu);
  table.Register("deldish", Deldish);
  table.Register("hasten", hasten);
  table.Register("modifyqty", ModifyQty);
  table.Register("rebatedish", RebateDish);
  table.Register("movecaip", MoveDish);
  table.Register("print", PrintBill);
  table.Register("printalldish", PrintAllMenu);
}

}  // namespace orvanta::waiterhub::commands
