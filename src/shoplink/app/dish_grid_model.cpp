/*
 * Adapts the presenter's dish rows to a Qt table view and supplies the grid's two special editors.
 * DishGridModel keeps its own vector of rows. CheckOf and TextOf map each column to a field of a
 * row, so data, setData and flags all read and write through the same column mapping. SetRows
 * swaps in a whole list, SetRow replaces one row, and edits typed in the grid change rows_ in
 * place. UnitListDelegate edits the unit column through a fixed combo list. ButtonCellDelegate
 * draws a "…" button in the picture and medium cells and emits buttonClicked(row, column) when
 * that button is released, except on a row whose key is empty.
 */
#include "dish_grid_model.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "qt_text.h"

namespace orvanta::shoplink::app {
namespace {

using ui::DishGridRow;

// The tick-box columns show a check state and no text, and setData stores a tick into one of the
// row's bool fields.
bool IsCheckColumn(int column) {
  return column == ui::kColVarPrice || column == ui::kColVarName || column == ui::kColRecommend ||
         column == ui::kColDineIn || column == ui::kColTakeout;
}

// For a row and a const row alike.
template <class Row>
auto CheckOf(Row& row, int column) -> decltype(&row.takeout) {
  // Any other column gives nullptr, so data and setData test IsCheckColumn before they dereference
  // the result.
  switch (column) {
    case ui::kColVarPrice:
      return &row.variablePrice;
    case ui::kColVarName:
      return &row.freeName;
    case ui::kColRecommend:
      return &row.recommended;
    case ui::kColDineIn:
      return &row.dineIn;
    case ui::kColTakeout:
      return &row.takeout;
    default:
      return nullptr;
  }
}

template <class Row>
auto TextOf(Row& row, int column) -> decltype(&row.key) {
  // Columns that hold no text, such as the tick-box columns, give nullptr, and setData refuses an
  // edit on them.
  switch (column) {
    case ui::kColRowKey:
      return &row.key;
    case ui::kColCode:
      return &row.code;
    case ui::kColName:
      return &row.name;
    case ui::kColUnit:
      return &row.unit;
    case ui::kColQuickCode:
      return &row.quickCode;
    case ui::kColCategory:
      return &row.category;
    case ui::kColPrice:
      return &row.price;
    case ui::kColPicture:
      return &row.picture;
    case ui::kColMedium:
      return &row.medium;
    case ui::kColPlatformId:
      return &row.platformId;
    default:
      return nullptr;
  }
}

}  // namespace

// The swap sits between beginResetModel and endResetModel, so attached views drop their indexes
// and selection and ask for every cell again.
void DishGridModel::SetRows(std::vector<DishGridRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void DishGridModel::SetRow(int row, const DishGridRow& values) {
  // An out-of-range row is ignored; otherwise every cell of the row, from the first column to the
  // last, is reported changed.
  if (row < 0 || row >= rowCount()) return;
  rows_[static_cast<std::size_t>(row)] = values;
  emit dataChanged(index(row, 0), index(row, ui::kDishColumnCount - 1));
}

int DishGridModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DishGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ui::kDishColumnCount;
}

QVariant DishGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const DishGridRow& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  // Tick-box columns answer only CheckStateRole, so they show a box and never text; every other
  // role gets an empty QVariant.
  if (IsCheckColumn(column)) {
    // The waiting row at the end holds no dish: no box to tick.
    if (role == Qt::CheckStateRole && !row.key.empty()) {
      return *CheckOf(row, column) ? Qt::Checked : Qt::Unchecked;
    }
    return {};
  }
  // For example, a stored path pics/12.jpg displays as 12.jpg, while EditRole still falls through
  // to the full path below.
  if (role == Qt::DisplayRole && (column == ui::kColPicture || column == ui::kColMedium)) {
    // The file's name; the whole path is the cell's tip.
    return QFileInfo(Q(*TextOf(row, column))).fileName();
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
    if (const std::string* text = TextOf(row, column)) return Q(*text);
  }
  // A yellow background marks a picture or medium cell that has a file set; an empty path keeps
  // the default colour.
  if (role == Qt::BackgroundRole && (column == ui::kColPicture || column == ui::kColMedium)) {
    if (!TextOf(row, column)->empty()) return QBrush(Qt::yellow);
  }
  return {};
}

