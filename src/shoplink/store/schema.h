#pragma once
// The store's schema: the script that creates every table, how it is run, and how an older
// database gets the columns added to the script since it was made.
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::store {

// The fourteen tables of the store, then the indexes its lookups use. Every statement is preceded
// by a "-- Table:" or "-- Index:" comment line and ends with ";".
std::string_view SchemaScript();

// A statement of a script that failed, and SQLite's reason.
struct ScriptFailure {
  std::string statement;
  std::string error;
};

// Runs the script statement by statement: each piece up to and including the next ";" is
// executed, and a failing one (above all "table ... already exists" on every start after the
// first) does not stop the rest. Text after the last ";" is not run. Returns the failures.
std::vector<ScriptFailure> RunSchemaScript(Database& db, std::string_view script);

// Adds to existing tables the columns that the script declares and the file lacks (a database
// made by an older script). A column is added with its declared type and, when it is a plain
// constant, its default. Returns "TABLE.COLUMN" for each column added.
std::vector<std::string> AddMissingColumns(Database& db, std::string_view script);

// Whether the database has a table of that name, ignoring case.
bool TableExists(Database& db, std::string_view name);

// The names of the tables the script creates, in its order.
std::vector<std::string> ScriptTables(std::string_view script);

}  // namespace orvanta::shoplink::store
