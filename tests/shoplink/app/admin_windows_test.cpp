// The taste, category, area, table type and table windows on Qt's offscreen platform over a real
// database file: captions, headers whole at the default size, typing into the grid reaching the
// store, the closed drop-down lists, the tree, and the refusal message boxes. With ORVANTA_GRABS
// set, each window is grabbed to a PNG there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <QMenu>
#include <QMenuBar>

#include "admin_window.h"
#include "row_editor_window.h"
#include "row_grid.h"
#include "shoplink/support/schema_store.h"
#include "shoplink/support/shop_home.h"
#include "shoplink/ui/area_rows.h"
#include "shoplink/ui/category_rows.h"
#include "shoplink/ui/taste_rows.h"
#include "support/offscreen_application.h"
#include "table_window.h"

namespace orvanta::shoplink::app {
namespace {

// Registers the offscreen application for the whole test binary; the test framework owns the
// environment object, and the constant only makes the registration run during static
// initialisation.
[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("shoplink_admin_window_tests"));

// Fixture over a real schema store that provides Db() and Scalar(). It seeds two top categories,
// one dish under 热菜, one taste, two table types, one area and one table of each type.
class AdminWindows : public testing::SchemaStore {
 protected:
  AdminWindows() {
    // The dish under category 01 is what makes the later delete of 热菜 refused, and table 0101 of
    // type 1 is what the tree filter later moves out of 大厅.
    Db().Execute(
        "INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜',''),('02','凉菜','');"
        "INSERT INTO CAIP(ID,Name,CateID) VALUES('01001','宫保鸡丁','01');"
        "INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE,REQ_QCODE) VALUES('001','少辣',0,'SL');"
        "INSERT INTO ZHUOTLX(ID,Name) VALUES('1','大厅'),('2','包房');"
        "INSERT INTO KONGJ(ID,Name) VALUES('A','一楼');"
        "INSERT INTO ZHUOT(DESK_ID,DESKNAME,DESKCATE,DESK_AREAID,SEATS) VALUES"
        "('0101','A01','1','A',4),('0201','包房1','2','A',10);");
  }

  // Every shown header of the grid is whole at the window's size.
  static void ExpectHeadersWhole(RowGrid* grid) {
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
      if (grid->isColumnHidden(c)) continue;
      const QString header = grid->horizontalHeaderItem(c)->text();
      // Allows 8 pixels beyond the header text's advance for the header's own padding.
      EXPECT_LE(metrics.horizontalAdvance(header) + 8, grid->columnWidth(c))
          << header.toStdString();
    }
  }

  static void Grab(QWidget* window, const char* name) {
    // Showing the window and processing events lays it out before any grab, so the PNG shows the
    // final layout.
    window->show();
    QApplication::processEvents();
    // Files are written only when the variable names a folder; otherwise the window is only shown.
    if (const char* folder = std::getenv("ORVANTA_GRABS")) {
      window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
  }

  // Clicks `button` of the next message box and keeps its text.
  void AnswerNextBox(QMessageBox::StandardButton button) {
    // A zero-delay timer fires inside the modal box's own event loop, so the answer must be queued
    // before the click that opens the box.
    QTimer::singleShot(0, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A failed assertion here returns only from the lambda, not from the test, so the box is
      // then left open.
      ASSERT_NE(box, nullptr);
      boxes_ << box->text();
      box->button(button)->click();
    });
  }

  // Texts of the answered boxes, in the order they appeared.
  QStringList boxes_;
};

TEST_F(AdminWindows, TypingATasteStoresItWithItsIdentifierAndQuickCode) {
  ui::TasteRows tastes(Db());
  RowEditorWindow window(tastes);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("口味选项设置"));
  RowGrid* grid = window.Grid();
  // Column 1 is hidden, so the identifier is not edited by hand.
  EXPECT_TRUE(grid->isColumnHidden(1));
  // Two rows: the one stored taste and the empty row that takes a new entry.
  ASSERT_EQ(grid->rowCount(), 2);
  ExpectHeadersWhole(grid);
  grid->setCurrentCell(1, 2);
  grid->item(1, 2)->setText(QStringLiteral("Chef's 加辣"));
  // Typing into the empty row marks it "+" as a new, unsaved row.
  EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("+"));
  window.findChild<QPushButton*>("saveButton")->click();
  // The doubled quote escapes the apostrophe in SQL; the stored identifier follows 001 as 002, and
  // the quick code for this name is "Chef's JL".
  EXPECT_EQ(Scalar("SELECT REQ_ID||'/'||REQ_QCODE||'/'||REQ_TYPE FROM KOUW WHERE "
                   "REQ_NAME='Chef''s 加辣'"),
            "002/Chef's JL/0");
  EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("002"));
  // After the save a fresh empty row is appended again.
  EXPECT_EQ(grid->rowCount(), 3);
  Grab(&window, "taste_window");
}

TEST_F(AdminWindows, ACategoryWithDishesIsRefusedWithTheWindowsText) {
  ui::CategoryRows categories(Db(), "");
  RowEditorWindow window(categories);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("类别大类设置"));
  EXPECT_TRUE(window.Grid()->isColumnHidden(3));
  EXPECT_TRUE(window.Grid()->isColumnHidden(4));
  ExpectHeadersWhole(window.Grid());
  Grab(&window, "category_window");
  // Row 0 is 热菜, the category that owns the seeded dish.
  window.Grid()->setCurrentCell(0, 1);
  AnswerNextBox(QMessageBox::Ok);                                      // the question
  // The refusal appears only after the question is answered, so its answer is armed 50 ms later,
  // once the first box has closed.
  QTimer::singleShot(50, [this] { AnswerNextBox(QMessageBox::Ok); });  // the refusal
  window.findChild<QPushButton*>("deleteButton")->click();
  EXPECT_EQ(boxes_, (QStringList{QStringLiteral("确定要删除类别 [热菜] 么？"),
                                 QStringLiteral("此类别关联有菜品，不能删除")}));
  // Both categories remain, so a refused delete removes nothing.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LEIB1"), "2");
  // A parent identifier with a caption gives the subcategory window, whose title carries that
  // caption.
  ui::CategoryRows children(Db(), "01", "热菜(01)");
  RowEditorWindow sub(children);
  EXPECT_EQ(sub.windowTitle(), QStringLiteral("小类设置 - 热菜(01)"));
}

