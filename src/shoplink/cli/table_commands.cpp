/*
 * Maps shoplink-admin's area, tabletype, table and tables arguments onto the presenters the
 * windows use. Each command builds a ScriptScreen and an editor and opens it so its rows are
 * loaded. It then types or deletes a row through AddRow or RemoveRow, so the windows' own checks
 * decide what is refused. RunTableCommand opens the database once per command and passes it down,
 * and the listing reads the tables directly. Any other shape of arguments returns kBadUsage.
 */
#include "shoplink/cli/table_commands.h"

#include <ostream>

#include "shoplink/cli/row_script.h"
#include "shoplink/menu/tables.h"
#include "shoplink/ui/area_rows.h"
#include "shoplink/ui/table_window_presenter.h"

namespace orvanta::shoplink::cli {

namespace {

int CodeNameCommand(ui::RowTable& table, const std::vector<std::string>& args, std::ostream& err) {
  // Called only for area and tabletype, so anything other than "area" is the table type window.
  const std::string what = args[0] == "area" ? "area" : "table type";
  ScriptScreen screen;
  ui::RowEditor editor(table, screen);
  editor.Open();
  // Columns 1 and 2 take the ID and NAME, e.g. "area add 3 Terrace" types 3 and Terrace.
  if (args.size() == 4 && args[1] == "add") {
    return AddRow(editor, screen, {{1, args[2]}, {2, args[3]}}, err);
  }
  if (args.size() == 3 && args[1] == "remove") return RemoveRow(editor, screen, what, args[2], err);
  return kBadUsage;
}

// The name the table window's list shows for an identifier; nullopt when the map lacks it.
std::optional<std::string> NameIn(const ui::NameMap& map, const std::string& id) {
  for (const auto& [key, name] : map) {
    if (key == id) return name;
  }
  return std::nullopt;
}

int TableCommand(const std::vector<std::string>& args, store::Database& db, std::ostream& err) {
  ScriptScreen screen;
  ui::TableWindowPresenter window(screen, db);
  window.Open();
  ui::RowEditor& grid = window.Grid();
  // The options start after ID and NAME, at index 4. For example, "table add 7 Window --seats 4"
  // has six arguments and passes, while a trailing "--seats" with no number, or an unknown option,
  // falls through to kBadUsage.
  if (args.size() >= 4 && args[1] == "add" &&
      OnlyOptions(args, 4, {"--type", "--area", "--seats"})) {
    std::vector<std::pair<int, std::string>> cells = {{ui::TableRows::kNumber, args[2]},
                                                      {ui::TableRows::kName, args[3]}};
    if (const std::string* type = OptionValue(args, 4, "--type")) {
      // The type and area cells take the name the window lists, not the identifier. The option's
      // identifier is therefore looked up first, and an unknown one fails before anything is
      // typed.
      const auto name = NameIn(window.Tables().Types(), *type);
      if (!name) {
        err << "shoplink-admin: no table type " << *type << "\n";
        return 1;
      }
      cells.emplace_back(ui::TableRows::kType, *name);
    }
    if (const std::string* area = OptionValue(args, 4, "--area")) {
      const auto name = NameIn(window.Tables().Areas(), *area);
      if (!name) {
        err << "shoplink-admin: no area " << *area << "\n";
        return 1;
      }
      cells.emplace_back(ui::TableRows::kArea, *name);
    }
    if (const std::string* seats = OptionValue(args, 4, "--seats")) {
      // Seats go in as typed; the window's save decides whether the text is accepted.
      cells.emplace_back(ui::TableRows::kSeats, *seats);
    }
    return AddRow(grid, screen, cells, err);
  }
  if (args.size() == 3 && args[1] == "remove")
    return RemoveRow(grid, screen, "table", args[2], err);
  return kBadUsage;
}

void ListTables(store::Database& db, std::ostream& out) {
  for (const menu::DiningTable& t : menu::AllTables(db)) {
    // A table without seats prints an empty last column.
    out << t.id << "\t" << t.name << "\t" << t.typeId << "\t" << t.areaId << "\t"
        << (t.seats ? std::to_string(*t.seats) : std::string()) << "\n";
  }
}

}  // namespace

std::optional<int> RunTableCommand(const std::vector<std::string>& args,
                                   const AdminContext& context, std::ostream& out,
                                   std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const std::string& command = args[0];
  if (!IsTableCommand(command)) return std::nullopt;
  // Opening throws when the database file is missing, and the exception leaves this function.
  store::Database db = OpenMenuDatabase(context.folder);
  if (command == "area") {
    ui::AreaRows areas(db);
    return CodeNameCommand(areas, args, err);
  }
  if (command == "tabletype") {
    ui::TableTypeRows types(db);
    return CodeNameCommand(types, args, err);
  }
  if (command == "table") return TableCommand(args, db, err);
  // Only "tables" is left by this point, and it takes no arguments.
  if (args.size() != 1) return kBadUsage;
  ListTables(db, out);
  return 0;
}

bool IsTableCommand(const std::string& command) {
  return command == "area" || command == "tabletype" || command == "table" || command == "tables";
}

std::string TableUsage() {
  return "  area add ID NAME          add an area\n"
         "  area remove ID            remove an area that no table stands in\n"
         "  tabletype add ID NAME     add a table type\n"
         "  tabletype remove ID       remove a table type that no table has\n"
         "  table add ID NAME [--type ID] [--area ID] [--seats N]\n"
         "                            add a dining table\n"
         "  table remove ID           remove a dining table\n"
         "  tables                    list the tables: number, name, type, area, seats\n";
}

}  // namespace orvanta::shoplink::cli
