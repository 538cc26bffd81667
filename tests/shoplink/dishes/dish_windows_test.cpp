// The dish window, the dish dialog and the wait box on Qt's offscreen platform, over their real
// presenters and a real program folder: captions, the tree in red where a category is missing,
// every column of the grid whole at the window's size, the picture cells, the disabled online
// buttons, the dialog's quick code and refusals, and the main window's "菜谱管理".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "admin_window.h"
#include "dish_dialog_view.h"
#include "dish_window.h"
#include "platform/files.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/support/shop_home.h"
#include "support/offscreen_application.h"
#include "wait_box.h"

namespace orvanta::shoplink::app {
namespace {

// Registers one offscreen Qt application for the whole test program; gtest owns the environment
// and sets it up before the first test, so every widget below has an application to live in.
[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("shoplink_dish_window_tests"));

// Saves a window's picture where ORVANTA_GRAB_DIR says, to be looked at.
void Grab(QWidget& window, const char* name) {
  // Nothing is saved unless the variable is set and not empty, so runs without it only test.
  const QByteArray dir = qgetenv("ORVANTA_GRAB_DIR");
  if (!dir.isEmpty()) window.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Answers the next modal message box and keeps its text.
void AnswerNextBox(QString* text) {
  // The click that opens the box blocks inside the box's own event loop. A zero timer queued
  // before that click runs inside the loop, finds the box as the active modal widget and accepts
  // it. An ASSERT here only leaves the lambda.
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *text = box->text();
    box->accept();
  });
}

class DishWindowsTest : public ::testing::Test {
 protected:
  // The store holds two dishes in category 03, which sits under 01. It also holds category 05,
  // whose parent 09 has no row; the tree shows that parent as 09(缺失) in red.
  DishWindowsTest() {
    store_ = std::make_unique<store::LocalStore>(home_.Folder());
    store::PrepareStore(*store_);
    store_->Db().Execute(
        "INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜',''),('03','川菜','01'),"
        "('02','凉菜',''),('05','无主','09');"
        "INSERT INTO CAIP(ID,Name,QCode,CateID,Unit,Price,bOnline,bRecommend) VALUES"
        "('00101','宫保鸡丁','GBJD','03','份',28,1,0),('00102','水煮鱼','SZY','03','份',48,0,1)");
    // A picture file exists only for 00101, and row 0's picture cell is yellow while row 1's has
    // no background.
    platform::WriteFileAtomically(home_.Folder() / "CaipPic" / "00101.bmp", std::string(64, 'j'));
  }

