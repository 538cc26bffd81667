// shoplink's windows on Qt's offscreen platform, each over its real presenter and a real program
// folder: the captions and texts, the menus, the tray life, the status window's timer and the
// settings dialog writing radaru.ini.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "admin_window.h"
#include "order_manager_window.h"
#include "settings_dialog_view.h"
#include "shoplink/support/shop_home.h"
#include "status_window.h"
#include "support/offscreen_application.h"

namespace orvanta::shoplink::app {
namespace {

using shoplink::testing::ShopHome;

// Installs the offscreen application once for this test binary, before any widget is created.
[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("shoplink_window_tests"));

class WindowsTest : public ::testing::Test {
 protected:
  // Must run first in each test: it writes the settings into the shop folder, then attaches a
  // presenter to each window; the status presenter works through the admin presenter.
  void Start(std::string_view settings = "") {
    home_.Settings(settings);
    admin_ = std::make_unique<ui::AdminWindowPresenter>(adminWindow_, home_.Options());
    adminWindow_.Attach(admin_.get());
    status_ = std::make_unique<ui::StatusWindowPresenter>(statusWindow_, *admin_);
    statusWindow_.Attach(status_.get());
  }

  // Renders a menu compactly: a separator as "-", and a disabled entry with "(off)" after its
  // text.
  QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions) {
      texts << (a->isSeparator() ? QStringLiteral("-")
                                 : a->text() + (a->isEnabled() ? "" : QStringLiteral("(off)")));
    }
    return texts;
  }

  // Clicks the button `text` of the next modal message box.
  static void AnswerNextBox(QMessageBox::StandardButton button) {
    // Queued at zero delay so it runs inside the modal box's event loop once the box is open.
    QTimer::singleShot(0, [button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->button(button)->click();
    });
  }

  // How often the window asked for the program's end.
  int Ends() {
    // The connection is made on the first call only, so a test calls Ends() before the event it
    // counts; later calls just read the counter.
    if (!endWatched_) {
      endWatched_ = true;
      QObject::connect(&adminWindow_, &AdminWindow::endRequested, [this] { ++ends_; });
    }
    return ends_;
  }

  // Runs the event loop until `done` or `ms` have passed.
  template <typename F>
  static bool WaitUntil(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  }

  ShopHome home_;
  bool endWatched_ = false;
  int ends_ = 0;
  // Declared before the presenters, so the presenters are destroyed first.
  AdminWindow adminWindow_;
  StatusWindow statusWindow_;
  std::unique_ptr<ui::AdminWindowPresenter> admin_;
  std::unique_ptr<ui::StatusWindowPresenter> status_;
};

TEST_F(WindowsTest, AdminWindowCaptionMenuAndTrayLife) {
  Start();
  EXPECT_EQ(adminWindow_.windowTitle(), QStringLiteral("资料维护"));
  EXPECT_FALSE(adminWindow_.isVisible()) << "it starts in the notification area";
  QStringList menus;
  for (QAction* top : adminWindow_.menuBar()->actions()) {
    menus << top->text() + ": " + Texts(top->menu()->actions()).join(' ');
  }
  // Entries come from Texts(): the two TXT entries are disabled and a separator sits before them.
  EXPECT_EQ(menus, (QStringList{
                       "资料管理: 菜谱管理 桌台维护 客户要求 - 从TXT导入(off) "
                       "导出到TXT(off)",
                       "订单管理: 历史订单",
                       "系统设置: 接口设置 查看日志 - 关闭",
                   }));

  // Hidden behind the tray icon; where the desktop has no notification area (as here) the window
  // is minimised instead, so that it stays within reach.
  auto inTray = [this] {
    return adminWindow_.Tray() ? !adminWindow_.isVisible() : adminWindow_.isMinimized();
  };
  // Activation brings the window out of the tray; the next activation below does the same after it
  // was sent back.
  admin_->OnTrayActivated();
  EXPECT_TRUE(adminWindow_.isVisible());
  EXPECT_FALSE(inTray());
  // The close event is ignored, so close() reports false and the window returns to the tray.
  EXPECT_FALSE(adminWindow_.close()) << "the close box is refused";
  EXPECT_TRUE(inTray());

  admin_->OnTrayActivated();
  EXPECT_FALSE(inTray());
  // The last entry of the third menu, 关闭, sends the window to the tray in the same way.
  QAction* close = adminWindow_.menuBar()->actions().at(2)->menu()->actions().last();
  close->trigger();
  EXPECT_TRUE(inTray());
}