TEST_F(AdminWindows, AreaAndTypeWindowsShowTheirColumns) {
  ui::AreaRows areas(Db());
  RowEditorWindow areaWindow(areas);
  EXPECT_EQ(areaWindow.windowTitle(), QStringLiteral("餐桌区域设置"));
  EXPECT_TRUE(areaWindow.Grid()->isColumnHidden(3));
  ExpectHeadersWhole(areaWindow.Grid());
  Grab(&areaWindow, "area_window");
  ui::TableTypeRows types(Db());
  RowEditorWindow typeWindow(types);
  // The table type window shows five columns and keeps column 4 visible, unlike the area window,
  // which hides column 3.
  EXPECT_EQ(typeWindow.Grid()->columnCount(), 5);
  EXPECT_FALSE(typeWindow.Grid()->isColumnHidden(4));
  Grab(&typeWindow, "table_type_window");
}

TEST_F(AdminWindows, TheTableWindowFiltersByTypeAndOffersClosedLists) {
  auto* window = new TableWindow(Db());
  // Turning off delete-on-close leaves the window to the unique_ptr alone, so it is never freed
  // twice.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  std::unique_ptr<TableWindow> owner(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("餐台设置"));
  QTreeWidget* tree = window->Tree();
  // One root over every type, with one child per type whose caption is the name with its
  // identifier in brackets.
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("全部桌类"));
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(1)->text(0), QStringLiteral("包房(2)"));
  RowGrid* grid = window->Grid();
  QStringList headers;
  for (int c = 0; c < grid->columnCount(); ++c) headers << grid->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers.join(","),
            QStringLiteral("行号,桌号,名称,桌台类别,所属区域,人数,微信平台,平台编号"));
  // Three rows under the root: after the move, 大厅 shows a single row with no table left in it, so
  // one of the three is not a table.
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_FALSE(window->findChild<QPushButton*>("uploadButton")->isEnabled());
  Grab(window, "table_window");
  ExpectHeadersWhole(grid);

  // the type column is a closed list of the type names, the empty one first
  grid->setCurrentCell(0, 3);
  // Opening the editor on the type cell lets the grid's index widget be looked up as a combo box.
  grid->editItem(grid->item(0, 3));
  auto* box = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isEditable());
  // Three entries: the empty one, 大厅 and 包房, so index 2 selects 包房.
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(2), QStringLiteral("包房"));
  box->setCurrentIndex(2);
  // Commits the open editor into the cell before the save, which otherwise would still see the old
  // value.
  grid->CommitOpenEditor();
  window->findChild<QPushButton*>("saveButton")->click();
  // The table stores the type's identifier, 2, not its name.
  EXPECT_EQ(Scalar("SELECT DESKCATE FROM ZHUOT WHERE DESK_ID='0101'"), "2");

  // Emitting the signal directly stands in for a mouse click on the tree item.
  emit tree->itemClicked(root->child(0), 0);  // 大厅: no table left in it
  EXPECT_EQ(grid->rowCount(), 1);
  emit tree->itemClicked(root, 0);
  EXPECT_EQ(grid->rowCount(), 3);
}

// The main window's "客户要求" shows the taste window modally, "桌台维护" opens the table window.
TEST(MainWindowEntries, OpenTheTasteAndTableWindows) {
  // A shop folder whose options feed the presenter.
  shoplink::testing::ShopHome home;
  AdminWindow adminWindow;
  ui::AdminWindowPresenter admin(adminWindow, home.Options());
  adminWindow.Attach(&admin);
  // The first menu of the bar holds the data entries.
  QMenu* data = adminWindow.menuBar()->actions().at(0)->menu();
  auto action = [&](const QString& text) {
    for (QAction* a : data->actions()) {
      if (a->text() == text) return a;
    }
    // The lambda returns null when no entry has that text, which the assertion below catches.
    return static_cast<QAction*>(nullptr);
  };
  QString modalTitle;
  // Armed before the trigger because the taste window runs modally; rejecting it lets the trigger
  // return.
  QTimer::singleShot(0, [&] {
    if (auto* window = qobject_cast<RowEditorWindow*>(QApplication::activeModalWidget())) {
      modalTitle = window->windowTitle();
      window->reject();
    }
  });
  ASSERT_NE(action(QStringLiteral("客户要求")), nullptr);
  action(QStringLiteral("客户要求"))->trigger();
  EXPECT_EQ(modalTitle, QStringLiteral("口味选项设置"));

  action(QStringLiteral("桌台维护"))->trigger();
  // The table window is created as a child of the main window, shown maximised and not modal.
  auto* tables = adminWindow.findChild<TableWindow*>();
  ASSERT_NE(tables, nullptr);
  EXPECT_TRUE(tables->isVisible());
  EXPECT_TRUE(tables->isMaximized());
  EXPECT_FALSE(tables->isModal());
  tables->close();
  // Closing schedules deferred deletion; posting DeferredDelete events runs it now so that the
  // lookup can see the window is gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(adminWindow.findChild<TableWindow*>(), nullptr) << "closing frees it";
}

}  // namespace
}  // namespace orvanta::shoplink::app
