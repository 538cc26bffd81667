/*
 * Shows the presenter's category tree beside a seven-column grid of its dish rows, where grid row
 * r is row r of presenter.Rows(); Chosen and every row index the presenter returns rely on that
 * match. Typing in the search field selects the row the presenter finds for the quick code, Up and
 * Down step through matches by code, and Enter, OK or a double click accepts. The dialog keeps
 * only a reference to the presenter, which must outlive it.
 */
#include "dish_chooser_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pad_tools_views.h"

namespace orvanta::waiterhub::app {

DishChooserDialog::DishChooserDialog(const ui::DishChooserPresenter& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
  setWindowTitle(QStringLiteral("菜品选择"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("选择类别："), this));
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  // The tree is only shown: nothing here reacts to choosing a category.
  ShowCategoryTree(tree_, presenter_.Tree());
  left->addWidget(tree_);
  layout->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  search_ = new QLineEdit(this);
  search_->setObjectName("edt_chaxdm");
  search_->setPlaceholderText(QStringLiteral("速查码"));
  // The filter sees the search field's keys before the field does, so Up, Down and Enter act on
  // the grid while focus stays in the field.
  search_->installEventFilter(this);
  right->addWidget(search_);
  grid_ = new QTableWidget(0, 7, this);
  grid_->setObjectName("gd");
  grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("编码"), QStringLiteral("菜品名称"),
                                    QStringLiteral("单位"), QStringLiteral("介绍"),
                                    QStringLiteral("图片"), QStringLiteral("速查码")});
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid_->horizontalHeader()->setStretchLastSection(true);
  const auto& rows = presenter_.Rows();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const ui::ChooserRow& row = rows[static_cast<std::size_t>(r)];
    // Column 0 numbers rows from 1 for display; selection still uses 0-based indexes.
    grid_->setItem(r, 0, ReadOnlyCell(std::to_string(r + 1)));
    grid_->setItem(r, 1, ReadOnlyCell(row.pid));
    grid_->setItem(r, 2, ReadOnlyCell(row.name));
    grid_->setItem(r, 3, ReadOnlyCell(row.unit));
    grid_->setItem(r, 4, ReadOnlyCell(""));
    grid_->setItem(r, 5, ReadOnlyCell(row.picture.empty() ? "" : "有"));
    grid_->setItem(r, 6, ReadOnlyCell(row.quickCode));
  }
  // Starts on the first row, so OK with nothing typed still picks a dish.
  if (grid_->rowCount() > 0) grid_->selectRow(0);
  right->addWidget(grid_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
  right->addWidget(buttons);
  layout->addLayout(right, 3);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // A negative result (no match) leaves the selection where it was.
    const int row = presenter_.FindByQuickCode(FromQ(text));
    if (row >= 0) grid_->selectRow(row);
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  resize(820, 520);
}

bool DishChooserDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int current = grid_->currentRow();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      const std::string text = FromQ(search_->text());
      const int row = key == Qt::Key_Down ? presenter_.NextByCode(current, text)
                                          : presenter_.PreviousByCode(current, text);
      if (row >= 0) grid_->selectRow(row);
      // Up and Down are consumed even when nothing matched, so the field's cursor never moves on
      // them.
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  // Other keys and events fall through to the default handling, so typing still edits the field.
  return QDialog::eventFilter(watched, event);
}

std::optional<std::string> DishChooserDialog::Chosen() const {
  const int row = grid_->currentRow();
  // currentRow is -1 with an empty grid or no current cell; the size check keeps the index inside
  // Rows().
  if (row < 0 || row >= static_cast<int>(presenter_.Rows().size())) return std::nullopt;
  return presenter_.Rows()[static_cast<std::size_t>(row)].pid;
}

}  // namespace orvanta::waiterhub::app
