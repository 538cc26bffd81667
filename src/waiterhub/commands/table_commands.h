#pragma once
// The table and session commands of the device protocol. The gateway calls RegisterTableCommands
// once at start-up, on the command table of its request handler:
//
//   RegisterTableCommands(client.Commands());
//
// Handlers: session_commands.h (login, phonenumber), desk_state.h (deskstate),
// table_operations.h (opendesk, changedesk, cleardesk, setdeskpeoples, deskunion, divide, call).
// deskstate and opendesk work on the table list of the program-wide catalogue, which the gateway
// creates before it serves requests.
namespace orvanta::waiterhub::protocol {
class CommandTable;
}

namespace orvanta::waiterhub::commands {

void RegisterTableCommands(protocol::CommandTable& table);

}  // namespace orvanta::waiterhub::commands
