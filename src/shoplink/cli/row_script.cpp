/*
 * Lets command-line commands drive the windows' row editors, with a ScriptScreen standing in for
 * the window. Each helper notes how many messages the screen held before it acts, and Report turns
 * any message added after that into error lines and exit status 1. OpenMenuDatabase only checks
 * that the file exists before opening it.
 */
#include "shoplink/cli/row_script.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::cli {

namespace {

// Only the messages from index `from` on belong to the current command; with none added, the
// result is 0.
int Report(ScriptScreen& screen, std::size_t from, std::ostream& err) {
  if (screen.messages.size() <= from) return 0;
  for (std::size_t i = from; i < screen.messages.size(); ++i) err << screen.messages[i] << "\n";
  return 1;
}

}  // namespace

store::Database OpenMenuDatabase(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / store::kDatabaseFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    throw std::runtime_error("no database " + file.string() +
                             " (\"shoplink-admin init\" creates it)");
  }
  return store::Database(file);
}

int AddRow(ui::RowEditor& editor, ScriptScreen& screen,
           const std::vector<std::pair<int, std::string>>& cells, std::ostream& err) {
  const std::size_t before = screen.messages.size();
  editor.Add();
  // After Add the current row is the new one, so every cell goes into it.
  const std::size_t row = editor.CurrentRow();
  for (const auto& [column, text] : cells) editor.CellChanged(row, column, text);
  editor.Save();
  return Report(screen, before, err);
}

int RemoveRow(ui::RowEditor& editor, ScriptScreen& screen, const std::string& what,
              const std::string& key, std::ostream& err) {
  const auto row = editor.FindRow(key);
  if (!row) {
    err << "shoplink-admin: no " << what << " " << key << "\n";
    return 1;
  }
  const std::size_t before = screen.messages.size();
  editor.MoveTo(*row);
  editor.DeleteCurrent();
  return Report(screen, before, err);
}

const std::string* OptionValue(const std::vector<std::string>& args, std::size_t from,
                               const std::string& name) {
  // Steps by pairs, so a value that equals an option name is never taken for one; a name in last
  // place, with no value, is not found.
  for (std::size_t i = from; i + 1 < args.size(); i += 2) {
    if (args[i] == name) return &args[i + 1];
  }
  return nullptr;
}

bool OnlyOptions(const std::vector<std::string>& args, std::size_t from,
                 const std::vector<std::string>& known) {
  // min keeps a `from` past the end from wrapping around; an odd count means an option lacks its
  // value, e.g. a trailing "--seats".
  if ((args.size() - std::min(from, args.size())) % 2 != 0) return false;
  for (std::size_t i = from; i < args.size(); i += 2) {
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) return false;
  }
  return true;
}

}  // namespace orvanta::shoplink::cli
