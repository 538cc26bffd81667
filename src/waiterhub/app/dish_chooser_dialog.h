#pragma once
// The dish chooser "菜品选择": a thin view over DishChooserPresenter. The search field selects by
// quick code as it is typed, Up and Down by code; Enter or "确定(&O)" confirms.
#include <QDialog>
#include <optional>
#include <string>

#include "waiterhub/ui/dish_chooser_presenter.h"

class QLineEdit;
class QTableWidget;
class QTreeWidget;

namespace orvanta::waiterhub::app {

class DishChooserDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DishChooserDialog(const ui::DishChooserPresenter& presenter, QWidget* parent = nullptr);
  // The dish of the current row (UTF-8), once accepted.
  std::optional<std::string> Chosen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const ui::DishChooserPresenter& presenter_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace orvanta::waiterhub::app
