#pragma once
// The administration main window "资料维护", shoplink's main window, without a screen. It lives in
// the notification area: the close box and "关闭" only hide it, and only WM_CLOSE from the bus ends
// the program. At creation the bridge service prepares the store, announces this window's handle
// to the front desk (or switches to standalone mode) and loads the settings; afterwards the window
// takes the front desk's answer messages, which end the bridge's wait for the answer file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/front_desk_channel.h"
#include "platform/message_bus.h"
#include "shoplink/service/bridge_service.h"
#include "shoplink/settings/settings_dialog.h"
#include "shoplink/store/raw_printer.h"
#include "shoplink/ui/dispatch.h"
#include "shoplink/ui/order_manager_presenter.h"
#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kAdminCaption[] = "资料维护";

enum class AdminAction {
  kCaipMgr,    // "菜谱管理"
  kDeskMgr,    // "桌台维护"
  kKouw,       // "客户要求"
  kImportTxt,  // "从TXT导入"
  kExportTxt,  // "导出到TXT"
  kOrders,     // "历史订单"
  kSetup,      // "接口设置"
  kShowLog,    // "查看日志"
  kClose,      // "关闭"
};

struct MenuItem {
  std::string caption;  // empty: a separator
  AdminAction action = AdminAction::kClose;
  bool enabled = false;
};

struct Menu {
  std::string caption;
  std::vector<MenuItem> items;
};

// How the order manager opens: "历史订单" shows the one window (created on first use), a new-order
// notice opens another one each time, in its new-order view.
enum class OrderWindowOpening { kHistory, kNewOrders };

// The main menu in its order. Entries of windows that are not built yet are there, disabled.
std::vector<Menu> AdminMenu();

class AdminView {
 public:
  virtual ~AdminView() = default;
  // A line for the hidden message memo.
  virtual void AppendMessage(const std::string& line) = 0;
  virtual void HideToTray() = 0;
  virtual void RestoreFromTray() = 0;
  // Shows "接口设置" modally over its presenter and returns once it is closed.
  virtual void ShowSettingsDialog(settings::SettingsDialogPresenter& dialog) = 0;
  virtual void OpenFile(const std::filesystem::path& file) = 0;
  // Shows a row editor window modally ("客户要求": the taste window) and returns once it is closed.
  virtual void ShowRowWindow(RowTable& table) = 0;
  // Opens the table window "餐台设置" maximised and not modal over the windows' connection.
  virtual void OpenTableWindow(store::Database& db) = 0;
  // Shows the order manager inside the window (maximised); the view makes its presenter with
  // OrderManagerContextFor().
  virtual void OpenOrderManager(OrderWindowOpening how) = 0;
  // "菜谱管理": the dish window over the store in `folder`, maximised and not modal.
  virtual void ShowDishWindow(const std::filesystem::path& folder) = 0;
  // The orderly end: the shell lets the bridge finish the job it runs, then the program ends.
  virtual void EndProgram() = 0;
};

struct AdminOptions {
  std::filesystem::path folder;
  std::int64_t ownHandle = 0;        // this window's handle (the process id)
  std::int64_t frontDeskHandle = 0;  // from the command line; 0: standalone mode
  exchange::MessagePoster poster;
  // The printer choice of the settings dialog (the CUPS destinations in the program).
  std::function<std::vector<std::string>()> installedPrinters;
  // The order manager's printing (raw CUPS jobs in the program).
  std::function<void(std::string_view data, std::string_view printer)> print = store::PrintRaw;
};

class AdminWindowPresenter {
 public:
  // The window's creation: the bridge service starts (hourly backup, schema, folders, the handle
  // posted with message 1280 or the standalone line, settings, start lines in the log). Throws
  // when the store cannot be opened. The service's status lines go to the message memo.
  AdminWindowPresenter(AdminView& view, AdminOptions options, Dispatch dispatch = {});
  ~AdminWindowPresenter();

  service::BridgeService& Service() { return *service_; }
  bool Standalone() const { return service_->Standalone(); }
  bool Ending() const { return ending_; }

  void OnMenu(AdminAction action);
  // The close box: hidden in the tray, the program runs on.
  void OnCloseBox();
  void OnTrayActivated();
  // The platform has new orders to look at: the window comes back from the tray and another order
  // manager opens in its new-order view.
  void OnNewOrderNotice();
  // "历史订单", the status window's "处理订单" and its hot key: the window comes back from the tray
  // with the order manager.
  void OpenOrderHistory();
  // What an order manager of this window works with.
  OrderManagerContext OrderManagerContextFor();
  // A message from the bus: 1280 is the front desk's answer (memo, log, answer flag); WM_CLOSE
  // ends the program; anything else is ignored.
  void OnBusMessage(const platform::BusMessage& m);
  // "接口设置": the dialog, then the bridge reloads its settings (on the bridge's thread).
  void OpenSettings();
  // Ends the program in order; a second request changes nothing.
  void EndProgram();
  // The administration windows' own connection to the store, opened on first use (the bridge's
  // connection belongs to its thread). Throws DatabaseError when the file cannot be opened.
  store::Database& MenuDb();

 private:
  AdminView& view_;
  AdminOptions options_;
  Dispatch dispatch_;
  std::unique_ptr<service::BridgeService> service_;
  std::unique_ptr<store::Database> menuDb_;
  bool ending_ = false;
};

}  // namespace orvanta::shoplink::ui
