/*
 * Implements the shared grid editor and maps SQLite failures to messages. rows_ is the grid's
 * model: every row is resized to the header count, and the list ends with one empty row that
 * SaveRow and DeleteCurrent restore. An edit marks the current row modified, and leaving the row
 * (MoveTo), Save or Close writes it inside one store::Transaction through RowTable::Insert or
 * Update, after the blank-row and Check rules. After a successful write, column 0 takes column 1's
 * value, so the key follows a changed code.
 */
#include "shoplink/ui/row_editor.h"

#include <sqlite3.h>

#include <algorithm>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::ui {

namespace {

bool Blank(const std::string& text) {
  // Whitespace-only text counts as blank here. IsEmptyRow, by contrast, requires every cell, key
  // included, to be exactly empty.
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool IsEmptyRow(const Row& row) {
  for (const std::string& cell : row) {
    if (!cell.empty()) return false;
  }
  return true;
}

}  // namespace

std::string DatabaseFailureText(const std::exception& error) {
  if (const auto* db = dynamic_cast<const store::DatabaseError*>(&error)) {
    // BUSY and LOCKED are compared on the primary code, so their extended variants match too.
    // Constraints are compared on the full extended code, so only primary-key and unique
    // violations get "这个编号已存在！"; other constraint failures fall through to SQLite's text.
    if (db->PrimaryCode() == SQLITE_BUSY || db->PrimaryCode() == SQLITE_LOCKED) {
      return std::string("数据库正被另一程序使用，请稍后再保存（") + db->what() + "）";
    }
    if (db->Code() == SQLITE_CONSTRAINT_PRIMARYKEY || db->Code() == SQLITE_CONSTRAINT_UNIQUE) {
      return "这个编号已存在！";
    }
  }
  return error.what();
}

RowEditor::RowEditor(RowTable& table, RowEditorView& view) : table_(table), view_(view) {}

Row RowEditor::EmptyRow() const { return Row(static_cast<std::size_t>(Columns())); }

void RowEditor::Open() {
  rows_.clear();
  try {
    rows_ = table_.Load();
  } catch (const std::exception& e) {
    // A failed load leaves only the empty row appended below.
    rows_.clear();
    view_.ShowMessage(DatabaseFailureText(e));
  }
  for (Row& row : rows_) row.resize(static_cast<std::size_t>(Columns()));
  rows_.push_back(EmptyRow());
  current_ = 0;
  modified_ = false;
  view_.RowsChanged();
}

void RowEditor::CellChanged(std::size_t row, int column, std::string text) {
  // Column 0 cannot be edited through this path; out-of-range cells are ignored.
  if (row >= rows_.size() || column < 1 || column >= Columns()) return;
  // Moving first saves the previously modified row before this edit is recorded.
  if (row != current_) MoveTo(row);
  Row& cells = rows_[row];
  if (cells[static_cast<std::size_t>(column)] == text) return;
  cells[static_cast<std::size_t>(column)] = std::move(text);
  current_ = row;
  modified_ = true;
  // An empty key means the row was never stored; "+" sends it to Insert. RowsChanged runs only
  // here, because column 0 is the only cell changed behind the grid's back.
  if (cells[0].empty()) {
    cells[0] = kNewRowMark;
    view_.RowsChanged();
  }
}

void RowEditor::MoveTo(std::size_t row) {
  if (row == current_) return;
  if (modified_) SaveRow(current_);
  // The target is clamped to the last row; for example, row 7 with 5 rows becomes 4.
  current_ = std::min(row, rows_.size() - 1);
}

bool RowEditor::Save() { return !modified_ || SaveRow(current_); }

void RowEditor::Close() { Save(); }

bool RowEditor::SaveRow(std::size_t index) {
  // modified_ is cleared before the checks, so a refused or failed save is not retried on the next
  // move, and the typed text stays in the grid.
  modified_ = false;
  if (index >= rows_.size()) return true;
  // The save works on a copy, so the columns Insert or Update fill in and the new key reach rows_
  // only after a commit.
  Row row = rows_[index];
  if (table_.RefusesBlankRows() && Blank(row[1]) && Blank(row[2])) {
    view_.ShowMessage(kBlankRowRefused);
    return false;
  }
  if (auto problem = table_.Check(row)) {
    view_.ShowMessage(*problem);
    return false;
  }
  try {
    store::Transaction transaction(table_.Db());
    if (row[0] == kNewRowMark) {
      table_.Insert(row);
    } else {
      table_.Update(row);
    }
    // The key becomes column 1. For example, a "+" row with code "05" gets key "05", and a stored
    // row renamed from "05" to "06" gets key "06".
    row[0] = row[1];
    transaction.Commit();
  } catch (const std::exception& e) {
    view_.ShowMessage(DatabaseFailureText(e));
    return false;
  }
  rows_[index] = std::move(row);
  // Once the last row has been stored, a fresh empty row is added after it.
  EnsureEmptyLastRow();
  view_.RowsChanged();
  return true;
}

void RowEditor::EnsureEmptyLastRow() {
  if (rows_.empty() || !IsEmptyRow(rows_.back())) rows_.push_back(EmptyRow());
}

void RowEditor::Add() {
  // The last row counts as waiting only when its key is empty. A "+" row that was typed into but
  // not yet saved gets a new row after it.
  if (!rows_.back()[0].empty()) {
    rows_.push_back(EmptyRow());
    view_.RowsChanged();
  }
  // MoveTo saves a modified current row before the cursor reaches the end.
  MoveTo(rows_.size() - 1);
  view_.EditCell(rows_.size() - 1, 1);
}

void RowEditor::Modify() {
  if (current_ < rows_.size() && !rows_[current_][1].empty()) view_.EditCell(current_, 1);
}

std::optional<std::size_t> RowEditor::FindRow(const std::string& key) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // An empty key never matches, so the trailing empty row cannot be found this way.
    if (!key.empty() && rows_[i][0] == key) return i;
  }
  return std::nullopt;
}

void RowEditor::DeleteCurrent() {
  if (current_ >= rows_.size()) return;
  const Row row = rows_[current_];
  if (IsEmptyRow(row) || !table_.Deletable(row)) return;
  if (!view_.Confirm(table_.DeleteQuestion(row))) return;
  const std::string& key = row[0];
  // Only stored rows touch the database; a "+" row just leaves the grid.
  if (!key.empty() && key != kNewRowMark) {
    try {
      // DeleteRefusal sits inside the try, so failures of its queries are also shown through
      // DatabaseFailureText.
      if (auto refusal = table_.DeleteRefusal(key)) {
        view_.ShowMessage(*refusal);
        return;
      }
      store::Transaction transaction(table_.Db());
      table_.Delete(key);
      transaction.Commit();
    } catch (const std::exception& e) {
      view_.ShowMessage(DatabaseFailureText(e));
      return;
    }
    // Deleted runs only after the commit succeeded.
    table_.Deleted(key);
  }
  // The row leaves the grid (stored or not); the empty row at the end stays.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
  // Any pending edit belonged to the deleted row, so it is dropped.
  modified_ = false;
  EnsureEmptyLastRow();
  // The cursor is clamped when the deleted row was the last one before the empty row.
  current_ = std::min(current_, rows_.size() - 1);
  view_.RowsChanged();
}

}  // namespace orvanta::shoplink::ui
