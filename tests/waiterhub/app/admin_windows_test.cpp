// The settings window and the pad menu designer on Qt's offscreen platform, over a copy of the
// demo restaurant. With ORVANTA_WINDOW_GRABS set, each window and tab is saved there as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "dish_chooser_dialog.h"
#include "pad_tools_window.h"
#include "platform/files.h"
#include "qtshell/qt_picture_codec.h"
#include "settings_window.h"
#include "support/temp_folder.h"
#include "waiterhub/padmenu/suggestion_book.h"

namespace orvanta::waiterhub::app {
namespace {

namespace fs = std::filesystem;

// The binary's one QApplication is made by main_window_test.cpp's environment.

void Grab(QWidget& widget, const char* name) {
  // Does nothing unless ORVANTA_WINDOW_GRABS names a folder. When it does, the widget's rendering
  // is saved there as name.png.
  const QByteArray folder = qgetenv("ORVANTA_WINDOW_GRABS");
  if (folder.isEmpty()) return;
  widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Returns the first push button whose text equals the caption exactly, or nullptr. The tests call
// click() on the result directly, so each caption must match a button in the window.
QPushButton* Button(QWidget& window, const QString& caption) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

// Gives every test its own copy of the demo restaurant in a temporary folder, plus a device
// registry read from that copy.
class AdminWindowsTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so registry_ already points at home_ and Load() reads
  // the copied demo files.
  AdminWindowsTest() {
    fs::copy(fs::path(ORVANTA_SOURCE) / "examples" / "demo", home_.Path(),
             fs::copy_options::recursive);
    registry_.Load();
  }
  orvanta::testing::TempFolder home_;
  registry::TMobileMgr registry_{home_.Path(), 0};
  // Collects each message a window would have shown in a box. The tests replace the windows' tell
  // hook so that no modal dialog stops the test.
  std::vector<QString> told_;
};

TEST_F(AdminWindowsTest, SettingsWindowSavesTheFormAndAddsATypedDevice) {
  // The autostart entry goes under home_/autostart, so checking the box writes inside the
  // temporary folder.
  ui::SettingsPresenter presenter(
      home_.Path(), registry_,
      platform::AutostartEntry(home_ / "autostart", ui::kGatewayAutostartName),
      "/opt/orvanta/waiterhub", {"Kitchen"});
  bool padToolsOpened = false;
  SettingsWindow window(presenter, [&] { padToolsOpened = true; });
  window.Dialogs().tell = [this](const QString& message) { told_.push_back(message); };
  window.show();
  QApplication::processEvents();
  Grab(window, "settings");

  EXPECT_EQ(window.findChild<QLineEdit*>("AliShopKey")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.findChild<QLineEdit*>("WXShopKey")->echoMode(), QLineEdit::Password);
  auto* devices = window.findChild<QTableWidget*>("devices");
  // The table has one row per registered device plus one empty row.
  ASSERT_EQ(devices->rowCount(), registry_.Count() + 1);  // and the empty last row
  const int last = devices->rowCount() - 1;
  // Column 1 holds the device UID and column 2 its name, as the reloaded registry shows below.
  devices->item(last, 1)->setText("PAD77");
  EXPECT_EQ(devices->rowCount(), last + 2);  // editing the last row appends one
  devices->item(last, 2)->setText("0077");

  // The autostart entry is written as soon as the box is checked, before the window is accepted.
  window.findChild<QCheckBox*>("autostart")->setChecked(true);
  EXPECT_TRUE(fs::exists(home_ / "autostart" / "OrvantaREVUdad.desktop"));
  Button(window, "图片导入")->click();
  EXPECT_TRUE(padToolsOpened);

  // Accepting saves the form. The test then reads the saved state back from disk through a fresh
  // registry and radaru.ini, not from the window.
  window.accept();
  ASSERT_FALSE(told_.empty());
  EXPECT_EQ(told_.back(), "新设置将在下次启动程序后才会有效！");
  registry::TMobileMgr reloaded(home_.Path(), 0);
  ASSERT_TRUE(reloaded.Load());
  EXPECT_GE(reloaded.IndexOfUID("PAD77"), 0);
  EXPECT_EQ(reloaded.GetName("PAD77"), "0077");
  const std::string ini = platform::ReadFile(home_ / "radaru.ini").value();
  EXPECT_EQ(ini.find("LongSocket"), std::string::npos);
  EXPECT_NE(ini.find("[BillPrn]"), std::string::npos);
}

// The dialog hooks answer for a user: askText names the new suggestion, confirm always says yes,
// and chooseDish always picks 02001.
TEST_F(AdminWindowsTest, PadToolsWindowMakesSuggestionsAndPadMenus) {
  const qtshell::QtPictureCodec codec;
  PadToolsWindow window(home_.Path(), codec);
  window.Dialogs().tell = [this](const QString& message) { told_.push_back(message); };
  window.Dialogs().askText = [](const QString&, const QString&) -> std::optional<QString> {
    return QStringLiteral("双人餐");
  };
  window.Dialogs().confirm = [](const QString&, const QString&) { return true; };
  window.chooseDish = []() -> std::optional<std::string> { return "02001"; };
  window.show();
  QApplication::processEvents();
  QTabWidget* tabs = window.Tabs();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "智能配菜");
  EXPECT_EQ(tabs->tabText(1), "菜品图片");
  EXPECT_EQ(tabs->tabText(2), "多菜谱");