  QTreeWidgetItem* Node(QTreeWidget* tree, const QString& label) {
    auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  testing::ShopHome home_;
  std::unique_ptr<store::LocalStore> store_;
};

TEST_F(DishWindowsTest, TheWindowShowsTheTreeTheGridAndItsButtons) {
  DishWindow window(home_.Folder());
  // The window is a local here; with delete-on-close, closing it would try to free an object on
  // the stack.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("品项资料维护"));
  auto* tree = window.findChild<QTreeWidget*>("tvCate");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(Node(tree, "川菜(03)"), nullptr);
  EXPECT_EQ(Node(tree, "川菜(03)")->parent()->text(0), QStringLiteral("热菜(01)"));
  ASSERT_NE(Node(tree, "09(缺失)"), nullptr);
  EXPECT_EQ(Node(tree, "09(缺失)")->foreground(0).color(), QColor(Qt::red));
  EXPECT_NE(Node(tree, "热菜(01)")->foreground(0).color(), QColor(Qt::red));
  EXPECT_TRUE(Node(tree, "热菜(01)")->isExpanded());

  tree->setCurrentItem(Node(tree, "川菜(03)"));
  auto* grid = window.findChild<QTableView*>("sgCaip");
  ASSERT_NE(grid, nullptr);
  QAbstractItemModel* model = grid->model();
  // Two dishes of 川菜, then one empty row whose code cell is empty.
  ASSERT_EQ(model->rowCount(), 3);
  QStringList headers;
  for (int c = 0; c < model->columnCount(); ++c) {
    headers << model->headerData(c, Qt::Horizontal).toString();
    // Every header whole at the window's size.
    const int needed = grid->horizontalHeader()->fontMetrics().horizontalAdvance(headers.last());
    // Eight pixels beyond the text are required, so no header is cut short at the window's size.
    EXPECT_GE(grid->columnWidth(c), needed + 8) << headers.last().toStdString();
  }
  EXPECT_EQ(headers.join(' '),
            QStringLiteral("行号 编码 品名 单位 速查码 所属类别 单价 时价 临时菜 推荐 图片 声音 "
                           "堂食 外卖 平台编号"));
  // The right edge of the last column, 平台编号, falling inside the viewport means no horizontal
  // scrolling is needed.
  const int visibleRight = grid->horizontalHeader()->sectionViewportPosition(ui::kColPlatformId) +
                           grid->columnWidth(ui::kColPlatformId);
  EXPECT_LE(visibleRight, grid->viewport()->width()) << "every column in view";
  EXPECT_EQ(model->index(0, ui::kColName).data().toString(), QStringLiteral("宫保鸡丁"));
  EXPECT_EQ(model->index(0, ui::kColCategory).data().toString(), QStringLiteral("川菜(03)"));
  EXPECT_EQ(model->index(0, ui::kColDineIn).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model->index(1, ui::kColRecommend).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model->index(0, ui::kColPicture).data(Qt::BackgroundRole).value<QBrush>().color(),
            QColor(Qt::yellow));
  EXPECT_FALSE(model->index(1, ui::kColPicture).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(model->index(2, ui::kColCode).data().toString(), QString()) << "the empty row";

  for (const char* name : {"btnUploadMenu", "btnUploadPictures"}) {
    auto* button = window.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << name;
  }
  QStringList captions;
  for (auto* b : window.findChildren<QPushButton*>()) captions << b->text();
  for (const char* caption : {"新增(&N)", "修改(&M)", "删除(&D)", "大类(C)", "小类(&S)", "上传菜谱",
                              "上传图片", "导入媒体", "缩略图"}) {
    EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
  }
  std::vector<std::string> uploads;
  // The first callback records the category code for the menu upload; the second marks its calls
  // with p so the two cannot be confused.
  window.SetOnlineUpload({[&](const std::string& c) { uploads.push_back(c); },
                          [&](const std::string& c) { uploads.push_back("p" + c); }});
  window.findChild<QPushButton*>("btnUploadMenu")->click();
  // This is the code of the current category, 03, chosen in the tree above.
  EXPECT_EQ(uploads, std::vector<std::string>{"03"});

  // A row chosen: the medium path and the description come into the side panel.
  grid->setCurrentIndex(model->index(0, ui::kColName));
  Grab(window, "dish_window");

  // "新增(&N)" on a top-level category with children.
  tree->setCurrentItem(Node(tree, "热菜(01)"));
  QString said;
  // Queued before the click, since the click does not return until the box is answered.
  AnswerNextBox(&said);
  window.findChild<QPushButton*>("btnNew")->click();
  EXPECT_EQ(said, QStringLiteral("请选择小类新增菜品！"));
}

TEST_F(DishWindowsTest, TheDialogComputesTheQuickCodeAndRefusesAnEmptyUnit) {
  auto dish = menu::LoadDish(store_->Db(), "00101");
  ui::DishDialogPresenter presenter(*store_, *dish, true, home_.Folder() / "CaipPic");
  DishDialogView dialog(presenter);
  dialog.show();
  // The title carries the dish's category code from the store, 03.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("品项设置  类别编号：[03]"));
  auto* code = dialog.findChild<QLineEdit*>("edtID");
  auto* name = dialog.findChild<QLineEdit*>("edtName");
  auto* quick = dialog.findChild<QLineEdit*>("edtQCode");
  auto* unit = dialog.findChild<QLineEdit*>("edtUnit");
  ASSERT_TRUE(code && name && quick && unit);
  EXPECT_EQ(code->text(), QStringLiteral("00101"));
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edtPrice")->text(), QStringLiteral("28"));
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbOnline")->isChecked());
  name->setFocus();
  name->selectAll();
  name->insert(QStringLiteral("鱼香肉丝"));  // as typed: the edit signal fires
  // The quick code is made of the pinyin initials of each character: 鱼 yu, 香 xiang, 肉 rou, 丝 si
  // give YXRS.
  EXPECT_EQ(quick->text(), QStringLiteral("YXRS"));
  Grab(dialog, "dish_dialog");

  unit->clear();
  QString said;
  // An empty unit is refused with a box; the dialog stays open and the stored name is still the
  // old one.
  AnswerNextBox(&said);
  dialog.findChild<QPushButton*>("btnSave")->click();
  EXPECT_EQ(said, QStringLiteral("数据项不能为空！"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(menu::LoadDish(store_->Db(), "00101")->Name1(), "宫保鸡丁");

  // With the unit restored, the same click saves both the name typed earlier and its quick code,
  // then accepts the dialog.
  unit->setText(QStringLiteral("份"));
  dialog.findChild<QPushButton*>("btnSave")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(menu::LoadDish(store_->Db(), "00101")->Name1(), "鱼香肉丝");
  EXPECT_EQ(menu::LoadDish(store_->Db(), "00101")->QCode(), "YXRS");
}

TEST_F(DishWindowsTest, TheWaitBoxShowsItsLine) {
  WaitBox box;
  box.Show();
  EXPECT_EQ(box.windowTitle(), QStringLiteral("提示"));
  EXPECT_EQ(box.Text(), QStringLiteral("请等待....."));
  // UpdateMsg replaces the default line rather than adding to it.
  box.UpdateMsg("正在上传菜谱...");
  EXPECT_EQ(box.Text(), QStringLiteral("正在上传菜谱..."));
  Grab(box, "wait_box");
  box.Close();
  EXPECT_FALSE(box.isVisible());
}

TEST_F(DishWindowsTest, MenuManagementOpensOneDishWindow) {
  AdminWindow admin;
  ui::AdminWindowPresenter presenter(admin, home_.Options());
  admin.Attach(&presenter);
  // The first action of the first menu in the bar.
  QAction* entry = admin.menuBar()->actions().at(0)->menu()->actions().at(0);
  EXPECT_EQ(entry->text(), QStringLiteral("菜谱管理"));
  entry->trigger();
  QWidget* first = admin.DishWindowShown();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("品项资料维护"));
  // A second trigger brings up the same window, not a new one.
  entry->trigger();
  EXPECT_EQ(admin.DishWindowShown(), first);
  first->close();
  // A window closed with delete-on-close set is freed through deleteLater, so deferred deletes
  // must be processed before the admin window stops reporting it.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(admin.DishWindowShown(), nullptr) << "closing frees it";
}

}  // namespace
}  // namespace orvanta::shoplink::app
