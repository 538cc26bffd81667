#pragma once
// The server's catalogue as clients query it: sysobjects (the user tables of one database, xtype
// 'U') and sysdatabases (every database), built as ordinary tables when a statement reads them.
#include <optional>
#include <string_view>

#include "database_store.h"

namespace dbserver_sim {

// The system table `name` of `database` ("sysobjects", "sysdatabases"), or nullopt when the
// name is no system table.
std::optional<Table> SystemTable(std::string_view name, const Database& database,
                                 const DatabaseStore& store);

}  // namespace dbserver_sim
