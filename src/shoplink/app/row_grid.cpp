/*
 * Implements the row editor's grid: a QTableWidget that mirrors RowEditor::Rows() and passes typed
 * cells and moves to another row back to the editor. A delegate shows closed drop-down lists for
 * columns the table gives choices for. filling_ is raised whenever the grid changes its own cells
 * or current cell, so those changes are not reported to the editor as user edits. Attach must come
 * before Refill; until then every report and refill is skipped.
 */
#include "row_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include "qt_text.h"

namespace orvanta::shoplink::app {

namespace {

// A closed drop-down list of the table's choices for one column.
class ChoiceDelegate : public QStyledItemDelegate {
 public:
  ChoiceDelegate(ui::RowEditor* editor, QObject* parent)
      : QStyledItemDelegate(parent), editor_(editor) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Asked each time a cell editor opens; a column with no choices gets the default text editor.
    const std::vector<std::string> choices = editor_->Table().Choices(index.column());
    if (choices.empty()) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    for (const std::string& choice : choices) box->addItem(Q(choice));
    return box;
  }

  void setEditorData(QWidget* widget, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
      // findText gives -1 for a cell text that is not in the list, and max turns that into the
      // first choice.
      box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
      return;
    }
    QStyledItemDelegate::setEditorData(widget, index);
  }

  void setModelData(QWidget* widget, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
      // Writes the chosen text; itemChanged then reports it to the editor just like typed text.
      model->setData(index, box->currentText());
      return;
    }
    QStyledItemDelegate::setModelData(widget, model, index);
  }

 private:
  ui::RowEditor* editor_;
};

}  // namespace

RowGrid::RowGrid(QWidget* parent) : QTableWidget(parent) {
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Skipped while the grid fills itself or has no editor, so only user edits reach CellChanged.
    if (filling_ || editor_ == nullptr) return;
    editor_->CellChanged(static_cast<std::size_t>(item->row()), item->column(),
                         item->text().toStdString());
  });
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int /*column*/, int previousRow, int /*previousColumn*/) {
            // Only a move to another row counts; moves within a row, to no cell (-1) or during a
            // fill are ignored.
            if (filling_ || editor_ == nullptr || row < 0 || row == previousRow) return;
            editor_->MoveTo(static_cast<std::size_t>(row));
          });
}

void RowGrid::Attach(ui::RowEditor* editor) {
  editor_ = editor;
  // The grid owns the delegate, which replaces any earlier one.
  setItemDelegate(new ChoiceDelegate(editor, this));
  const std::vector<std::string> headers = editor->Table().Headers();
  setColumnCount(static_cast<int>(headers.size()));
  QStringList labels;
  for (const std::string& header : headers) labels << Q(header);
  setHorizontalHeaderLabels(labels);
  // The table supplies the hidden column indexes; nothing here hides column 0.
  for (int hidden : editor->Table().HiddenColumns()) setColumnHidden(hidden, true);
}

void RowGrid::Refill() {
  if (editor_ == nullptr) return;
  filling_ = true;
  const std::vector<ui::Row>& rows = editor_->Rows();
  setRowCount(static_cast<int>(rows.size()));
  // Items are reused: a cell is created only when missing and rewritten only when its text
  // differs, and a row shorter than the column count leaves the remaining cells empty.
  for (int r = 0; r < rowCount(); ++r) {
    const ui::Row& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < columnCount(); ++c) {
      const QString text =
          c < static_cast<int>(row.size()) ? Q(row[static_cast<std::size_t>(c)]) : QString();
      QTableWidgetItem* cell = item(r, c);
      if (cell == nullptr) {
        cell = new QTableWidgetItem(text);
        // Only newly made cells in column 0 lose ItemIsEditable, so the key cannot be typed over.
        if (c == 0) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        setItem(r, c, cell);
      } else if (cell->text() != text) {
        cell->setText(text);
      }
    }
  }
  const int current = static_cast<int>(editor_->CurrentRow());
  // The editor's current row is selected only when it lies within the rows and differs from the
  // grid's; the column is kept but never below 1, so from column 0 the cursor lands on column 1.
  if (current < rowCount() && currentRow() != current) {
    setCurrentCell(current, std::max(1, currentColumn()));
  }
  filling_ = false;
}

void RowGrid::StartEditing(std::size_t row, int column) {
  Refill();
  filling_ = true;
  // The move is made under filling_, so it does not call MoveTo; editing then opens only if the
  // cell exists.
  setCurrentCell(static_cast<int>(row), column);
  filling_ = false;
  if (QTableWidgetItem* cell = item(static_cast<int>(row), column)) editItem(cell);
}

void RowGrid::CommitOpenEditor() {
  // Does nothing unless a cell editor is open; commitData writes its text through the delegate,
  // which fires itemChanged and so CellChanged, and then the editor is closed without moving.
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* open = indexWidget(currentIndex())) {
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
  }
}

}  // namespace orvanta::shoplink::app
