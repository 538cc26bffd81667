#pragma once
// The dish window's grid: a table model over the presenter's rows (the view asks only for the
// cells it paints, so a category of thousands of dishes opens at once), the "单位" list, and the
// button of the "图片" and "声音" cells.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

#include "shoplink/ui/dish_window_presenter.h"

namespace orvanta::shoplink::app {

class DishGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The rows shown; typed changes stay in the model until the next refill.
  void SetRows(std::vector<ui::DishGridRow> rows);
  void SetRow(int row, const ui::DishGridRow& values);
  const std::vector<ui::DishGridRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<ui::DishGridRow> rows_;
};

// "单位": a closed list of the units a dish is sold in.
class UnitListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};

// A cell with a small "…" button at its right edge; a click on it is reported.
class ButtonCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 signals:
  void buttonClicked(int row, int column);

 private:
  static QRect ButtonRect(const QRect& cell);
};

}  // namespace orvanta::shoplink::app
