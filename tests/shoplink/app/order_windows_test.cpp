// The order manager and the order detail dialog on Qt's offscreen platform (the application is
// the one windows_test.cpp sets up), over their real
// presenters, the main window, a real store and platform-sim as a real process: captions, grids
// and buttons whole at the default size (grabbed to PNG files for a person to look at), the
// review of a new order through the dialog, the table a dine-in order needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "admin_window.h"
#include "catalogue/file_rows.h"
#include "order_detail_dialog.h"
#include "order_manager_window.h"
#include "shoplink/support/menu_fixture.h"
#include "shoplink/support/platform_process.h"
#include "shoplink/support/shop_home.h"
#include "support/gbk.h"

namespace orvanta::shoplink::app {
namespace {

using orvanta::testing::G;
using shoplink::testing::NewOrder;
using shoplink::testing::PlatformProcess;

// Collects only visible headers, in column order, so hidden columns never appear in the expected
// lists.
QStringList Headers(const QTableWidget* grid) {
  QStringList headers;
  for (int c = 0; c < grid->columnCount(); ++c) {
    if (!grid->isColumnHidden(c)) headers << grid->horizontalHeaderItem(c)->text();
  }
  return headers;
}

// Every visible column at least as wide as its header's text.
void ExpectHeadersWhole(const QTableWidget* grid) {
  // Unlike a padded check, the column needs only the bare text advance of its header.
  const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
  for (int c = 0; c < grid->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    const QString text = grid->horizontalHeaderItem(c)->text();
    EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text))
        << grid->objectName().toStdString() << ": " << text.toStdString();
  }
}

// Buttons and labels at least as wide as their text needs.
void ExpectTextsWhole(QWidget* window) {
  // Only visible labels and push buttons are checked, each against its minimum size hint.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w)) continue;
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
  }
}

void Grab(QWidget* widget, const char* name) {
  const QString file = QString::fromStdString(
      (std::filesystem::temp_directory_path() / (std::string(name) + ".png")).string());
  // Files go to the system temporary folder, and a failed save fails the test.
  EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
}

// Members are built in declaration order, so the platform process already runs when its API URL
// goes into the settings, and admin_ is destroyed before the window it presents.
class OrderWindowsTest : public ::testing::Test {
 protected:
  OrderWindowsTest() {
    // Store account, key, default printer and an API address that points at the platform process.
    home_.Settings("IWSTOREUID=S1\r\nIWAPPKEY=K1\r\nDefaultPrinter=厨房\r\nIWAPIURL=" +
                   platform_.ApiUrl() + "\r\n");
    const std::vector<catalogue::TableRow> tables = {{"0101", G("A01"), "01", ""},
                                                     {"0201", G("包房1"), "01", ""}};
    // Writes the two tables into the shop folder, where the order windows and the detail dialog
    // look them up.
    catalogue::WriteRowFile<catalogue::TableRow>(home_.Folder(), tables);
    admin_ = std::make_unique<ui::AdminWindowPresenter>(adminWindow_, home_.Options());
    adminWindow_.Attach(admin_.get());
  }

  OrderManagerWindow* OrderWindow() {
    const auto windows = adminWindow_.findChildren<OrderManagerWindow*>();
    // Returns the newest window, so after a second one opens the lookup yields that one.
    return windows.isEmpty() ? nullptr : windows.last();
  }

  PlatformProcess platform_;
  shoplink::testing::ShopHome home_;
  AdminWindow adminWindow_;
  std::unique_ptr<ui::AdminWindowPresenter> admin_;
};

