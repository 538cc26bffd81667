#pragma once
// A small recursive-descent parser for the statement forms of sql_syntax.h, not general SQL:
// whatever falls outside them is refused with "Incorrect syntax near ..." (102), as the server
// refuses a statement it cannot read, before anything of the batch runs.
#include <string_view>
#include <vector>

#include "sql_syntax.h"

namespace dbserver_sim {

// The batch's statements in order (separated by ';' or simply following each other). Throws
// SqlError.
std::vector<Statement> ParseBatch(std::string_view sql);

}  // namespace dbserver_sim
