#include "shoplink/store/schema.h"

#include <sqlite3.h>

#include <cctype>

#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::shoplink::store {

std::vector<ScriptFailure> RunSchemaScript(Database& db, std::string_view script) {
  std::vector<ScriptFailure> failures;
  for (std::size_t end = script.find(';'); end != std::string_view::npos; end = script.find(';')) {
    // Each piece carries the comment lines before its statement with it; sqlite3_exec ignores
    // them.
    const std::string statement(script.substr(0, end + 1));
    script.remove_prefix(end + 1);
    char* message = nullptr;
    if (sqlite3_exec(db.Handle(), statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      failures.push_back(
          {std::string(text::Trim(statement)), message ? message : sqlite3_errmsg(db.Handle())});
    }
    sqlite3_free(message);
  }
  return failures;
}

bool TableExists(Database& db, std::string_view name) {
  Query query =
      db.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(@NAME)");
  query.Bind("@NAME", name);
  return query.Step();
}

std::vector<std::string> ScriptTables(std::string_view script) {
  constexpr std::string_view kMark = "-- Table:";
  std::vector<std::string> tables;
  text::ForEachLine(script, [&](std::string_view line) {
    // A line "-- Table: CAIP" gives "CAIP"; only lines starting with the mark at their first byte
    // count.
    if (line.starts_with(kMark)) tables.emplace_back(text::Trim(line.substr(kMark.size())));
  });
  return tables;
}

namespace {

struct Column {
  std::string name;
  std::string type;
  std::string defaultValue;
  bool hasDefault = false;
};

std::vector<Column> ColumnsOf(Database& db, std::string_view table) {
  Query query = db.Prepare("SELECT name, type, dflt_value FROM pragma_table_info(@TABLE)");
  query.Bind("@TABLE", table);
  std::vector<Column> columns;
  while (query.Step()) {
    // dflt_value is NULL for a column without a default, so hasDefault tells that case apart from
    // an empty default text.
    columns.push_back({query.Text(0), query.Text(1), query.Text(2), !query.IsNull(2)});
  }
  return columns;
}

// ALTER TABLE ... ADD COLUMN takes only constant defaults: a number, a quoted text, NULL, TRUE
// or FALSE.
bool IsConstant(std::string_view value) {
  if (value.empty()) return false;
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') return true;
  if (text::EqualsNoCase(value, "NULL") || text::EqualsNoCase(value, "TRUE") ||
      text::EqualsNoCase(value, "FALSE")) {
    return true;
  }
  // After an optional sign, only digits and dots may follow, with at least one digit: "-1.5"
  // passes, while "+" and "1e5" do not.
  std::size_t i = (value.front() == '-' || value.front() == '+') ? 1 : 0;
  bool digits = false;
  for (; i < value.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(value[i]))) {
      digits = true;
    } else if (value[i] != '.') {
      return false;
    }
  }
  return digits;
}

std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

}  // namespace

std::vector<std::string> AddMissingColumns(Database& db, std::string_view script) {
  // What the script makes, read back from a private database, so that the script stays the one
  // description of the schema.
  Database wanted(":memory:");
  // The script's failures are ignored here; whatever it could create is compared.
  RunSchemaScript(wanted, script);
  std::vector<std::string> added;
  for (const std::string& table : ScriptTables(script)) {
    if (!TableExists(db, table)) continue;
    const std::vector<Column> have = ColumnsOf(db, table);
    for (const Column& column : ColumnsOf(wanted, table)) {
      bool present = false;
      for (const Column& existing : have) present |= text::EqualsNoCase(existing.name, column.name);
      if (present) continue;
      std::string alter = "ALTER TABLE " + Quoted(table) + " ADD COLUMN " + Quoted(column.name);
      if (!column.type.empty()) alter += " " + column.type;
      // A default that is not a plain constant, such as CURRENT_TIMESTAMP, is left off, and the
      // column is added without one.
      if (column.hasDefault && IsConstant(column.defaultValue)) {
        alter += " DEFAULT " + column.defaultValue;
      }
      // A failing ALTER throws DatabaseError and ends the loop; columns added before it stay, as
      // no transaction surrounds them.
      db.Execute(alter);
      added.push_back(table + "." + column.name);
    }
  }
  return added;
}

}  // namespace orvanta::shoplink::store
