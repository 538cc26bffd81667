#pragma once
// The dish ordering commands of the device protocol. The gateway calls RegisterOrderingCommands
// once at start-up, on the command table of its request handler.
//
// Handlers: dish_commands.h (adddish, deldish), kitchen_commands.h (hasten, modifyqty,
// rebatedish, movecaip), print_commands.h (print, printalldish). An order is read through the
// ordered-item model of dish_lines.h and written with order_tfile.h; the device's order numbers
// are kept by order_numbering.h.
namespace orvanta::waiterhub::protocol {
class CommandTable;
}

namespace orvanta::waiterhub::commands {

void RegisterOrderingCommands(protocol::CommandTable& table);

}  // namespace orvanta::waiterhub::commands
