/*
 * Binds the device protocol's catalogue, file, menu, query page and reservation command names to
 * their handlers, taken from the included headers.
 */
#include "waiterhub/commands/catalogue_commands.h"

#include "waiterhub/commands/catalogue_query.h"
#include "waiterhub/commands/file_commands.h"
#include "waiterhub/commands/menu_commands.h"
#include "waiterhub/commands/query_pages.h"
#include "waiterhub/commands/reservation_commands.h"
#include "waiterhub/commands/tree_data.h"
#include "waiterhub/protocol/command_table.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandTable;

// Each key is the name the device sends, for example yudquery, which runs findYud.
void RegisterCatalogueCommands(CommandTable& table) {
  table.Register("query", pda_getdbrecord);
  table.Register("treedata", GetATreeData);
  table.Register("setcaipu", SetCaipu);
  table.Register("getfile", GetFile);
  table.Register("getupdatelist", GetUpdateList);
  table.Register("htmcx", htmcx);
  table.Register("yudquery", findYud);
  table.Register("yudinfo", YudDetail);
  table.Register("yudopen", YudOpen);
  table.Register("addyud", AddYud);
}

}  // namespace orvanta::waiterhub::commands
