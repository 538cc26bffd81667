#pragma once
// Evaluates expressions over one row of one table: columns, literals, parameters, @@variables,
// GETDATE(), CONVERT and CAST, comparisons, LIKE, IN, IS NULL, AND, OR and NOT with the
// server's three-valued logic (a comparison with NULL is neither true nor false).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sql_syntax.h"
#include "sql_value.h"

namespace dbserver_sim {

struct Table;

// What the connection knows: its database, its last identity, its parameters.
struct EvalContext {
  std::map<std::string, Value> parameters;  // "@P1" upper case
  std::map<std::string, Value> variables;   // "@@SPID", "@@VERSION", ... upper case
  DateTime now;
};

// The expression's type over `table` (nullptr: no FROM). Throws SqlError 207 for an unknown
// column, 137 for an unknown parameter, 102 for a condition used as a value.
SqlType TypeOf(const Expr& e, const Table* table, const EvalContext& context);
// Checks a condition's columns and parameters the same way.
void CheckCondition(const Expr& e, const Table* table, const EvalContext& context);

Value Evaluate(const Expr& e, const Table* table, const std::vector<Value>* row,
               const EvalContext& context);
// true, false or unknown (nullopt).
std::optional<bool> Test(const Expr& e, const Table* table, const std::vector<Value>* row,
                         const EvalContext& context);

// The upper-case form parameters and variables are looked up by.
std::string ParameterKey(std::string_view name);

}  // namespace dbserver_sim