bool DishGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  DishGridRow& row = rows_[static_cast<std::size_t>(index.row())];
  // Only Qt::Checked stores true; Unchecked and PartiallyChecked both store false.
  if (role == Qt::CheckStateRole && IsCheckColumn(index.column())) {
    *CheckOf(row, index.column()) = value.toInt() == Qt::Checked;
  } else if (role == Qt::EditRole) {
    // Typed text goes back into the row as UTF-8.
    std::string* text = TextOf(row, index.column());
    if (!text) return false;
    *text = Utf8(value.toString());
  } else {
    // Other roles are refused and no change signal is sent.
    return false;
  }
  // Only the edited cell is reported, unlike the whole row that SetRow reports.
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags DishGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  const int column = index.column();
  // Tick-box cells can be toggled but not typed into.
  if (IsCheckColumn(column)) return f | Qt::ItemIsUserCheckable;
  // The stored code and the file paths are the window's, not the user's to type.
  if (column == ui::kColRowKey || column == ui::kColPicture || column == ui::kColMedium) return f;
  return f | Qt::ItemIsEditable;
}

QVariant DishGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers count from 1.
  if (orientation == Qt::Vertical) return section + 1;
  return Q(ui::DishGridHeaders().at(static_cast<std::size_t>(section)));
}

QWidget* UnitListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  // The combo offers only DishUnitChoices, in their order, and the editor is parented to the
  // view's widget.
  auto* list = new QComboBox(parent);
  for (const std::string& unit : ui::DishUnitChoices()) list->addItem(Q(unit));
  return list;
}

void UnitListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* list = static_cast<QComboBox*>(editor);
  // findText gives -1 for a unit not in the list; max with 0 then selects the first choice, and
  // committing writes that choice back.
  list->setCurrentIndex(std::max(0, list->findText(index.data(Qt::EditRole).toString())));
}

void UnitListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  // The combo's text, not its index, goes through setData's EditRole path.
  model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

QRect ButtonCellDelegate::ButtonRect(const QRect& cell) {
  // The button is a square whose side is the cell height less 2, capped at 22. In a 24-pixel row
  // the side is 22, and the square sits 1 pixel below the top, flush with the cell's right edge.
  const int side = std::min(cell.height() - 2, 22);
  return {cell.right() - side, cell.top() + (cell.height() - side) / 2, side, side};
}

namespace {

// The empty row at the end holds no dish: its cells have no button.
bool HoldsDish(const QModelIndex& index) {
  // The row's key is read through the model, so the trailing row is recognised by its empty key.
  return !index.siblingAtColumn(ui::kColRowKey).data().toString().isEmpty();
}

}  // namespace

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // Rows without a dish are painted as plain cells.
  if (!HoldsDish(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem text = option;
  initStyleOption(&text, index);
  // The text ends 2 pixels before the button, so a long file name does not run under it.
  text.rect.setRight(ButtonRect(option.rect).left() - 2);
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &text, painter, text.widget);
  QStyleOptionButton button;
  button.rect = ButtonRect(option.rect);
  button.text = QStringLiteral("…");
  button.state = QStyle::State_Enabled | QStyle::State_Raised;
  QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool ButtonCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only a mouse release over the button of a dish row counts. It is reported as row and column
  // and consumed, so the view does not also act on it.
  if (event->type() == QEvent::MouseButtonRelease && HoldsDish(index)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (ButtonRect(option.rect).contains(mouse->position().toPoint())) {
      emit buttonClicked(index.row(), index.column());
      return true;
    }
  }
  // Every other event gets the standard handling.
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace orvanta::shoplink::app
