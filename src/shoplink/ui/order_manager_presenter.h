#pragma once
// The order manager "历史订单", without a screen. Its new-order view lists the online orders that
// wait for the restaurant's decision (reloaded every ten seconds, skipped while the bridge is
// busy) and reviews one with the order detail dialog; its stored-order view searches the orders
// the store keeps (by order date and phone), shows one with its lines, contacts and remark, and
// reprints its kitchen ticket. The platform work runs on the bridge's thread, one job at a time
// with the polling ticks; the store is read on the window's own connection.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/menu_list.h"
#include "platform/clock.h"
#include "shoplink/service/new_order_list.h"
#include "shoplink/service/order_desk.h"
#include "shoplink/service/stored_orders.h"
#include "shoplink/store/local_store.h"
#include "shoplink/store/raw_printer.h"
#include "shoplink/ui/dispatch.h"
#include "shoplink/ui/order_detail_presenter.h"

namespace orvanta::shoplink::ui {

inline constexpr char kOrderManagerCaption[] = "历史订单";
inline constexpr char kNewOrderCaption[] = "新订单";
inline constexpr char kUnprocessedButton[] = "未处理(&M)";
inline constexpr char kProcessedButton[] = "已处理";
inline constexpr char kSearchButton[] = "查询";
inline constexpr char kExitButton[] = "退出";
inline constexpr char kAcceptButton[] = "接受";
inline constexpr char kCancelButton[] = "取消";
inline constexpr char kPrintButton[] = "打印(&P)";
inline constexpr char kChooseOrderFirst[] = "请先选择一笔订单";
inline constexpr char kOrderGone[] = "订单不存在：";

inline constexpr std::chrono::milliseconds kNewOrderReload{10000};

// The detail panel's boxes of the selected stored order.
struct StoredOrderDetail {
  std::string orderDate;   // 订单日期
  std::string diningDate;  // 就餐日期
  std::string customer;    // 客人
  std::string table;       // 台号
  std::string guests;      // 人数
  std::string memo;        // 备注
};

// How the order detail dialog was closed.
enum class DialogResult { kApprove, kRefuse, kClosed };

class OrderManagerView {
 public:
  virtual ~OrderManagerView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // The new-order grid shown; the stored-order grid and the detail panel hidden.
  virtual void ShowNewOrderView() = 0;
  // The stored-order grid and the detail panel shown; the new-order grid hidden.
  virtual void ShowStoredView() = 0;
  // Both date pickers on `today` ("yyyy-mm-dd"), the phone box empty.
  virtual void ResetSearch(const std::string& today) = 0;
  virtual void SetNewOrders(const std::vector<service::NewOrderRow>& rows) = 0;
  virtual void SetStoredOrders(const std::vector<service::StoredOrderRow>& rows) = 0;
  virtual void SetLines(const std::vector<service::OrderLineRow>& rows) = 0;
  virtual void SetContacts(const std::vector<std::string>& lines) = 0;
  virtual void SetDetail(const StoredOrderDetail& detail) = 0;
  // A line under the grids: why the new orders could not be reloaded (empty: nothing wrong).
  virtual void SetStatus(const std::string& text) = 0;
  // An error box.
  virtual void ShowError(const std::string& text) = 0;
  // The order detail dialog, modal; returns how it was closed.
  virtual DialogResult ShowOrderDetail(OrderDetailPresenter& dialog) = 0;
  virtual void StartReloadTimer(std::chrono::milliseconds interval) = 0;
  virtual void StopReloadTimer() = 0;
};

struct OrderManagerContext {
  service::OrderDesk* desk = nullptr;  // run on the bridge's thread only
  // The bridge is busy (a tick, or a request holding the platform client).
  std::function<bool()> bridgeBusy = [] { return false; };
  std::filesystem::path folder;                // vuveri.db, the table file, the sold-out list
  const catalogue::TMenuList* menu = nullptr;  // read only
  std::function<std::string()> defaultPrinter = [] { return std::string(); };
  // Sends a ticket (GBK) to a printer (empty: the default); throws store::PrintError.
  std::function<void(std::string_view data, std::string_view printer)> print = store::PrintRaw;
  platform::Clock clock = platform::LocalNow;
  Dispatch dispatch;
};

class OrderManagerPresenter {
 public:
  // The window's creation: its own connection to the store, and the category table made when the
  // store lacks it. Throws store::DatabaseError when the store cannot be opened.
  OrderManagerPresenter(OrderManagerView& view, OrderManagerContext context);
  ~OrderManagerPresenter();
  OrderManagerPresenter(const OrderManagerPresenter&) = delete;
  OrderManagerPresenter& operator=(const OrderManagerPresenter&) = delete;

  // Shown: both dates today, the phone box empty, every stored order listed.
  void OnShown();
  // "未处理(&M)": the new-order view, loaded now and every ten seconds.
  void OnNewOrderView();
  // "已处理": the stored-order view, listed afresh; the reload stops.
  void OnStoredView();
  // The reload timer: stopped, the new orders reloaded, started again.
  void OnReloadTimer();
  // "接受" in a row of the new-order grid: the order fetched, reviewed in the dialog, the decision
  // sent to the platform, the grid reloaded.
  void OnAccept(int row);
  // "查询": the orders of that order date ("yyyy-mm-dd"; empty: any) whose phone holds the text.
  void OnSearch(const std::string& date, const std::string& phone);
  void OnStoredSelected(int row);
  // A double click on a stored order switches to the new-order view.
  void OnStoredDoubleClicked(int row);
  // "打印(&P)": the selected stored order's kitchen ticket to the default printer setting.
  void OnPrint();

  const std::vector<service::NewOrderRow>& NewOrders() const { return newOrders_; }
  const std::vector<service::StoredOrderRow>& StoredOrders() const { return stored_; }
  bool Reloading() const { return reloading_; }
  bool Reviewing() const { return reviewing_; }

 private:
  void Reload();
  void List(const service::OrderSearch& search);
  void Review(const std::string& id, bridge::TO2Order& order);
  void Decided(const platform::Loaded<>& confirmed);

  OrderManagerView& view_;
  OrderManagerContext context_;
  store::LocalStore reads_;
  std::vector<service::NewOrderRow> newOrders_;
  std::vector<service::StoredOrderRow> stored_;
  std::int64_t selectedUid_ = 0;
  bool reloading_ = false;
  bool reviewing_ = false;
  // Jobs coming back from the bridge's thread find the window gone when this has expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvanta::shoplink::ui
