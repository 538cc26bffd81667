#pragma once
// Attaches the handlers of every command file to the request handler's command table.
namespace orvanta::waiterhub {

class CommandTable;

void RegisterAllCommands(CommandTable& table);

}  // namespace orvanta::waiterhub
