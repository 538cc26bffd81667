#pragma once
// The order detail dialog "订单明细": a thin view over OrderDetailPresenter. Always on top, centred
// on the screen; exec() gives back how it was closed (approve, refuse, or closed otherwise).
#include <QDialog>

#include "shoplink/ui/order_detail_presenter.h"
#include "shoplink/ui/order_manager_presenter.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvanta::shoplink::app {

class OrderDetailDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kApproveResult = 1;
  static constexpr int kRefuseResult = 2;

  OrderDetailDialog(ui::OrderDetailPresenter& presenter, QWidget* parent = nullptr);

  // The dialog's result as the order manager reads it.
  static ui::DialogResult ResultOf(int code);

 private:
  void ShowProperties();
  void OnApprove();
  void OnRefuse();

  ui::OrderDetailPresenter& presenter_;
  QTableWidget* properties_ = nullptr;
  QTableWidget* lines_ = nullptr;
  QComboBox* tables_ = nullptr;
  QLineEdit* operator_ = nullptr;
  QPushButton* approve_ = nullptr;
};

}  // namespace orvanta::shoplink::app
