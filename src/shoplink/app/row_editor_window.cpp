/*
 * Runs a modal row editor: a RowGrid bound to a ui::RowEditor over the given table, with buttons
 * to add, delete, save and close. This file also holds the two message helpers the administration
 * windows share. The editor is given this window as its view and calls back through RowsChanged,
 * EditCell, ShowMessage and Confirm, while the grid passes edits to the editor.
 */
#include "row_editor_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "row_grid.h"

namespace orvanta::shoplink::app {

void ShowAdminMessage(QWidget* parent, const std::string& text) {
  QMessageBox::information(parent, QStringLiteral("提示"), Q(text));
}

bool AskAdminQuestion(QWidget* parent, const std::string& question) {
  // True only for Ok; Cancel, or closing the box, gives false.
  return QMessageBox::question(parent, Q(ui::kQuestionTitle), Q(question),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

RowEditorWindow::RowEditorWindow(ui::RowTable& table, QWidget* parent)
    : QDialog(parent), editor_(table, *this) {
  setWindowTitle(Q(table.Caption()));
  grid_ = new RowGrid(this);
  grid_->setObjectName("rowGrid");
  grid_->Attach(&editor_);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const char* caption, const char* name, auto slot) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(name);
    // No button is auto-default, so pressing Enter in a grid cell does not press one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    buttons->addWidget(button);
  };
  add("新增(&N)", "addButton", [this] { editor_.Add(); });
  add("删除(&D)", "deleteButton", [this] { editor_.DeleteCurrent(); });
  add("保存(&S)", "saveButton", [this] {
    // The cell being typed in is committed first, so Save sees its text.
    grid_->CommitOpenEditor();
    editor_.Save();
  });
  buttons->addStretch();
  add("关闭(&ESC)", "closeButton", [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  editor_.Open();
  // Widths are set after Open, with column 0 as the narrow key column.
  grid_->setColumnWidth(0, 48);
  for (int c = 1; c < grid_->columnCount(); ++c) grid_->setColumnWidth(c, 120);
  resize(560, 420);
}

void RowEditorWindow::RowsChanged() { grid_->Refill(); }

void RowEditorWindow::EditCell(std::size_t row, int column) { grid_->StartEditing(row, column); }

void RowEditorWindow::ShowMessage(const std::string& text) { ShowAdminMessage(this, text); }

bool RowEditorWindow::Confirm(const std::string& question) {
  return AskAdminQuestion(this, question);
}

// Every way out comes through here: the close button, Escape, the window's close box and accept.
void RowEditorWindow::done(int result) {
  // A cell still being typed in is taken first, then the row is saved.
  grid_->CommitOpenEditor();
  editor_.Close();
  QDialog::done(result);
}

}  // namespace orvanta::shoplink::app