TEST_F(WindowsTest, AdminWindowKeepsAnswerMessagesAndEndsOnWmClose) {
  Start();
  // Connects the end counter before any message arrives.
  Ends();
  // The second and third values appear in the memo as WParam and LParam, and this message asks for
  // no end.
  admin_->OnBusMessage({1280, 0, 1});
  auto* memo = adminWindow_.findChild<QPlainTextEdit*>("messageMemo");
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isVisible());
  EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("GetMessage WParam:0 LParam:1")));
  EXPECT_EQ(Ends(), 0);
  // A message with code 16 raises endRequested exactly once.
  admin_->OnBusMessage({16, 0, 0});
  EXPECT_EQ(Ends(), 1);
  EXPECT_TRUE(adminWindow_.close()) << "once the program ends the window closes";
}

TEST_F(WindowsTest, StatusWindowShapeTextsAndMenu) {
  Start();
  statusWindow_.show();
  status_->OnShown();
  // OnShown gives the window its fixed 203 by 28 pixel size.
  EXPECT_EQ(statusWindow_.size(), QSize(203, 28));
  const Qt::WindowFlags flags = statusWindow_.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  // Opacity 235 of 255, about 0.92.
  EXPECT_NEAR(statusWindow_.windowOpacity(), 235 / 255.0, 0.01);

  auto* label = statusWindow_.findChild<QLabel*>("statusLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("启动中 ..."));
  EXPECT_EQ(label->toolTip(), QStringLiteral("订单处理热键 CTRL + ALT + X"));
  auto* button = statusWindow_.findChild<QToolButton*>("menuButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("菜单"));
  // The tool button opens the window's own popup menu.
  EXPECT_EQ(button->menu(), statusWindow_.PopupMenu());
  EXPECT_EQ(Texts(statusWindow_.PopupMenu()->actions()), (QStringList{"处理订单", "设置", "退出"}));
}

// A double click on the status window's edge opens "接口设置"; on its label, which fills most of
// it, the order history inside the main window (one window, however often it is asked for).
TEST_F(WindowsTest, StatusWindowDoubleClicksOpenTheSettingsOrTheOrderHistory) {
  Start("IWSTOREUID=S1\r\nIWAPPKEY=K1\r\n");
  statusWindow_.show();
  status_->OnShown();
  auto* label = statusWindow_.findChild<QLabel*>("statusLabel");
  ASSERT_NE(label, nullptr);
  int opened = 0;
  // Counts settings dialogs that open modally and closes each one.
  QTimer::singleShot(0, [&opened] {
    if (auto* dialog = qobject_cast<SettingsDialogView*>(QApplication::activeModalWidget())) {
      ++opened;
      dialog->reject();
    }
  });
  // Point (1, 1) of the window lies outside the label, on its edge.
  QMouseEvent edge(QEvent::MouseButtonDblClick, QPoint(1, 1),
                   statusWindow_.mapToGlobal(QPoint(1, 1)), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&statusWindow_, &edge);
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  // The timer is stopped while the dialog is open and started again when it closes.
  EXPECT_TRUE(statusWindow_.Timer()->isActive()) << "the timer runs again after the dialog";

  // Double clicks on the label, at its centre and at its corner, both go to the order history
  // rather than the settings.
  for (const QPoint at : {label->rect().center(), QPoint(1, 1)}) {
    QMouseEvent click(QEvent::MouseButtonDblClick, at, label->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &click);
    QApplication::processEvents();
  }
  // Still one, so no label click opened the settings dialog.
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(adminWindow_.isVisible() && !adminWindow_.isMinimized());
  // Asked for twice, the order history is still one window inside the main window.
  EXPECT_EQ(adminWindow_.findChildren<OrderManagerWindow*>().size(), 1);
}

// The width a label's text needs where a Chinese font draws it: a Chinese character takes at
// least one em (a machine without such a font draws narrower boxes).
int NeededWidth(const QLabel& label) {
  const QFontMetrics metrics = label.fontMetrics();
  // One em taken as the font's pixel size.
  const int em = QFontInfo(label.font()).pixelSize();
  int width = 0;
  for (const QChar c : label.text()) {
    const int advance = metrics.horizontalAdvance(c);
    // From U+2E80 upward each character counts at least one em: with em 12 and an advance of 9, 启
    // adds 12, while ASCII adds its bare advance.
    width += c.unicode() >= 0x2E80 ? std::max(em, advance) : advance;
  }
  return width;
}

// Every text the status label can show fits the 203-pixel window whole, and the settings dialog
// gives each caption the width its text needs.
TEST_F(WindowsTest, TextsAreWholeAtTheDefaultSize) {
  Start();
  statusWindow_.show();
  status_->OnShown();
  auto* label = statusWindow_.findChild<QLabel*>("statusLabel");
  ASSERT_NE(label, nullptr);
  for (const char* text :
       {"启动中 ...", "请先设置门店账号！", "网上餐厅在线", "网上餐厅故障！",
        "网上餐厅故障！无法连接", "网上餐厅故障！HTTP 500", "网上餐厅故障！应答过长",
        "网上餐厅故障！网络错误", "收到订单999 付款999笔", "99笔付款未结账！"}) {
    // Sets each text directly, without waiting for a tick to produce it.
    statusWindow_.SetLabel(text);
    QApplication::processEvents();
    // The contents rectangle excludes margins, so the text must fit inside them.
    EXPECT_GE(label->contentsRect().width(), NeededWidth(*label)) << text;
  }
  auto* button = statusWindow_.findChild<QToolButton*>("menuButton");
  EXPECT_GE(button->width(), button->sizeHint().width());

  platform::IniFile ini(home_.Folder() / "radaru.ini");
  // A presenter with no store and two printers, enough to fill every field.
  settings::SettingsDialogPresenter presenter(ini, "", {"厨房", "Front-Desk"});
  SettingsDialogView dialog(presenter);
  dialog.show();
  QApplication::processEvents();
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    const QString name = w->metaObject()->className();
    // Word-wrapped labels are checked by the height their width needs; other labels and buttons by
    // width.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
      continue;
    }
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
    EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString();
  }
  // Group titles are checked against their plain text width.
  for (auto* group : dialog.findChildren<QGroupBox*>()) {
    EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()))
        << group->title().toStdString();
  }

  adminWindow_.show();
  QApplication::processEvents();
  EXPECT_GE(adminWindow_.menuBar()->width(), adminWindow_.menuBar()->sizeHint().width());
}

