#pragma once
// The table window "餐台设置": the type tree "全部桌类" beside the table grid, and "新增(&N)",
// "修改(&M)", "删除(&D)", "保存", "桌类(C)", "区域(&S)" and the online sync's "上传" (disabled
// until the sync is built). Not modal; it frees itself when closed.
#include <QWidget>

#include "shoplink/ui/table_window_presenter.h"

class QPushButton;
class QTreeWidget;

namespace orvanta::shoplink::app {

class RowGrid;

class TableWindow : public QWidget, public ui::TableWindowView {
  Q_OBJECT
 public:
  TableWindow(store::Database& db, QWidget* parent = nullptr);

  ui::TableWindowPresenter& Presenter() { return presenter_; }
  RowGrid* Grid() const { return grid_; }
  QTreeWidget* Tree() const { return tree_; }

  // ui::TableWindowView
  void RowsChanged() override;
  void EditCell(std::size_t row, int column) override;
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& question) override;
  void TreeChanged() override;
  void ShowRowWindow(ui::RowTable& table) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ui::TableWindowPresenter presenter_;
  QTreeWidget* tree_ = nullptr;
  RowGrid* grid_ = nullptr;
};

}  // namespace orvanta::shoplink::app
