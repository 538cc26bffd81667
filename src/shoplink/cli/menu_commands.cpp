/*
 * Drives the category and taste windows' row editors against a ScriptScreen, so the command line
 * adds and removes rows through those editors. Categories and tastes are listed straight from the
 * database. RunMenuCommand returns nullopt for commands it does not own and answers quickcode
 * without opening the database. For every other command it opens the menu database and then
 * dispatches.
 */
#include "shoplink/cli/menu_commands.h"

#include <ostream>

#include "shoplink/cli/row_script.h"
#include "shoplink/menu/categories.h"
#include "shoplink/menu/tastes.h"
#include "shoplink/ui/category_rows.h"
#include "shoplink/ui/taste_rows.h"
#include "text/codec.h"
#include "text/quick_code.h"

namespace orvanta::shoplink::cli {

namespace {

int CategoryCommand(const std::vector<std::string>& args, store::Database& db, std::ostream& err) {
  ScriptScreen screen;
  // category add ID NAME accepts only --parent after the fourth word. Without --parent the editor
  // works on the level whose parent is empty, the top level.
  if (args.size() >= 4 && args[1] == "add" && OnlyOptions(args, 4, {"--parent"})) {
    const std::string* parent = OptionValue(args, 4, "--parent");
    ui::CategoryRows categories(db, parent ? *parent : std::string());
    ui::RowEditor editor(categories, screen);
    editor.Open();
    // Column 1 of the new row gets the ID and column 2 gets the NAME.
    return AddRow(editor, screen, {{1, args[2]}, {2, args[3]}}, err);
  }
  if (args.size() == 3 && args[1] == "remove") {
    // The window of the category's own level asks and checks.
    std::string parent;
    // Looks up the category's parent so the editor opens on its level. An unknown id leaves the
    // parent empty, so the top level is opened.
    for (const menu::Category& c : menu::AllCategories(db)) {
      if (c.id == args[2]) parent = c.parentId;
    }
    ui::CategoryRows categories(db, parent);
    ui::RowEditor editor(categories, screen);
    editor.Open();
    return RemoveRow(editor, screen, "category", args[2], err);
  }
  return kBadUsage;
}

int TasteCommand(const std::vector<std::string>& args, store::Database& db, std::ostream& out,
                 std::ostream& err) {
  ScriptScreen screen;
  ui::TasteRows tastes(db);
  ui::RowEditor editor(tastes, screen);
  if (args.size() == 3 && args[1] == "add") {
    editor.Open();
    // Only column 2, the name, is filled in. On success, column 1 of the next-to-last row is
    // printed; the usage text calls this the new taste's identifier.
    const int code = AddRow(editor, screen, {{2, args[2]}}, err);
    if (code == 0) out << editor.Rows()[editor.Rows().size() - 2][1] << "\n";
    return code;
  }
  if (args.size() == 3 && args[1] == "remove") {
    editor.Open();
    return RemoveRow(editor, screen, "taste", args[2], err);
  }
  return kBadUsage;
}

void ListCategories(store::Database& db, std::ostream& out) {
  for (const menu::Category& c : menu::AllCategories(db)) {
    // Second-level categories are indented two spaces and end with their parent id in parentheses.
    out << (c.parentId.empty() ? "" : "  ") << c.id << "\t" << c.name;
    if (!c.parentId.empty()) out << "\t(" << c.parentId << ")";
    out << "\n";
  }
}

void ListTastes(store::Database& db, std::ostream& out) {
  for (const menu::Taste& t : menu::AllTastes(db)) {
    out << t.id << "\t" << t.name << "\t" << t.quickCode << "\t" << t.kind << "\n";
  }
}

}  // namespace

std::optional<int> RunMenuCommand(const std::vector<std::string>& args, const AdminContext& context,
                                  std::ostream& out, std::ostream& err) {
  // nullopt means the command is not one of these, so another command group may take it.
  if (args.empty()) return std::nullopt;
  const std::string& command = args[0];
  if (!IsMenuCommand(command)) return std::nullopt;
  if (command == "quickcode") {
    if (args.size() != 2) return kBadUsage;
    // The name is converted from UTF-8 to GBK before QuickCode sees it. No database is opened for
    // this command.
    out << text::QuickCode(text::Utf8ToGbk(args[1])) << "\n";
    return 0;
  }
  store::Database db = OpenMenuDatabase(context.folder);
  if (command == "category") return CategoryCommand(args, db, err);
  if (command == "taste") return TasteCommand(args, db, out, err);
  // The two listings take no further words. The else branch is "tastes", the only name left.
  if (args.size() != 1) return kBadUsage;
  if (command == "categories") {
    ListCategories(db, out);
  } else {
    ListTastes(db, out);
  }
  return 0;
}

bool IsMenuCommand(const std::string& command) {
  return command == "quickcode" || command == "category" || command == "taste" ||
         command == "categories" || command == "tastes";
}

std::string MenuUsage() {
  return "  quickcode TEXT            print the quick code (速查码) of a name\n"
         "  category add ID NAME [--parent ID]\n"
         "                            add a category (a second-level one under --parent)\n"
         "  category remove ID        remove a category that no dish or category uses\n"
         "  categories                list the categories, each with its children\n"
         "  taste add NAME            add a taste; prints its identifier\n"
         "  taste remove ID           remove a taste\n"
         "  tastes                    list the tastes: id, name, quick code, kind\n";
}

}  // namespace orvanta::shoplink::cli