TEST_F(OrderWindowsTest, TheOrderManagerAtItsDefaultSize) {
  admin_->Service().Orders();  // the store is there
  {
    // The store is opened in its own scope so that it is closed before the order window reads the
    // same data.
    store::LocalStore store(home_.Folder());
    store.Db().Execute(
        "INSERT INTO ORDERFORM(ORDERID,ODATE,TEL,TYPE,CUSTOMER,DESKID,PEOPLES,TOTALPRICE) "
        "VALUES('20261213001','2026-12-13 12:05:00','13800138000',0,'王小姐','0101',2,76)");
  }
  admin_->OpenOrderHistory();
  OrderManagerWindow* window = OrderWindow();
  ASSERT_NE(window, nullptr);
  // Processing events lets the window lay out before sizes and visibility are checked.
  QApplication::processEvents();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("历史订单"));
  auto* stored = window->findChild<QTableWidget*>("storedOrderGrid");
  auto* lines = window->findChild<QTableWidget*>("lineGrid");
  auto* fresh = window->findChild<QTableWidget*>("newOrderGrid");
  ASSERT_TRUE(stored && lines && fresh);
  EXPECT_EQ(Headers(stored), (QStringList{"订单号", "订单时间", "客人", "电话", "类型", "就餐时间",
                                          "台号", "人数", "总价"}));
  EXPECT_EQ(Headers(lines),
            (QStringList{"行号", "编码", "品名", "数量", "单价", "单位", "其他要求"}));
  EXPECT_TRUE(stored->isVisible());
  EXPECT_FALSE(fresh->isVisible());
  ASSERT_EQ(stored->rowCount(), 1);
  // Selecting the stored order fills the detail fields, here the table 0101.
  stored->setCurrentCell(0, 1);
  EXPECT_EQ(window->findChild<QLineEdit*>("detailTable")->text(), QStringLiteral("0101"));
  for (const char* name :
       {"unprocessedButton", "processedButton", "searchButton", "exitButton", "printButton"}) {
    EXPECT_NE(window->findChild<QPushButton*>(name), nullptr) << name;
  }
  EXPECT_EQ(window->findChild<QPushButton*>("unprocessedButton")->text(),
            QStringLiteral("未处理(&M)"));
  EXPECT_EQ(window->findChild<QPushButton*>("printButton")->text(), QStringLiteral("打印(&P)"));
  // The date filter starts on today's date.
  EXPECT_EQ(window->findChild<QDateEdit*>("orderDate")->date(), QDate::currentDate());
  ExpectHeadersWhole(stored);
  ExpectTextsWhole(window);
  EXPECT_GE(window->width(), window->minimumSizeHint().width()) << "nothing cut at the right";
  EXPECT_FALSE(stored->horizontalScrollBar()->isVisible()) << "every column in view";
  Grab(&adminWindow_, "shoplink-order-manager-stored");

  // "历史订单" again shows the same window.
  admin_->OpenOrderHistory();
  // A second request brings back the existing window instead of opening another.
  EXPECT_EQ(adminWindow_.findChildren<OrderManagerWindow*>().size(), 1);

  // The platform is given two new orders; the second is built with a type argument of 1, and its
  // row shows 外卖.
  platform_.Post("/admin/new-orders",
                 nlohmann::json::array({NewOrder("W1001"), NewOrder("W1002", 1)}));
  // The 未处理 button switches to the new-order view and fetches these orders from the platform.
  window->findChild<QPushButton*>("unprocessedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("新订单"));
  EXPECT_TRUE(fresh->isVisible());
  EXPECT_FALSE(stored->isVisible());
  EXPECT_EQ(Headers(fresh), (QStringList{"订单编号", "客人", "电话", "类型", "地址", "时间", "台号",
                                         "备注", "", ""}));
  ASSERT_EQ(fresh->rowCount(), 2);
  EXPECT_EQ(fresh->item(1, 4)->text(), QStringLiteral("外卖"));
  // Cell positions count hidden columns too, unlike Headers(), so the buttons sit at columns 9 and
  // 10.
  auto* accept = qobject_cast<QPushButton*>(fresh->cellWidget(0, 9));
  auto* cancel = qobject_cast<QPushButton*>(fresh->cellWidget(0, 10));
  ASSERT_TRUE(accept && cancel);
  EXPECT_EQ(accept->text(), QStringLiteral("接受"));
  EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
  EXPECT_TRUE(window->ReloadTimer()->isActive());
  // The new-order view reloads every 10000 ms, that is every ten seconds.
  EXPECT_EQ(window->ReloadTimer()->interval(), 10000);
  ExpectHeadersWhole(fresh);
  Grab(&adminWindow_, "shoplink-order-manager-new");

  // A notice opens another window, in its new-order view.
  admin_->OnNewOrderNotice();
  // A notice always opens a further window rather than reusing the first, giving two.
  EXPECT_EQ(adminWindow_.findChildren<OrderManagerWindow*>().size(), 2);

  // "接受": the dialog reviews the order; "拒绝订单" refuses it at the platform.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<OrderDetailDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("operatorBox")->setText("009");
    dialog->findChild<QPushButton*>("refuseButton")->click();
  });
  accept->click();
  // The platform process records the decision: the order id, state "-1" for the refusal and the
  // operator typed into the dialog.
  const nlohmann::json decisions = platform_.Records()["decisions"];
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0]["id"], "W1001");
  EXPECT_EQ(decisions[0]["state"], "-1");
  EXPECT_EQ(decisions[0]["op"], "009");
  // The view reloads after the decision, so only the second order is left.
  EXPECT_EQ(fresh->rowCount(), 1) << "reloaded after the decision";
}