TEST_F(WindowsTest, StatusWindowTimerDrivesTheTick) {
  Start();
  statusWindow_.show();
  status_->OnShown();
  EXPECT_TRUE(statusWindow_.Timer()->isActive());
  // The first tick comes after 1000 ms; after it the interval becomes 10000 ms.
  EXPECT_EQ(statusWindow_.Timer()->interval(), 1000);
  auto* label = statusWindow_.findChild<QLabel*>("statusLabel");
  // The first tick comes after a second; without a store account it asks for one.
  EXPECT_TRUE(
      WaitUntil([&] { return label->text() == QStringLiteral("请先设置门店账号！"); }, 5000))
      << label->text().toStdString();
  EXPECT_TRUE(statusWindow_.Timer()->isActive());
  EXPECT_EQ(statusWindow_.Timer()->interval(), 10000);
}

TEST_F(WindowsTest, StatusWindowAsksBeforeItCloses) {
  Start();
  statusWindow_.show();
  status_->OnShown();
  Ends();
  // Answering No keeps the window open and asks for no end.
  AnswerNextBox(QMessageBox::No);
  EXPECT_FALSE(statusWindow_.close());
  EXPECT_TRUE(statusWindow_.isVisible());
  EXPECT_EQ(Ends(), 0);

  // Answering Yes ends once and stops the timer.
  AnswerNextBox(QMessageBox::Yes);
  statusWindow_.close();
  EXPECT_EQ(Ends(), 1);
  EXPECT_FALSE(statusWindow_.Timer()->isActive());
}

