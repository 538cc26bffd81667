/*
 * Builds the administration main window as a Qt view that forwards menu, tray and close-box events
 * to the attached presenter and carries out what the presenter asks through the AdminView methods.
 * The central MDI area holds order manager windows, a hidden read-only memo collects answer
 * messages, and a tray icon, when the platform has a notification area, brings the window back.
 * Each event handler checks presenter_ first, so events that arrive before Attach are dropped. The
 * close box only reaches the presenter until EndProgram sets ending_; after that a close is
 * accepted.
 */
#include "admin_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>

#include "qt_text.h"

#include "dish_window.h"
#include "order_manager_window.h"
#include "row_editor_window.h"
#include "settings_dialog_view.h"
#include "table_window.h"

namespace orvanta::shoplink::app {
namespace {

// The memo keeps the latest answer messages only: the bridge runs for weeks.
constexpr int kMaxMemoLines = 1000;

}  // namespace

AdminWindow::AdminWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(Q(ui::kAdminCaption));
  setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The order manager and the administration windows open inside it.
  area_ = new QMdiArea(this);
  setCentralWidget(area_);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("messageMemo");
  memo_->setReadOnly(true);
  // Once 1000 blocks are held the oldest are dropped, so the memo's memory stays bounded.
  memo_->setMaximumBlockCount(kMaxMemoLines);
  memo_->hide();

  for (const ui::Menu& menu : ui::AdminMenu()) {
    QMenu* m = menuBar()->addMenu(Q(menu.caption));
    for (const ui::MenuItem& item : menu.items) {
      // An empty caption in the menu table stands for a separator.
      if (item.caption.empty()) {
        m->addSeparator();
        continue;
      }
      QAction* action = m->addAction(Q(item.caption));
      action->setEnabled(item.enabled);
      // The action value is copied into the lambda so each menu entry reports its own action after
      // the loop moves on.
      const ui::AdminAction which = item.action;
      connect(action, &QAction::triggered, this, [this, which] {
        if (presenter_) presenter_->OnMenu(which);
      });
    }
  }

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveNetIcon), this);
    tray_->setToolTip(Q(ui::kAdminCaption));
    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(Q(ui::kAdminCaption), this, [this] {
      if (presenter_) presenter_->OnTrayActivated();
    });
    trayMenu->addAction(QStringLiteral("接口设置"), this, [this] {
      if (presenter_) presenter_->OnMenu(ui::AdminAction::kSetup);
    });
    tray_->setContextMenu(trayMenu);
    // Context is the right click that opens the tray menu; any other activation asks the presenter
    // to restore the window.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r != QSystemTrayIcon::Context && presenter_) presenter_->OnTrayActivated();
    });
    tray_->show();
  }
  resize(900, 640);
}

AdminWindow::~AdminWindow() = default;

void AdminWindow::AppendMessage(const std::string& line) { memo_->appendPlainText(Q(line)); }

void AdminWindow::HideToTray() {
  // Without a notification area the window would be out of reach: it stays on the task bar.
  if (tray_ == nullptr && isVisible()) {
    showMinimized();
    return;
  }
  hide();
}

void AdminWindow::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
}

void AdminWindow::ShowSettingsDialog(settings::SettingsDialogPresenter& dialog) {
  SettingsDialogView view(dialog, this);
  view.exec();
}

void AdminWindow::OpenFile(const std::filesystem::path& file) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void AdminWindow::ShowDishWindow(const std::filesystem::path& folder) {
  // One dish window: asked again, the open one comes to the front.
  if (!dishWindow_) {
    try {
      // A constructor that throws leaves dishWindow_ null, so the next request tries again.
      dishWindow_ = new DishWindow(folder);
    } catch (const std::exception& e) {
      QMessageBox::warning(this, Q(ui::kDishWindowCaption), Q(e.what()));
      return;
    }
  }
  dishWindow_->showMaximized();
  dishWindow_->raise();
  dishWindow_->activateWindow();
}

void AdminWindow::ShowRowWindow(ui::RowTable& table) {
  RowEditorWindow window(table, this);
  window.exec();
}

void AdminWindow::OpenTableWindow(store::Database& db) {
  auto* window = new TableWindow(db, this);
  window->showMaximized();
}

void AdminWindow::OpenOrderManager(ui::OrderWindowOpening how) {
  if (presenter_ == nullptr) return;
  // orderHistory_ is a QPointer: once its sub-window closes and is deleted it reads null, and a
  // fresh manager is opened instead.
  if (how == ui::OrderWindowOpening::kHistory && orderHistory_) {
    area_->setActiveSubWindow(orderHistory_);
    orderHistory_->showMaximized();
    return;
  }
  OrderManagerWindow* window = nullptr;
  try {
    window = new OrderManagerWindow(presenter_->OrderManagerContextFor());
  } catch (const std::exception& e) {
    QMessageBox::critical(this, Q(ui::kOrderManagerCaption), Q(e.what()));
    return;
  }
  QMdiSubWindow* sub = area_->addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(window->windowTitle());
  connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
  connect(window, &OrderManagerWindow::closeRequested, sub, &QWidget::close);
  sub->showMaximized();
  // OnShown runs after the sub-window is shown maximized; only a history opening is remembered, so
  // new-order windows are never reused.
  window->Presenter().OnShown();
  if (how == ui::OrderWindowOpening::kNewOrders) {
    window->Presenter().OnNewOrderView();
  } else {
    orderHistory_ = sub;
  }
}

void AdminWindow::EndProgram() {
  // ending_ is set before the signal is emitted, so a close that follows endRequested is accepted
  // by closeEvent.
  ending_ = true;
  emit endRequested();
}

void AdminWindow::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  // In every other case the close is ignored and the presenter decides what the close box does.
  event->ignore();
  if (presenter_) presenter_->OnCloseBox();
}

}  // namespace orvanta::shoplink::app
