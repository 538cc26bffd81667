/*
 * Turns each in-memory Database into one JSON document and back, and keeps the DatabaseStore's
 * list of databases. The constructor first loads every plainly named .json file of the data
 * folder, then adds the system databases and the requested names that were not found, saving each
 * new one, and finally numbers them all with the system databases first. Save and Content share
 * DatabaseJson, so the file on disk and the backup content have the same shape. Load reverses it,
 * converting each stored cell back to its column's declared type.
 */
#include "database_store.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "text/gbk_width.h"

namespace dbserver_sim {
namespace {

using nlohmann::json;

// Size limit handed to ReadFile when a database file is loaded: 64 << 20 bytes, that is 64 MiB.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// NULL becomes JSON null, and integers and strings keep their JSON kind. Any other alternative is
// written as its text, which JsonValue converts back by the column's type.
json ValueJson(const Value& v) {
  if (IsNull(v)) return nullptr;
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return ValueText(v);
}

// Inverse of ValueJson: the cell is wrapped as an int64 or a string and passed through ConvertTo
// with the column's declared type. A JSON value that is neither null, an integer nor a string
// makes get<std::string> throw, and Load reports that with the file name.
Value JsonValue(const json& j, const SqlType& type) {
  if (j.is_null()) return Value();
  if (j.is_number_integer()) return ConvertTo(Value(j.get<std::int64_t>()), type, false);
  return ConvertTo(Value(j.get<std::string>()), type, false);
}

// Shape: {name, created, tables:[{name, created, nextIdentity, columns:[...], rows:[[cell, ...],
// ...]}]}. The database id and the table objectId are not written; the constructor and Load assign
// fresh ones.
json DatabaseJson(const Database& db) {
  json tables = json::array();
  for (const Table& t : db.tables) {
    json columns = json::array();
    for (const ColumnDefinition& c : t.columns) {
      columns.push_back({{"name", c.name},
                         {"type", TypeName(c.type)},
                         {"identity", c.identity},
                         {"primaryKey", c.primaryKey},
                         {"nullable", c.nullable}});
    }
    json rows = json::array();
    for (const auto& row : t.rows) {
      json r = json::array();
      for (const Value& v : row) r.push_back(ValueJson(v));
      rows.push_back(std::move(r));
    }
    tables.push_back({{"name", t.name},
                      {"created", ValueText(t.created)},
                      {"nextIdentity", t.nextIdentity},
                      {"columns", std::move(columns)},
                      {"rows", std::move(rows)}});
  }
  return {{"name", db.name}, {"created", ValueText(db.created)}, {"tables", std::move(tables)}};
}

// Parses a stored type such as "nvarchar(50)": the digits after '(' give length 50 and "nvarchar"
// goes to TypeFromName. Without '(', substr(0, npos) is the whole text and the length is 0.
// std::stoi throws on a non-number, and Load reports that with the file name.
SqlType TypeOfText(const std::string& text) {
  const std::size_t open = text.find('(');
  const int length = open == std::string::npos ? 0 : std::stoi(text.substr(open + 1));
  const std::optional<SqlType> type = TypeFromName(text.substr(0, open), length);
  if (!type) throw std::runtime_error("unknown column type " + text);
  return *type;
}

// A missing, non-string or unparsable date gives the fallback. Load uses this so a table inherits
// its database's date, and a database without a date gets the current time.
DateTime DateOr(const json& j, const char* key, DateTime fallback) {
  if (!j.contains(key) || !j[key].is_string()) return fallback;
  return ParseDateTime(j[key].get<std::string>()).value_or(fallback);
}

}  // namespace

// Linear search, case-insensitive; when two names differ only by case, the first one wins.
std::optional<std::size_t> Table::ColumnIndex(std::string_view column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (orvanta::text::EqualsNoCase(columns[i].name, column)) return i;
  }
  return std::nullopt;
}

// Same rule as ColumnIndex: case-insensitive, and the first match wins.
Table* Database::FindTable(std::string_view table) {
  for (Table& t : tables) {
    if (orvanta::text::EqualsNoCase(t.name, table)) return &t;
  }
  return nullptr;
}

// Only ASCII letters, digits and '_' pass, so the name holds no dot or path separator and
// "<name>.json" stays directly inside the data folder. The empty name fails, and so does any name
// of 129 or more characters.
bool IsPlainDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