TEST_F(WindowsTest, SettingsDialogShowsAndSavesTheBridgeKeys) {
  Start(
      "IWSTOREUID=S1\r\nIWAPPKEY=K1\r\nDCKT=1\r\nLocalPrint=0\r\nDefaultPrinter=厨房\r\n"
      "WXDEBUG=1\r\n");
  platform::IniFile ini(home_.Folder() / "radaru.ini");
  // The two printers fill the combo box, so it holds two entries.
  settings::SettingsDialogPresenter presenter(ini, "S1", {"厨房", "Front-Desk"});
  SettingsDialogView dialog(presenter);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("接口设置"));
  QStringList groups;
  for (auto* g : dialog.findChildren<QGroupBox*>()) groups << g->title();
  EXPECT_EQ(groups, (QStringList{"微信设置", "订单打印"}));
  bool hintShown = false;
  for (auto* l : dialog.findChildren<QLabel*>()) {
    // Accumulates over all labels, since the hint may sit in any of them.
    hintShown |= l->text() == QStringLiteral("如果后台不支持，可以在这边直接指定打印机输出账单");
  }
  EXPECT_TRUE(hintShown);

  auto* key = dialog.findChild<QLineEdit*>("edtiwxAppKey");
  auto* store = dialog.findChild<QLineEdit*>("edtiwxShopid");
  auto* kt = dialog.findChild<QCheckBox*>("cbOrderKT");
  auto* printer = dialog.findChild<QComboBox*>("cbDefaultPrinter");
  auto* localPrint = dialog.findChild<QCheckBox*>("cbLocalPrint");
  ASSERT_TRUE(key && store && kt && printer && localPrint);
  EXPECT_EQ(key->text(), "K1");
  EXPECT_EQ(store->text(), "S1");
  EXPECT_TRUE(kt->isChecked());
  EXPECT_EQ(kt->text(), QStringLiteral("下单前发送开台（KT）指令"));
  EXPECT_EQ(localPrint->text(), QStringLiteral("自动打印："));
  EXPECT_FALSE(localPrint->isChecked());
  EXPECT_EQ(printer->currentText(), QStringLiteral("厨房"));
  EXPECT_EQ(printer->count(), 2);

  // A line break pasted into a field must not become a key of its own.
  store->setText(QStringLiteral("S2\nIWAPPKEY=evil"));
  kt->setChecked(false);
  localPrint->setChecked(true);
  // The printer is set through the combo box's edit text.
  printer->setEditText("Front-Desk");
  dialog.findChild<QPushButton*>("btnSave")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::string written = home_.Ini();
  // Each expected line is looked for as a substring of the written file.
  for (const char* line : {"IWSTOREUID=S2 IWAPPKEY=evil", "IWAPPKEY=K1", "DCKT=0", "LocalPrint=1",
                           "DefaultPrinter=Front-Desk", "WXDEBUG=1"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  }
  // No line of the file starts with the pasted key.
  EXPECT_EQ(written.find("\nIWAPPKEY=evil"), std::string::npos) << written;
}

TEST_F(WindowsTest, SettingsDialogCancelWritesNothing) {
  Start("IWSTOREUID=S1\r\nIWAPPKEY=K1\r\n");
  const std::string before = home_.Ini();
  platform::IniFile ini(home_.Folder() / "radaru.ini");
  // An empty printer list is enough, since nothing is saved.
  settings::SettingsDialogPresenter presenter(ini, "S1", {});
  SettingsDialogView dialog(presenter);
  dialog.findChild<QLineEdit*>("edtiwxShopid")->setText("S9");
  dialog.findChild<QPushButton*>("btnCancel")->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Cancelling leaves the file exactly as it was, byte for byte.
  EXPECT_EQ(home_.Ini(), before);
}

}  // namespace
}  // namespace orvanta::shoplink::app
