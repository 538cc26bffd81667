#pragma once
// A row editor's screen that keeps what the presenter asked of it: the messages, the questions
// (answered as the test says), the cell editing started; and the grid read back as text.
#include <string>
#include <vector>

#include "shoplink/ui/row_editor.h"
#include "shoplink/ui/table_window_presenter.h"

namespace orvanta::shoplink::testing {

struct RowScreen : ui::TableWindowView {
  void RowsChanged() override { ++refreshes; }
  void EditCell(std::size_t row, int column) override {
    editing = std::to_string(row) + ":" + std::to_string(column);
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return answer;
  }
  void TreeChanged() override { ++trees; }
  void ShowRowWindow(ui::RowTable& table) override {
    windows.push_back(table.Caption());
    if (whileWindowOpen) whileWindowOpen(table);
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  std::string editing;
  int refreshes = 0;
  int trees = 0;
  std::vector<std::string> windows;
  std::function<void(ui::RowTable&)> whileWindowOpen;
};

// The grid as "c0|c1|c2 …", one string per row, the columns up to `columns`.
inline std::vector<std::string> GridText(const ui::RowEditor& editor, int columns) {
  std::vector<std::string> lines;
  for (const ui::Row& row : editor.Rows()) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += (c ? "|" : "") + row[static_cast<std::size_t>(c)];
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orvanta::shoplink::testing
