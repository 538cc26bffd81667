#pragma once
// The catalogue, file, menu, query page and reservation commands of the device protocol. The
// gateway calls RegisterCatalogueCommands once at start-up, on the command table of its request
// handler.
//
// Handlers: catalogue_query.h (query), tree_data.h (treedata), file_commands.h (getfile,
// getupdatelist), menu_commands.h (setcaipu), query_pages.h (htmcx), reservation_commands.h
// (yudquery, yudinfo, yudopen, addyud).
namespace orvanta::waiterhub::protocol {
class CommandTable;
}

namespace orvanta::waiterhub::commands {

void RegisterCatalogueCommands(protocol::CommandTable& table);

}  // namespace orvanta::waiterhub::commands
