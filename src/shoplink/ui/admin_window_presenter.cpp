/*
 * Turns the main window's menu choices, close box, tray clicks and bus messages into calls on the
 * view and on the bridge service that the constructor creates. Work crosses threads in both
 * directions through dispatch_: the service's status lines are queued onto the window's thread
 * with toWindow, and a settings reload is queued onto the bridge's thread with toBridge. Row
 * windows and the table window share menuDb_, a second store connection opened on first use, apart
 * from the bridge's own. EndProgram runs the view's shutdown at most once, guarded by ending_.
 */
#include "shoplink/ui/admin_window_presenter.h"

#include "platform/ini_file.h"
#include "shoplink/settings/bridge_settings.h"
#include "shoplink/ui/taste_rows.h"

namespace orvanta::shoplink::ui {

// Separators are empty captions. Their action is kClose, but they are disabled, so they never send
// it; only the last entry sends kClose. The two TXT entries are disabled and fall to OnMenu's
// default branch.
std::vector<Menu> AdminMenu() {
  using A = AdminAction;
  return {
      {"资料管理",
       {{"菜谱管理", A::kCaipMgr, true},
        {"桌台维护", A::kDeskMgr, true},
        {"客户要求", A::kKouw, true},
        {"", A::kClose, false},
        {"从TXT导入", A::kImportTxt, false},
        {"导出到TXT", A::kExportTxt, false}}},
      {"订单管理", {{"历史订单", A::kOrders, true}}},
      {"系统设置",
       {{"接口设置", A::kSetup, true},
        {"查看日志", A::kShowLog, true},
        {"", A::kClose, false},
        {"关闭", A::kClose, true}}},
  };
}

AdminWindowPresenter::AdminWindowPresenter(AdminView& view, AdminOptions options, Dispatch dispatch)
    : view_(view), options_(std::move(options)), dispatch_(std::move(dispatch)) {
  // The options are read from options_, not from the parameter, because the parameter has already
  // been moved into options_ in the initialiser list.
  service::ServiceOptions serviceOptions;
  serviceOptions.folder = options_.folder;
  serviceOptions.ownHandle = options_.ownHandle;
  serviceOptions.frontDeskHandle = options_.frontDeskHandle;
  serviceOptions.poster = options_.poster;
  // Lines come from the bridge's thread during ticks: they reach the memo on the window's.
  serviceOptions.status = [this](const std::string& line) {
    // The line is captured by value because the reference passed in is gone by the time the window
    // thread runs the closure. service_ is declared after view_ and dispatch_, so it is destroyed
    // before them.
    dispatch_.toWindow([this, line] { view_.AppendMessage(line); });
  };
  service_ = std::make_unique<service::BridgeService>(std::move(serviceOptions));
}

AdminWindowPresenter::~AdminWindowPresenter() = default;

void AdminWindowPresenter::OnMenu(AdminAction action) {
  switch (action) {
    case AdminAction::kSetup:
      OpenSettings();
      return;
    case AdminAction::kOrders:
      OpenOrderHistory();
      return;
    case AdminAction::kShowLog:
      // The log that opens is the one the service is writing to at that moment.
      view_.OpenFile(service_->Log().CurrentFile());
      return;
    case AdminAction::kClose:
      view_.HideToTray();
      return;
    case AdminAction::kCaipMgr:
      view_.ShowDishWindow(options_.folder);
      return;
    case AdminAction::kKouw:
    // The two actions share one try, so a store that cannot be opened (MenuDb throws
    // DatabaseError) becomes a memo line instead of an exception leaving the menu handler.
    case AdminAction::kDeskMgr:
      try {
        if (action == AdminAction::kKouw) {
          // TasteRows only has to live while ShowRowWindow is modal; the call returns when the
          // window closes.
          TasteRows tastes(MenuDb());
          view_.ShowRowWindow(tastes);
        } else {
          // The table window is not modal and outlives this call, so it is handed the long-lived
          // connection itself.
          view_.OpenTableWindow(MenuDb());
        }
      } catch (const store::DatabaseError& e) {
        view_.AppendMessage(std::string("打开数据库失败：") + e.what());
      }
      return;
    default:
      // The administration windows and the catalogue files are not reachable from here yet; their
      // entries are disabled, so nothing arrives here but by mistake.
      return;
  }
}

void AdminWindowPresenter::OnCloseBox() { view_.HideToTray(); }

void AdminWindowPresenter::OnTrayActivated() { view_.RestoreFromTray(); }

void AdminWindowPresenter::OnNewOrderNotice() {
  view_.RestoreFromTray();
  view_.OpenOrderManager(OrderWindowOpening::kNewOrders);
}

void AdminWindowPresenter::OpenOrderHistory() {
  view_.RestoreFromTray();
  view_.OpenOrderManager(OrderWindowOpening::kHistory);
}

OrderManagerContext AdminWindowPresenter::OrderManagerContextFor() {
  OrderManagerContext context;
  // Every closure captures this, so a context must not be used after the presenter is destroyed.
  // defaultPrinter reads the settings on each call, so a reload is seen without building a new
  // context.
  context.desk = &service_->Orders();
  context.bridgeBusy = [this] { return service_->Busy(); };
  context.folder = options_.folder;
  context.menu = &service_->Menu();
  context.defaultPrinter = [this] { return service_->Settings().defaultPrinter; };
  context.print = options_.print;
  context.clock = service_->Log().GetClock();
  context.dispatch = dispatch_;
  return context;
}

void AdminWindowPresenter::OnBusMessage(const platform::BusMessage& m) {
  if (m.msg == platform::kMsgExchange) {
    // FrontDeskAnswered gives back the text that goes into the memo.
    view_.AppendMessage(service_->FrontDeskAnswered(m.wParam, m.lParam));
  } else if (m.msg == platform::kMsgClose) {
    EndProgram();
  }
}

void AdminWindowPresenter::OpenSettings() {
  platform::IniFile ini(settings::SettingsPath(options_.folder));
  std::vector<std::string> printers;
  // Without a printer source, the dialog gets an empty printer list.
  if (options_.installedPrinters) printers = options_.installedPrinters();
  settings::SettingsDialogPresenter dialog(ini, service_->Settings().storeId, std::move(printers));
  view_.ShowSettingsDialog(dialog);
  // The reload is queued only after the modal dialog has returned, that is, after the dialog has
  // written the ini file.
  dispatch_.toBridge([this] { service_->ReloadSettings(); });
}

store::Database& AdminWindowPresenter::MenuDb() {
  if (!menuDb_) {
    // If the open throws, menuDb_ stays null, so the next call tries again.
    menuDb_ = std::make_unique<store::Database>(options_.folder / store::kDatabaseFileName);
  }
  return *menuDb_;
}

void AdminWindowPresenter::EndProgram() {
  // A second WM_CLOSE, or any other repeated request, returns here without calling the view again.
  if (ending_) return;
  ending_ = true;
  view_.EndProgram();
}

}  // namespace orvanta::shoplink::ui
