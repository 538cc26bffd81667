/*
 * Records each call an OrderManagerPresenter makes on its view in public fields that tests read
 * back, replacing the rows and texts each time and appending only errors. ShowOrderDetail counts
 * the dialog and lets the test's decide function act on the presenter, answering kClosed when none
 * is set. The timer calls only set timerRunning and interval, so reloads happen when a test calls
 * OnReloadTimer itself.
 */
#pragma once
// An order manager view that keeps what its presenter asked of it, and decides the order detail
// dialog as a test tells it to.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shoplink/ui/order_manager_presenter.h"

namespace orvanta::shoplink::testing {

struct OrderScreen : ui::OrderManagerView {
  void SetCaption(const std::string& text) override { caption = text; }
  void ShowNewOrderView() override { newOrderView = true; }
  void ShowStoredView() override { newOrderView = false; }
  void ResetSearch(const std::string& day) override { today = day; }
  void SetNewOrders(const std::vector<service::NewOrderRow>& rows) override { newOrders = rows; }
  void SetStoredOrders(const std::vector<service::StoredOrderRow>& rows) override { stored = rows; }
  void SetLines(const std::vector<service::OrderLineRow>& rows) override { lines = rows; }
  void SetContacts(const std::vector<std::string>& text) override { contacts = text; }
  void SetDetail(const ui::StoredOrderDetail& boxes) override { detail = boxes; }
  void SetStatus(const std::string& text) override { status = text; }
  // Errors accumulate rather than replace, so tests check both their count and their order.
  void ShowError(const std::string& text) override { errors.push_back(text); }
  // decide can call Approve, Refuse or ChooseTable on the live dialog before its result goes back
  // to the presenter.
  ui::DialogResult ShowOrderDetail(ui::OrderDetailPresenter& dialog) override {
    ++dialogs;
    return decide ? decide(dialog) : ui::DialogResult::kClosed;
  }
  void StartReloadTimer(std::chrono::milliseconds interval) override {
    timerRunning = true;
    this->interval = interval;
  }
  void StopReloadTimer() override { timerRunning = false; }

  std::string caption;
  bool newOrderView = false;
  std::string today;
  std::vector<service::NewOrderRow> newOrders;
  std::vector<service::StoredOrderRow> stored;
  std::vector<service::OrderLineRow> lines;
  std::vector<std::string> contacts;
  ui::StoredOrderDetail detail;
  std::string status;
  std::vector<std::string> errors;
  int dialogs = 0;
  std::function<ui::DialogResult(ui::OrderDetailPresenter&)> decide;
  bool timerRunning = false;
  std::chrono::milliseconds interval{0};
};

}  // namespace orvanta::shoplink::testing
