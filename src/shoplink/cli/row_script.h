#pragma once
// Runs the administration windows' presenters from the command line: a screen that answers every
// question with OK and keeps the messages, and the two things a script does with a row editor
// (type a new row and save it; delete the row of a key). A message means the window refused: the
// command prints it on the error stream and fails.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "shoplink/store/sqlite_database.h"
#include "shoplink/ui/row_editor.h"
#include "shoplink/ui/table_window_presenter.h"

namespace orvanta::shoplink::cli {

// The exit status of a command line the command does not take.
inline constexpr int kBadUsage = 2;

struct ScriptScreen : ui::TableWindowView {
  void RowsChanged() override {}
  void EditCell(std::size_t, int) override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string&) override { return true; }
  void TreeChanged() override {}
  void ShowRowWindow(ui::RowTable&) override {}

  std::vector<std::string> messages;
};

// The store's database for the windows' commands; a missing file is an error ("init" creates it).
store::Database OpenMenuDatabase(const std::filesystem::path& folder);

// "新增" on the editor, the cells typed in (column, text), then "保存". Returns the exit status:
// 0 stored, 1 refused (the window's messages on `err`).
int AddRow(ui::RowEditor& editor, ScriptScreen& screen,
           const std::vector<std::pair<int, std::string>>& cells, std::ostream& err);
// "删除" on the row whose key is `key` (a `what`: "category", "table", …). 1 when there is none
// or the window refused.
int RemoveRow(ui::RowEditor& editor, ScriptScreen& screen, const std::string& what,
              const std::string& key, std::ostream& err);

// The value after option `name` in args[from…] (nullptr when absent), and whether every argument
// from `from` on is one of the options in `known` followed by its value.
const std::string* OptionValue(const std::vector<std::string>& args, std::size_t from,
                               const std::string& name);
bool OnlyOptions(const std::vector<std::string>& args, std::size_t from,
                 const std::vector<std::string>& known);

}  // namespace orvanta::shoplink::cli