DatabaseStore::DatabaseStore(const std::vector<std::string>& names,
                             std::optional<std::filesystem::path> dataFolder,
                             orvanta::platform::Clock clock)
    : dataFolder_(std::move(dataFolder)), clock_(std::move(clock)) {
  if (dataFolder_) {
    std::error_code ec;
    // The error code is ignored here; the is_directory check below decides whether the folder is
    // usable.
    std::filesystem::create_directories(*dataFolder_, ec);
    if (!std::filesystem::is_directory(*dataFolder_, ec)) {
      throw std::runtime_error("no data folder " + dataFolder_->string());
    }
    // Names such as "a.b.json" are skipped because the stem "a.b" fails IsPlainDatabaseName. Load
    // throws on the first bad file, so one broken file stops the whole constructor.
    for (const auto& entry : std::filesystem::directory_iterator(*dataFolder_)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json" &&
          IsPlainDatabaseName(entry.path().stem().string())) {
        Load(entry.path());
      }
    }
  }
  // Find matches case-insensitively, so a loaded file such as "Master.json" counts as master and
  // is not replaced. A name given twice is created only once.
  std::vector<std::string> wanted(std::begin(kSystemDatabases), std::end(kSystemDatabases));
  wanted.insert(wanted.end(), names.begin(), names.end());
  for (const std::string& name : wanted) {
    if (Find(name)) continue;
    Database db;
    db.name = name;
    db.created = Now();
    databases_.push_back(std::move(db));
    // Each database created here is written at once; Save skips tempdb and runs without a data
    // folder.
    Save(databases_.back());
  }
  // System databases first, then the others in the order they came; ids as the server numbers them.
  std::stable_partition(databases_.begin(), databases_.end(), [](const Database& d) {
    // Case-insensitive test, so a system database loaded under another capitalization still sorts
    // first.
    for (const char* s : kSystemDatabases) {
      if (orvanta::text::EqualsNoCase(d.name, s)) return true;
    }
    return false;
  });
  // Without a data folder this numbers master 1, tempdb 2, model 3, msdb 4 and the named databases
  // from 5. System databases loaded from files come ahead of the ones created here.
  int id = 1;
  for (Database& db : databases_) db.id = id++;
}

// The pointer refers into databases_ and is invalidated when the vector grows.
Database* DatabaseStore::Find(std::string_view name) {
  for (Database& db : databases_) {
    if (orvanta::text::EqualsNoCase(db.name, name)) return &db;
  }
  return nullptr;
}

void DatabaseStore::Save(const Database& database) const {
  // tempdb is never written, so its changes last only while the process runs.
  if (!dataFolder_ || orvanta::text::EqualsNoCase(database.name, "tempdb")) return;
  // dump(1, ' ') indents by one space. The replace handler writes invalid UTF-8 in strings as
  // U+FFFD instead of throwing.
  orvanta::platform::WriteFileAtomically(
      *dataFolder_ / (database.name + ".json"),
      DatabaseJson(database).dump(1, ' ', false, json::error_handler_t::replace) + "\n");
}

// Same text as Save writes, produced even for tempdb and without a data folder.
std::string DatabaseStore::Content(const Database& database) const {
  return DatabaseJson(database).dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

void DatabaseStore::Load(const std::filesystem::path& file) {
  const std::optional<std::string> text = orvanta::platform::ReadFile(file, kMaxFileBytes);
  // This throw is outside the try block, so its message carries no further reason.
  if (!text) throw std::runtime_error("cannot read " + file.string());
  try {
    // Parse errors, at() on a missing key and wrong JSON types all throw std::exception
    // subclasses. The catch below rethrows them with the file name.
    const json j = json::parse(*text);
    Database db;
    // The database name comes from the file stem, not from the JSON "name" field, so renaming the
    // file renames the database.
    db.name = file.stem().string();
    db.created = DateOr(j, "created", Now());
    for (const json& t : j.value("tables", json::array())) {
      Table table;
      table.name = t.at("name").get<std::string>();
      // Object ids are handed out in load order from the store's counter, which starts at 1000.
      table.objectId = NextObjectId();
      table.created = DateOr(t, "created", db.created);
      table.nextIdentity = t.value("nextIdentity", std::int64_t{1});
      for (const json& c : t.at("columns")) {
        ColumnDefinition column;
        column.name = c.at("name").get<std::string>();
        column.type = TypeOfText(c.at("type").get<std::string>());
        column.identity = c.value("identity", false);
        column.primaryKey = c.value("primaryKey", false);
        // Defaults when a key is absent: nullable true, identity and primaryKey false, and
        // nextIdentity 1.
        column.nullable = c.value("nullable", true);
        table.columns.push_back(std::move(column));
      }
      for (const json& r : t.at("rows")) {
        // Each row must be an array with one cell per column; a table of 3 columns needs rows like
        // [a, b, c].
        if (!r.is_array() || r.size() != table.columns.size()) {
          throw std::runtime_error("a row of " + table.name + " does not match its columns");
        }
        std::vector<Value> row;
        for (std::size_t i = 0; i < r.size(); ++i)
          row.push_back(JsonValue(r[i], table.columns[i].type));
        table.rows.push_back(std::move(row));
      }
      db.tables.push_back(std::move(table));
    }
    // The database is appended only after every table has parsed, so a failing file adds nothing.
    databases_.push_back(std::move(db));
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot read " + file.string() + ": " + e.what());
  }
}

}  // namespace dbserver_sim
