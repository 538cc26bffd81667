#pragma once
// The row editor shared by the category, taste, area and table type windows and the table window:
// a grid whose column 0 holds the stored key of each row ("+" for a row typed in but not stored
// yet), the other columns the table's values. A changed row is saved when the cursor leaves it or
// on "保存(&S)", each save in one transaction; "新增(&N)" waits for an empty row; deletes ask
// first and run the window's dependency check. What differs from window to window (queries,
// texts, checks) is its RowTable.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::shoplink::store {
class Database;
}

namespace orvanta::shoplink::ui {

// One grid row: column 0 the stored key, "+" or empty, then the window's columns (UTF-8).
using Row = std::vector<std::string>;

inline constexpr char kNewRowMark[] = "+";
inline constexpr char kBlankRowRefused[] = "空数据不能保存！";
inline constexpr char kQuestionTitle[] = "问题";

// What one window stores and says. Every statement goes through the window's Database.
class RowTable {
 public:
  explicit RowTable(store::Database& db) : db_(db) {}
  virtual ~RowTable() = default;
  virtual std::string Caption() const = 0;
  // One header per grid column, column 0 included.
  virtual std::vector<std::string> Headers() const = 0;
  // Columns the grid keeps but does not show.
  virtual std::vector<int> HiddenColumns() const { return {}; }
  // The closed drop-down list of a column; empty: the column is typed into.
  virtual std::vector<std::string> Choices(int /*column*/) const { return {}; }
  // Whether a row whose columns 1 and 2 are both blank is refused with "空数据不能保存！".
  virtual bool RefusesBlankRows() const = 0;

  // The stored rows, column 0 the key, each as wide as Headers().
  virtual std::vector<Row> Load() = 0;
  // What is wrong with the row as typed (a character GBK cannot hold, a code too long for the
  // catalogue files, a number that is none); nullopt: it may be saved.
  virtual std::optional<std::string> Check(const Row& row) const = 0;
  // Stores a new row; may fill in columns the store assigns (the taste's identifier in column 1).
  virtual void Insert(Row& row) = 0;
  // Rewrites the stored row whose key is row[0]; column 1 may hold a new key. May fill in
  // columns as Insert does.
  virtual void Update(Row& row) = 0;
  // Whether "删除(&D)" acts on this row at all.
  virtual bool Deletable(const Row& /*row*/) const { return true; }
  virtual std::string DeleteQuestion(const Row& row) const = 0;
  // Why the stored row may not be deleted; nullopt: nothing depends on it.
  virtual std::optional<std::string> DeleteRefusal(const std::string& key) = 0;
  virtual void Delete(const std::string& key) = 0;
  // After a stored row was deleted (the table window hands it to the online sync).
  virtual void Deleted(const std::string& /*key*/) {}

  // The store the rows live in (the row editor runs each save in one of its transactions).
  store::Database& Db() { return db_; }

 protected:
  store::Database& db_;
};

class RowEditorView {
 public:
  virtual ~RowEditorView() = default;
  // The grid is to show Rows() again.
  virtual void RowsChanged() = 0;
  // Editing starts in this cell.
  virtual void EditCell(std::size_t row, int column) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // Title "问题", OK and Cancel: true for OK.
  virtual bool Confirm(const std::string& question) = 0;
};

class RowEditor {
 public:
  RowEditor(RowTable& table, RowEditorView& view);

  RowTable& Table() { return table_; }
  const std::vector<Row>& Rows() const { return rows_; }
  std::size_t CurrentRow() const { return current_; }
  bool Modified() const { return modified_; }
  int Columns() const { return static_cast<int>(table_.Headers().size()); }

  // Runs the window's query: one grid row per stored row and one empty row at the end. A
  // database error is shown and leaves the empty grid.
  void Open();
  // A cell was changed: column 0 becomes "+" when empty, the row counts as modified.
  void CellChanged(std::size_t row, int column, std::string text);
  // The cursor moved to another row: the row left behind is saved when it was modified.
  void MoveTo(std::size_t row);
  // "保存(&S)": saves the current row when it was modified. True when nothing is left unsaved.
  bool Save();
  // "新增(&N)": when an empty row already waits at the end the cursor goes there; otherwise one
  // row is added. Editing starts in column 1.
  void Add();
  // "修改(&M)": editing starts in column 1 of the current row when it holds a value there.
  void Modify();
  // "删除(&D)" on the current row.
  void DeleteCurrent();
  // The window closes: a modified row is saved first.
  void Close();

  // The row whose key (column 0) is `key`.
  std::optional<std::size_t> FindRow(const std::string& key) const;

 private:
  bool SaveRow(std::size_t row);
  void EnsureEmptyLastRow();
  Row EmptyRow() const;

  RowTable& table_;
  RowEditorView& view_;
  std::vector<Row> rows_;
  std::size_t current_ = 0;
  bool modified_ = false;
};

// The text shown for a failed statement: SQLite's own, with a plain word first for the two cases
// staff can act on (another program holds the database; the code is taken).
std::string DatabaseFailureText(const std::exception& error);

}  // namespace orvanta::shoplink::ui
