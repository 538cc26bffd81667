#pragma once
// Attaches the handlers of every command file to the request handler's command table.
namespace orvanta::waiterhub::protocol {
class CommandTable;
}

namespace orvanta::waiterhub::service {

void RegisterAllCommands(protocol::CommandTable& table);

}  // namespace orvanta::waiterhub::service