  // The new suggestion gets one line for the chosen dish, and column 3 shows that dish's name.
  // Checking column 7 marks the line as a default line, and Edit1 then shows the demo price.
  Button(window, "新建套餐")->click();
  Button(window, "添加菜品")->click();
  auto* content = window.findChild<QTableWidget*>("AdvStringGrid1");
  ASSERT_EQ(content->rowCount(), 1);
  EXPECT_EQ(content->item(0, 3)->text(), "宫保鸡丁");
  content->item(0, 7)->setCheckState(Qt::Checked);
  QApplication::processEvents();
  EXPECT_EQ(window.findChild<QLineEdit*>("Edit1")->text(), "38");  // the demo price
  Grab(window, "padtools-suggestions");
  // Opening the book again from CaipPic shows that the suggestion and its default mark are already
  // on disk.
  const auto book = padmenu::SuggestionBook::Open(home_ / "CaipPic");
  ASSERT_EQ(book.Count(), 1);
  EXPECT_TRUE(book.Lines(0)[0].byDefault);

  tabs->setCurrentIndex(1);
  auto* dishes = window.findChild<QTableWidget*>("gd");
  ASSERT_GT(dishes->rowCount(), 3);
  // The dish picture grid ends with a blank row.
  EXPECT_EQ(dishes->item(dishes->rowCount() - 1, 1)->text(), "");  // ends with an empty row
  dishes->setCurrentCell(0, 1);
  QApplication::processEvents();
  Grab(window, "padtools-pictures");

  // Menu 9 is added and then looked up by scanning column 1 for its id. If several rows matched,
  // the loop would keep the last one.
  tabs->setCurrentIndex(2);
  window.findChild<QLineEdit*>("edtCaipuid")->setText("9");
  window.findChild<QLineEdit*>("edtCaipuMC")->setText("夜宵");
  Button(window, "新增")->click();
  auto* menus = window.findChild<QTableWidget*>("sgCaipu");
  int row = -1;
  for (int r = 0; r < menus->rowCount(); ++r) {
    if (menus->item(r, 1)->text() == "9") row = r;
  }
  ASSERT_GE(row, 0);
  menus->setCurrentCell(row, 1);
  // Selecting all dishes writes the menu's dish file 菜谱9.TXT.
  Button(window, "全选")->click();
  EXPECT_NE(platform::ReadFile(home_ / "txt" / "菜谱9.TXT").value(), "");
  auto* tree = window.findChild<QTreeWidget*>("tvCate");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "菜品类别");
  ASSERT_GE(tree->topLevelItem(0)->childCount(), 2);
  const QString first = tree->topLevelItem(0)->child(0)->text(0);
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  // Moving the first category down swaps it with the second. Saving then writes the category file
  // 类别菜谱9.TXT.
  Button(window, "下移")->click();
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), first);
  Button(window, "保存")->click();
  EXPECT_TRUE(fs::exists(home_ / "txt" / "类别菜谱9.TXT"));
  menus->setCurrentCell(0, 1);
  QApplication::processEvents();
  Grab(window, "padtools-padmenus");
  // Any told message here means an action reported a problem. gtest streams the message only on
  // failure, so front() is read only when told_ has an entry.
  EXPECT_TRUE(told_.empty()) << told_.front().toStdString();
}

// Builds a menu list from the copied demo, then types the quick code gbjd. The chooser then
// reports dish 02001 without any further click.
TEST_F(AdminWindowsTest, TheChooserFindsByQuickCode) {
  const auto menu = std::make_unique<catalogue::TMenuList>(
      catalogue::CatalogueSource{home_.Path(), catalogue::Variant::Waiterhub}, "", "",
      catalogue::DateTime{0});
  ui::DishChooserPresenter presenter(home_.Path(), *menu);
  DishChooserDialog chooser(presenter);
  chooser.show();
  QApplication::processEvents();
  Grab(chooser, "chooser");
  chooser.findChild<QLineEdit*>("edt_chaxdm")->setText("gbjd");
  EXPECT_EQ(chooser.Chosen(), "02001");
}

}  // namespace
}  // namespace orvanta::waiterhub::app
