/*
 * Shows a service::TestGrid in a read-only QTableWidget, with clear and save buttons and a
 * digits-only wait-time box. Refresh copies every cell from the grid and reuses existing items. It
 * creates missing items with their centring and row colour, reapplies the header spans, and widens
 * columns only when a text grew or the row count changed. When the wait box is left, its text goes
 * through ui::ApplyWaitTime; an accepted value updates configured_ and is passed to applied_.
 * Messages go through show_, which falls back to an information box.
 */
#include "test_grid_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "radiohub/ui/wait_time.h"

namespace orvanta::radiohub::app {

TestGridView::TestGridView(service::TestGrid& grid, std::filesystem::path programFolder,
                           std::function<bool()> testRunning, std::function<std::string()> today,
                           QWidget* parent, ShowMessage show)
    : QWidget(parent),
      grid_(grid),
      folder_(std::move(programFolder)),
      testRunning_(std::move(testRunning)),
      today_(std::move(today)),
      show_(std::move(show)) {
  // With no ShowMessage given, messages appear as an information box over this widget.
  if (!show_) {
    show_ = [this](const QString& caption, const QString& text) {
      QMessageBox::information(this, caption, text);
    };
  }
  table_ = new QTableWidget(this);
  table_->setColumnCount(service::TestGrid::kColumns);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  clear_ = new QPushButton(QStringLiteral("计数清零"), this);
  save_ = new QPushButton(QStringLiteral("保存记录"), this);
  // The box shows configured_, which stays 60 until SetWaitTime replaces it.
  wait_ = new QLineEdit(QString::number(configured_), this);
  // Five digits reach 99999, beyond 16 bits; whether a value is acceptable is left to
  // ApplyWaitTime.
  wait_->setMaxLength(5);
  // Digits only, no context menu; a value out of range is judged when the box is left.
  wait_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), wait_));
  wait_->setContextMenuPolicy(Qt::NoContextMenu);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(new QLabel(QStringLiteral("等待时间："), this));
  buttons->addWidget(wait_);
  buttons->addWidget(new QLabel(QStringLiteral("毫秒"), this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(table_);
  connect(clear_, &QPushButton::clicked, this, &TestGridView::Clear);
  connect(save_, &QPushButton::clicked, this, &TestGridView::Save);
  connect(wait_, &QLineEdit::editingFinished, this, &TestGridView::ApplyWaitBox);
  Refresh();
}

void TestGridView::Refresh() {
  // Spans are cleared before the rows are rewritten and set again once all cells are written.
  table_->clearSpans();
  const bool newRows = table_->rowCount() != grid_.RowCount();
  // A changed row count alone forces a refit, since new rows bring new texts.
  bool longer = newRows;
  table_->setRowCount(grid_.RowCount());
  for (int r = 0; r < grid_.RowCount(); ++r) {
    for (int c = 0; c < service::TestGrid::kColumns; ++c) {
      const QString text = QString::fromStdString(grid_.Cell(r, c));
      QTableWidgetItem* item = table_->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        // Rows 0 and 1 are header rows and get no colour; handset rows start at RowColour(0), so
        // row 2 gets colour 0. The colour is set only when an item is created.
        if (r >= 2) item->setBackground(QColor::fromRgb(service::TestGrid::RowColour(r - 2)));
        table_->setItem(r, c, item);
      }
      // Unchanged cells are skipped. A text only counts as longer when it gains characters, for
      // example "9" becoming "10".
      if (item->text() != text) {
        longer = longer || text.size() > item->text().size();
        item->setText(text);
      }
    }
  }
  for (const service::TestGrid::Span& s : service::TestGrid::HeaderSpans()) {
    table_->setSpan(s.row, s.column, s.rows, s.columns);
  }
  // Shorter texts never trigger a refit, so columns do not shrink during refreshes.
  if (longer) FitColumns();
}

void TestGridView::FitColumns() {
  // Every column as wide as its widest text, and the grid never narrower than all its columns,
  // so that the window's default size shows them whole.
  table_->resizeColumnsToContents();
  // Adds the frame on both sides and the scroll bar's width to the column widths, so the table's
  // minimum width holds every column.
  int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
  table_->setMinimumWidth(width);
}

void TestGridView::SetTestRunning(bool running) {
  clear_->setEnabled(!running);
  save_->setEnabled(!running);
}

void TestGridView::SetWaitTime(std::uint16_t configured,
                               std::function<void(std::uint16_t)> applied) {
  configured_ = configured;
  applied_ = std::move(applied);
  wait_->setText(QString::number(configured));
}

void TestGridView::ApplyWaitBox() {
  // configured_ is passed in so the helper can tell an unchanged value from a new one.
  const ui::WaitTimeResult r = ui::ApplyWaitTime(folder_, wait_->text().toStdString(), configured_);
  switch (r.kind) {
    case ui::WaitTimeResult::Kind::kRefocus:
      // Focus goes back to the box, leaving the value to be corrected there.
      wait_->setFocus();
      break;
    case ui::WaitTimeResult::Kind::kUnchanged:
      break;
    case ui::WaitTimeResult::Kind::kRefused:
      show_(QString::fromStdString(r.caption), QString::fromStdString(r.message));
      // After the refusal message the text is selected, ready to be typed over.
      wait_->selectAll();
      break;
    case ui::WaitTimeResult::Kind::kApplied:
      // Only an applied value moves configured_, so later edits are compared against it.
      configured_ = r.interval;
      if (applied_) applied_(r.interval);
      break;
  }
}

void TestGridView::Clear() {
  std::string refusal;
  // An empty testRunning_ counts as no test running. On refusal only the message is shown and the
  // buttons stay as they were.
  if (!grid_.ClearCounts(testRunning_ && testRunning_(), &refusal)) {
    show_(QStringLiteral("提示"), QString::fromStdString(refusal));
    return;
  }
  // After a clear both buttons stay off; only SetTestRunning turns them on again.
  clear_->setEnabled(false);
  save_->setEnabled(false);
  Refresh();
}

void TestGridView::Save() {
  try {
    service::SaveTestRecord(folder_, today_(), grid_);
    // The save button goes off only on success; after an exception it stays on for another try.
    save_->setEnabled(false);
  } catch (const std::exception& e) {
    show_(QStringLiteral("错误"), QString::fromStdString(e.what()));
  }
}

}  // namespace orvanta::radiohub::app