TEST_F(OrderWindowsTest, TheDetailDialogAtItsDefaultSize) {
  shoplink::testing::MenuFixture menu;
  catalogue::TZuotList tables(
      catalogue::CatalogueSource{home_.Folder(), catalogue::Variant::Shoplink});
  // Loads the tables the fixture wrote into the folder.
  tables.refresh();
  bridge::TO2Order order;
  nlohmann::json document = NewOrder("W2001");
  // Adds a second line, 01002, which the presenter below is told is sold out.
  document["list"].push_back({{"refid", "01002"},
                              {"name", "夫妻肺片"},
                              {"price", "32"},
                              {"qty", "1"},
                              {"unit", "例"},
                              {"memo", ""},
                              {"amt", "32"}});
  ASSERT_TRUE(order.PaserIWX(document.dump(), menu.menu, tables));

  ui::OrderDetailPresenter presenter(order, tables, {"01002"});
  OrderDetailDialog dialog(presenter);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("订单明细"));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  auto* approve = dialog.findChild<QPushButton*>("approveButton");
  auto* lines = dialog.findChild<QTableWidget*>("lines");
  ASSERT_TRUE(approve && lines);
  EXPECT_EQ(approve->text(), QStringLiteral("审核通过"));
  EXPECT_FALSE(approve->isEnabled()) << "a dish is sold out";
  EXPECT_EQ(Headers(lines), (QStringList{"菜品", "数量", "单价"}));
  EXPECT_EQ(lines->item(0, 1)->text(), QStringLiteral("2份"));
  EXPECT_EQ(lines->item(1, 1)->text(), QStringLiteral("已沽清"));
  auto* properties = dialog.findChild<QTableWidget*>("properties");
  ASSERT_EQ(properties->rowCount(), 9);
  EXPECT_EQ(properties->item(0, 0)->text(), QStringLiteral("订单号"));
  EXPECT_EQ(properties->item(0, 1)->text(), QStringLiteral("W2001"));
  // The viewport is at least as tall as all the rows together, so no property needs scrolling.
  EXPECT_GE(properties->viewport()->height(), properties->verticalHeader()->length())
      << "every property in view";
  ExpectHeadersWhole(lines);
  ExpectTextsWhole(&dialog);
  Grab(&dialog, "shoplink-order-detail");
  dialog.reject();
}

TEST_F(OrderWindowsTest, ADineInOrderIsApprovedOnceATableIsChosen) {
  shoplink::testing::MenuFixture menu;
  catalogue::TZuotList tables(
      catalogue::CatalogueSource{home_.Folder(), catalogue::Variant::Shoplink});
  tables.refresh();
  bridge::TO2Order order;
  ASSERT_TRUE(order.PaserIWX(NewOrder("W3001").dump(), menu.menu, tables));
  // No sold-out dishes here, so approval is held up only by the missing table.
  ui::OrderDetailPresenter presenter(order, tables, {});
  OrderDetailDialog dialog(presenter);
  dialog.show();
  QString asked;
  // Catches the message box raised when approval is pressed without a table and accepts it.
  QTimer::singleShot(0, [&asked] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = box->text();
      box->accept();
    }
  });
  dialog.findChild<QPushButton*>("approveButton")->click();
  EXPECT_EQ(asked, QStringLiteral("请选择桌台！"));
  // The refusal leaves the dialog open for a table to be chosen.
  EXPECT_TRUE(dialog.isVisible());
  auto* choice = dialog.findChild<QComboBox*>("tableChoice");
  // The two tables from the folder; index 1 is 0201.
  ASSERT_EQ(choice->count(), 2);
  choice->setCurrentIndex(1);
  // A programmatic index change does not emit activated, so the signal is emitted by hand to reach
  // the presenter.
  emit choice->activated(1);
  // Property row 5 now shows the chosen table.
  EXPECT_EQ(dialog.findChild<QTableWidget*>("properties")->item(5, 1)->text(),
            QStringLiteral("0201"));
  dialog.findChild<QPushButton*>("approveButton")->click();
  EXPECT_EQ(OrderDetailDialog::ResultOf(dialog.result()), ui::DialogResult::kApprove);
  // Approval writes the chosen table into the order itself.
  EXPECT_EQ(order.FtableId, "0201");
  EXPECT_EQ(order.Fwaiterid, "005");
}

}  // namespace
}  // namespace orvanta::shoplink::app
