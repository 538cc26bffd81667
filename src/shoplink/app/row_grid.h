#pragma once
// The grid of a row editor: shows RowEditor::Rows() (column 0 the key, hidden columns kept out of
// sight, closed drop-down lists where the table gives choices) and reports typed cells and row
// changes to the editor. Shared by the row editor windows and the table window.
#include <QTableWidget>

#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::app {

class RowGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit RowGrid(QWidget* parent = nullptr);

  // The editor whose rows the grid shows; set once, before Refill.
  void Attach(ui::RowEditor* editor);
  // Shows the editor's rows again, keeping the current cell.
  void Refill();
  void StartEditing(std::size_t row, int column);
  // Takes the text of a cell still being typed in (before a save or a close).
  void CommitOpenEditor();

 private:
  ui::RowEditor* editor_ = nullptr;
  bool filling_ = false;
};

}  // namespace orvanta::shoplink::app
