/*
 * Declares the widget that implements ui::OrderManagerView for the order manager presenter. Its
 * grids, search boxes, detail boxes and reload timer are child widgets held as plain pointers,
 * while the presenter alone is owned through unique_ptr.
 */
#pragma once
// The order manager "历史订单": a thin view over OrderManagerPresenter, shown inside the main
// window. It owns its presenter; closing it frees both.
#include <QWidget>
#include <memory>

#include "shoplink/ui/order_manager_presenter.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;

namespace orvanta::shoplink::app {

// The class is both a QWidget and the presenter's view: the presenter fills the window through the
// overrides below.
class OrderManagerWindow : public QWidget, public ui::OrderManagerView {
  Q_OBJECT
 public:
  // Throws store::DatabaseError when the store cannot be opened.
  explicit OrderManagerWindow(ui::OrderManagerContext context, QWidget* parent = nullptr);
  ~OrderManagerWindow() override;

  ui::OrderManagerPresenter& Presenter() { return *presenter_; }
  // Hands out the single-shot timer whose timeout calls OnReloadTimer.
  QTimer* ReloadTimer() const { return timer_; }

  // ui::OrderManagerView
  void SetCaption(const std::string& caption) override;
  void ShowNewOrderView() override;
  void ShowStoredView() override;
  void ResetSearch(const std::string& today) override;
  void SetNewOrders(const std::vector<service::NewOrderRow>& rows) override;
  void SetStoredOrders(const std::vector<service::StoredOrderRow>& rows) override;
  void SetLines(const std::vector<service::OrderLineRow>& rows) override;
  void SetContacts(const std::vector<std::string>& lines) override;
  void SetDetail(const ui::StoredOrderDetail& detail) override;
  void SetStatus(const std::string& text) override;
  void ShowError(const std::string& text) override;
  ui::DialogResult ShowOrderDetail(ui::OrderDetailPresenter& dialog) override;
  void StartReloadTimer(std::chrono::milliseconds interval) override;
  void StopReloadTimer() override;

 signals:
  // "退出": the window that holds this view closes.
  void closeRequested();

 private:
  QWidget* BuildDetailPanel();

  QTableWidget* newOrders_ = nullptr;
  QTableWidget* stored_ = nullptr;
  QTableWidget* lines_ = nullptr;
  // The vertical splitter with the stored grid and detail panel above and the line grid and
  // contact memo below; it is shown and hidden as one.
  QWidget* storedView_ = nullptr;
  QPlainTextEdit* contacts_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QDateEdit* orderDate_ = nullptr;
  QDateEdit* diningDate_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* detailOrderDate_ = nullptr;
  QLineEdit* detailDiningDate_ = nullptr;
  QLineEdit* detailCustomer_ = nullptr;
  QLineEdit* detailTable_ = nullptr;
  QLineEdit* detailGuests_ = nullptr;
  QPlainTextEdit* detailMemo_ = nullptr;
  QTimer* timer_ = nullptr;
  // Declared last, so it is destroyed first among the members, and in any case before the QWidget
  // base deletes the child widgets.
  std::unique_ptr<ui::OrderManagerPresenter> presenter_;
};

}  // namespace orvanta::shoplink::app
