// The dish window's and the dish dialog's presenters over a real store file and a real picture
// folder, with Qt's image codec making the pictures: the category tree, the grid with its picture
// and medium cells, the side panel, new, changed and deleted dishes, the picture set following a
// changed code, pictures from photos, and what the dialog refuses before anything is saved.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/files.h"
#include "qtshell/qt_picture_codec.h"
#include "shoplink/dishes/dish_screens.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/menu/extra_units.h"
#include "shoplink/menu/surcharges.h"
#include "shoplink/menu/tastes.h"
#include "shoplink/support/store_fixture.h"
#include "text/codec.h"

namespace orvanta::shoplink::ui {
namespace {

using shoplink::testing::DishDialogScreen;
using shoplink::testing::DishWindowScreen;

class DishPresentersTest : public shoplink::testing::StoreFixture {
 protected:
  DishPresentersTest() {
    // Category tree: 01 with children 03 and 04; 02 with none; 05 under 09, which is not stored;
    // and 06. The tree test expects 06 and the made-up 09 node marked red.
    Db().Execute(
        "INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜',''),('03','川菜','01'),"
        "('04','粤菜','01'),('02','凉菜',''),('05','无主','09'),('06','酒水缺失','')");
    // Two dishes in 03 and one in 04, all priced 12 per 份 and online, so the grid and dialog tests
    // have rows to work on.
    AddDish("00101", "宫保鸡丁", "03");
    AddDish("00102", "水煮鱼", "03");
    AddDish("00201", "白切鸡", "04");
    // screen_ and codec_ are declared before window_ and so are built first, since window_ takes
    // both in its constructor.
    screen_.presenter = &window_;
    window_.Open();
  }

  void AddDish(const std::string& id, const std::string& name, const std::string& category) {
    Db().Prepare("INSERT INTO CAIP(ID,Name,CateID,Unit,Price,bOnline) VALUES(@ID,@N,@C,'份',12,1)")
        .Bind("@ID", id)
        .Bind("@N", name)
        .Bind("@C", category)
        .Execute();
  }
  std::filesystem::path Pic(const std::string& name) const { return folder_ / "CaipPic" / name; }
  void WritePic(const std::string& name, std::string_view bytes) const {
    platform::WriteFileAtomically(Pic(name), bytes);
  }
  std::string Read(const std::filesystem::path& file) const {
    return platform::ReadFile(file).value_or("<missing>");
  }
  // A photo of that size, as a camera's JPEG.
  std::filesystem::path Photo(int width, int height) const {
    // Every call writes the same photos/dish.jpg. Its folder becomes the start folder of the next
    // file dialog, as the photo test checks.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const auto file = folder_ / "photos" / "dish.jpg";
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG"));
    return file;
  }
  // Node (0, 0) is the first child of the first top node: 川菜(03).
  void SelectSichuan() { window_.OnNodeSelected(0, 0); }

  DishWindowScreen screen_;
  qtshell::QtPictureCodec codec_;
  DishWindowPresenter window_{screen_, Store(), folder_.Path(), codec_};
};

TEST_F(DishPresentersTest, TheTreeHangsChildrenOnTheirParentAndMarksMissingOnesRed) {
  // Stored top categories come first in code order (01, 02, 06); the node made up for the missing
  // parent 09 comes last.
  ASSERT_EQ(screen_.tree.size(), 4u);
  EXPECT_EQ(screen_.tree[0].label, "热菜(01)");
  ASSERT_EQ(screen_.tree[0].children.size(), 2u);
  EXPECT_EQ(screen_.tree[0].children[0].label, "川菜(03)");
  EXPECT_EQ(screen_.tree[0].children[1].label, "粤菜(04)");
  EXPECT_EQ(screen_.tree[1].label, "凉菜(02)");
  EXPECT_EQ(screen_.tree[2].label, "酒水缺失(06)");
  EXPECT_TRUE(screen_.tree[2].red);
  EXPECT_FALSE(screen_.tree[0].red);
  // 05's parent 09 is not stored: it is not hung on whichever top node came last.
  EXPECT_EQ(screen_.tree[3].label, "09(缺失)");
  EXPECT_TRUE(screen_.tree[3].red);
  ASSERT_EQ(screen_.tree[3].children.size(), 1u);
  EXPECT_EQ(screen_.tree[3].children[0].label, "无主(05)");
  EXPECT_EQ(screen_.rows.size(), 1u) << "only the empty row before a category is chosen";
}

TEST_F(DishPresentersTest, TheGridShowsACategorysDishesWithPicturesAndMedia) {
  // 00101 has .mp3 and .wav, and the .wav is shown. 00201's .mpg is an extension the grid does not
  // look for.
  WritePic("00101.bmp", std::string(11, 'j'));
  WritePic("00102.bmp", std::string(10, 'j'));  // ten bytes: a deleted picture
  WritePic("00101.mp3", "m");
  WritePic("00101.wav", "w");
  WritePic("00102.mp3", "m");
  WritePic("00102.mp4", "m");
  WritePic("00201.mpg", "m");
  SelectSichuan();
  ASSERT_EQ(screen_.rows.size(), 3u);
  const DishGridRow& first = screen_.rows[0];
  EXPECT_EQ(first.key, "00101");
  EXPECT_EQ(first.code, "00101");
  EXPECT_EQ(first.name, "宫保鸡丁");
  EXPECT_EQ(first.category, "川菜(03)");
  EXPECT_EQ(first.price, "12");
  EXPECT_TRUE(first.dineIn);
  EXPECT_EQ(first.picture, Pic("00101.bmp").string());
  EXPECT_EQ(first.medium, Pic("00101.wav").string());
  EXPECT_EQ(screen_.rows[1].picture, "");
  EXPECT_EQ(screen_.rows[1].medium, Pic("00102.mp4").string()) << "the last of avi, mp3, mp4";
  EXPECT_EQ(screen_.rows[2].key, "") << "the grid ends with an empty row";
  // Node (0, 1) is 粤菜(04), with its one dish and the closing empty row.
  window_.OnNodeSelected(0, 1);
  ASSERT_EQ(screen_.rows.size(), 2u);
  EXPECT_EQ(screen_.rows[0].medium, "") << ".mpg is copied but not found again";
}

TEST_F(DishPresentersTest, ALargeCategoryFindsTheSameFilesThroughTheFolderListing) {
  // With 70 more dishes, 04 holds 71 sorted by code: 00201 at row 0, 91000 at 1, 91001 at 2, 91002
  // at 3, then the empty row, 72 in all.
  for (int i = 0; i < 70; ++i) AddDish("9" + std::to_string(1000 + i), "菜", "04");
  WritePic("91000.bmp", std::string(11, 'j'));
  WritePic("91001.bmp", std::string(10, 'j'));
  WritePic("91001.mp3", "m");
  WritePic("91001.mp4", "m");
  window_.OnNodeSelected(0, 1);
  ASSERT_EQ(screen_.rows.size(), 72u);
  EXPECT_EQ(screen_.rows[1].picture, Pic("91000.bmp").string());
  EXPECT_EQ(screen_.rows[2].picture, "");
  EXPECT_EQ(screen_.rows[2].medium, Pic("91001.mp4").string());
  // A file another program adds shows at the next refill.
  WritePic("91002.wav", "w");
  // Selecting the node again refills the grid and finds the file added since the last fill.
  window_.OnNodeSelected(0, 1);
  EXPECT_EQ(screen_.rows[3].medium, Pic("91002.wav").string());
}

TEST_F(DishPresentersTest, SelectingARowLoadsThePanelWithoutCountingItAsAnEdit) {
  WritePic("00101.bmp", std::string(11, 'j'));
  WritePic("00101m.txt", text::Utf8ToGbk("麻辣鲜香"));
  screen_.echoDescription = true;
  SelectSichuan();
  window_.OnRowSelected(0);
  EXPECT_EQ(screen_.description, "麻辣鲜香");
  // The thumbnail path comes from the code with a t suffix, even though no such file was written.
  EXPECT_EQ(screen_.thumbnail, Pic("00101t.bmp"));
  EXPECT_EQ(screen_.picture, Pic("00101.bmp"));
  screen_.echoDescription = false;
  window_.OnDescriptionEdited("微辣，花生");
  // The description is stored as GBK in <code>m.txt.
  EXPECT_EQ(text::GbkToUtf8(Read(Pic("00101m.txt"))), "微辣，花生");
  // Text outside GBK is refused: the file keeps the last good text, and one message names the bad
  // character.
  window_.OnDescriptionEdited("鸡😀");
  EXPECT_EQ(text::GbkToUtf8(Read(Pic("00101m.txt"))), "微辣，花生");
  ASSERT_EQ(screen_.messages.size(), 1u);
  EXPECT_NE(screen_.messages[0].find("😀"), std::string::npos);
  // An empty description deletes the file rather than leaving it empty.
  window_.OnDescriptionEdited("");
  EXPECT_FALSE(std::filesystem::exists(Pic("00101m.txt")));
  // 00102 has no description or thumbnail, so the panel is cleared instead of keeping 00101's.
  window_.OnRowSelected(1);
  EXPECT_EQ(screen_.description, "");
  EXPECT_EQ(screen_.thumbnail, std::filesystem::path());
}

TEST_F(DishPresentersTest, NewWantsASecondLevelCategory) {
  // With no node selected, and then with 热菜 selected (it has children), New only shows the message
  // and opens no dialog.
  window_.OnNew();
  window_.OnNodeSelected(0, -1);  // 热菜 has children
  window_.OnNew();
  EXPECT_EQ(screen_.messages, (std::vector<std::string>{kChooseSubCategory, kChooseSubCategory}));
  EXPECT_EQ(screen_.dialogs, 0);

  window_.OnNodeSelected(1, -1);  // 凉菜 has none: it takes dishes itself
  // inDialog acts as the user: it fills in the new dish, derives the quick code from the name and
  // saves.
  screen_.inDialog = [](DishDialogPresenter& dialog) {
    EXPECT_EQ(dialog.Caption(), "品项设置  类别编号：[02]");
    DishFields f = dialog.Fields();
    f.code = "00301";
    f.name = "拍黄瓜";
    f.quickCode = DishDialogPresenter::QuickCodeOf(f.name);
    f.unit = "份";
    f.price = "8";
    return dialog.Save(f, dialog.Units(), dialog.Tastes());
  };
  window_.OnNew();
  ASSERT_EQ(screen_.rows.size(), 2u);
  EXPECT_EQ(screen_.rows[0].name, "拍黄瓜");
  EXPECT_EQ(screen_.rows[0].quickCode, "PHG");
  EXPECT_EQ(screen_.gridFocus, 1);
}

TEST_F(DishPresentersTest, AChangedCodeMovesThePictureSetButNotTheMedium) {
  // The set that follows a code change is .bmp, s.bmp, t.bmp and m.txt; the .wav medium keeps the
  // old code.
  for (const char* name : {"00101.bmp", "00101s.bmp", "00101t.bmp", "00101m.txt", "00101.wav"}) {
    WritePic(name, std::string("old ") + name);
  }
  // A set already stored under the new code is replaced.
  for (const char* name : {"00109.bmp", "00109t.bmp"}) WritePic(name, "stale picture set");
  SelectSichuan();
  screen_.inDialog = [](DishDialogPresenter& dialog) {
    EXPECT_TRUE(dialog.Modify());
    DishFields f = dialog.Fields();
    EXPECT_EQ(f.code, "00101");
    f.code = "00109";
    return dialog.Save(f, dialog.Units(), dialog.Tastes());
  };
  window_.OnModify(0);
  EXPECT_EQ(Read(Pic("00109.bmp")), "old 00101.bmp");
  EXPECT_EQ(Read(Pic("00109s.bmp")), "old 00101s.bmp");
  EXPECT_EQ(Read(Pic("00109t.bmp")), "old 00101t.bmp");
  EXPECT_EQ(Read(Pic("00109m.txt")), "old 00101m.txt");
  EXPECT_FALSE(std::filesystem::exists(Pic("00101.bmp")));
  EXPECT_EQ(Read(Pic("00101.wav")), "old 00101.wav");
  EXPECT_FALSE(std::filesystem::exists(Pic("00109.wav")));
  EXPECT_TRUE(menu::DishExists(Db(), "00109"));
  EXPECT_EQ(screen_.rows[0].key, "00109") << "refilled, the dish in its place";
  EXPECT_EQ(screen_.rows[1].key, "00102");
}

TEST_F(DishPresentersTest, DeleteAsksAndLeavesPicturesUnitsAndSurchargesInPlace) {
  WritePic("00101.bmp", std::string(20, 'j'));
  Db().Execute("INSERT INTO UNITS(UNIT_NAME,PRODUCT_ID,UNIT_PRICE) VALUES('大份','00101',30)");
  SelectSichuan();
  screen_.answerOk = false;
  // The question counts the selected rows, here 3. Answering no deletes nothing.
  window_.OnDelete({0, 1, 2});
  EXPECT_EQ(screen_.questions.back(), "问题|确定要删除选中的 [3] 个品项 么？");
  EXPECT_TRUE(menu::DishExists(Db(), "00101"));
  screen_.answerOk = true;
  // Row 2 is the closing empty row, so only 00101 goes. 00102 stays, and the grid holds it plus
  // the empty row.
  window_.OnDelete({0, 2});
  EXPECT_FALSE(menu::DishExists(Db(), "00101"));
  EXPECT_TRUE(menu::DishExists(Db(), "00102"));
  EXPECT_TRUE(std::filesystem::exists(Pic("00101.bmp")));
  EXPECT_EQ(menu::ExtraUnitsOf(Db(), "00101").size(), 1u);
  ASSERT_EQ(screen_.rows.size(), 2u);
}

TEST_F(DishPresentersTest, ALockedStoreRefusesTheDeleteAndKeepsTheGrid) {
  SelectSichuan();
  store::Database bridge(Store().DatabaseFile());
  // BEGIN IMMEDIATE on a second connection takes SQLite's write lock, so the delete fails until
  // the rollback.
  bridge.Execute("BEGIN IMMEDIATE");
  window_.OnDelete({0});
  bridge.Execute("ROLLBACK");
  ASSERT_EQ(screen_.messages.size(), 1u);
  EXPECT_NE(screen_.messages[0].find("数据库正被其他程序使用"), std::string::npos);
  EXPECT_TRUE(menu::DishExists(Db(), "00101"));
  // The failed delete leaves the grid as it was: two dishes and the empty row.
  EXPECT_EQ(screen_.rows.size(), 3u);
}

TEST_F(DishPresentersTest, APhotoBecomesAJpegPictureAndABmpThumbnail) {
  SelectSichuan();
  window_.OnRowSelected(1);
  // From a 2000×1333 photo, the picture is scaled to width 1024 and height 1333*1024/2000 = 682
  // with integer division. It is stored as JPEG even though the name ends in .bmp. The BMP
  // thumbnail is 240 wide and 1333*240/2000 = 159 high.
  screen_.chosenFile = Photo(2000, 1333);
  window_.OnImportPicture();
  EXPECT_EQ(screen_.fileDialogs.back(), "选择照片|jpg File (*.jpg)|" + folder_.Path().string());
  QImage picture(QString::fromStdString(Pic("00102.bmp").string()), "JPEG");
  EXPECT_EQ(picture.width(), 1024);
  EXPECT_EQ(picture.height(), 1333 * 1024 / 2000);
  const std::string thumbnail = Read(Pic("00102t.bmp"));
  ASSERT_GT(thumbnail.size(), 30u);
  EXPECT_EQ(thumbnail.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<int>(thumbnail[28]), 24) << "bits a pixel";
  QImage small(QString::fromStdString(Pic("00102t.bmp").string()));
  EXPECT_EQ(small.width(), 240);
  EXPECT_EQ(small.height(), 1333 * 240 / 2000);
  EXPECT_EQ(screen_.rows[1].picture, Pic("00102.bmp").string());
  EXPECT_EQ(screen_.thumbnail, Pic("00102t.bmp"));

  // The thumbnail made again from the stored picture.
  std::filesystem::remove(Pic("00102t.bmp"));
  // Only the picture is left, so the thumbnail is remade from it at the same 240 width.
  window_.OnRemakeThumbnail();
  EXPECT_EQ(QImage(QString::fromStdString(Pic("00102t.bmp").string())).width(), 240);
  // The next dialog starts where the photo was.
  window_.OnImportMedium();
  EXPECT_EQ(screen_.fileDialogs.back(), "选择媒体文件|媒体文件 (*.avi *.wav *.mpg *.mp3 *.mp4)|" +
                                            (folder_ / "photos").string());
}

TEST_F(DishPresentersTest, APhotoThatDoesNotDecodeOrIsABombWritesNothing) {
  WritePic("00101.bmp", std::string(40, 'j'));
  SelectSichuan();
  window_.OnRowSelected(0);
  const auto broken = folder_.Write("photos/broken.jpg", "\xFF\xD8\xFF not a jpeg");
  // A PNG that claims 60000 x 60000 pixels (10 GB decoded).
  const std::string bomb(
      "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\xea\x60\x00\x00\xea\x60\x08\x02\x00\x00\x00"
      "\x0f\xb0\xe2\x15\x00\x00\x00\x02IDATx\x9c\x62\xa4\x91\x2b\x00\x00\x00\x00IEND\xae\x42\x60"
      "\x82",
      59);
  // The first file fails to decode and the second is refused for its size. Both leave the stored
  // 40-byte picture untouched, write no thumbnail and show one message each.
  const auto huge = folder_.Write("photos/huge.png", bomb);
  for (const auto& photo : {broken, huge}) {
    screen_.chosenFile = photo;
    window_.OnImportPicture();
  }
  ASSERT_EQ(screen_.messages.size(), 2u);
  EXPECT_NE(screen_.messages[1].find("too large"), std::string::npos) << screen_.messages[1];
  EXPECT_EQ(Read(Pic("00101.bmp")), std::string(40, 'j'));
  EXPECT_FALSE(std::filesystem::exists(Pic("00101t.bmp")));
  EXPECT_EQ(screen_.rows[0].picture, Pic("00101.bmp").string()) << "the cell shows what is stored";
}

TEST_F(DishPresentersTest, AMediumIsCopiedUnderTheDishCode) {
  SelectSichuan();
  window_.OnRowSelected(0);
  screen_.chosenFile = folder_.Write("media/song.MP3", "ID3 tune");
  window_.OnImportMedium();
  // The medium is copied under the dish code with the source's extension case kept. A second
  // import replaces it.
  EXPECT_EQ(Read(Pic("00101.MP3")), "ID3 tune");
  EXPECT_EQ(screen_.medium, Pic("00101.MP3").string());
  EXPECT_EQ(screen_.rows[0].medium, Pic("00101.MP3").string());
  screen_.chosenFile = folder_.Write("media/song2.MP3", "another tune");
  window_.OnImportMedium();
  EXPECT_EQ(Read(Pic("00101.MP3")), "another tune");
}

TEST_F(DishPresentersTest, CategoryWindowsOpenForTheirParent) {
  window_.OnSubCategories();
  // With no category selected, the sub-category window asks for a top category first.
  EXPECT_EQ(screen_.messages, std::vector<std::string>{kChooseTopCategory});
  window_.OnNodeSelected(0, 1);
  const int loads = screen_.treeLoads;
  window_.OnSubCategories();
  window_.OnTopCategories();
  EXPECT_EQ(screen_.categoryWindows,
            (std::vector<std::string>{"小类设置 - 热菜(01)", "类别大类设置"}));
  // Opening each category window reloads the tree once, so two windows add 2 loads.
  EXPECT_EQ(screen_.treeLoads, loads + 2);
}

TEST_F(DishPresentersTest, TheUploadButtonsWaitForTheOnlineStore) {
  EXPECT_FALSE(window_.UploadAvailable());
  // Before SetOnlineUpload there are no callbacks, so uploads are unavailable and the button does
  // nothing.
  window_.OnUploadMenu();  // nothing wired: nothing happens
  std::vector<std::string> calls;
  window_.SetOnlineUpload({[&](const std::string& c) { calls.push_back("menu " + c); },
                           [&](const std::string& c) { calls.push_back("pictures " + c); }});
  SelectSichuan();
  EXPECT_TRUE(window_.UploadAvailable());
  window_.OnUploadMenu();
  window_.OnUploadPictures();
  // Both callbacks receive the selected category's code, 03.
  EXPECT_EQ(calls, (std::vector<std::string>{"menu 03", "pictures 03"}));
}

// ---- the dish dialog ----

class DishDialogTest : public DishPresentersTest {
 protected:
  // The flag is true for a stored dish loaded from the store and false for a new one; the dialog's
  // Modify() follows it.
  DishDialogPresenter Open(const std::string& id) {
    return DishDialogPresenter(Store(), *menu::LoadDish(Db(), id), true, folder_ / "CaipPic");
  }
  DishDialogPresenter OpenNew() {
    catalogue::TProduct dish;
    dish.SetText(catalogue::DishText::Category, "03");
    return DishDialogPresenter(Store(), dish, false, folder_ / "CaipPic");
  }
  // Valid typing for a new dish in 03; each refusal case breaks exactly one thing.
  static DishFields Typed() {
    DishFields f;
    f.code = "00150";
    f.name = "回锅肉";
    f.unit = "份";
    f.price = "32";
    return f;
  }
  std::string DishCount() { return Scalar("SELECT COUNT(*) FROM CAIP"); }

  DishDialogScreen dialogScreen_;
};

TEST_F(DishDialogTest, QuickCodesFollowTheName) {
  EXPECT_EQ(DishDialogPresenter::QuickCodeOf("宫保鸡丁"), "GBJD");
  EXPECT_EQ(DishDialogPresenter::QuickCodeOf("A宫保鸡"), "AGBJ");
  EXPECT_EQ(DishDialogPresenter::QuickCodeOf("coke 可乐"), "coke KL");
}

TEST_F(DishDialogTest, WhatIsTypedWronglyIsRefusedBeforeAnythingIsSaved) {
  struct Case {
    const char* what;
    std::function<void(DishFields&, std::vector<UnitRow>&, std::vector<TasteRow>&)> type;
    const char* message;
  };
  // Widths are counted in GBK bytes: code 5, unit 4. "宫保鸡" is 6 bytes and "大大份" is 6, so both are
  // refused. Unit and taste rows are numbered from 1, so 🍲 behind an empty row is reported as row
  // 2.
  const Case cases[] = {
      {"empty unit", [](auto& f, auto&, auto&) { f.unit = " "; }, "数据项不能为空！"},
      {"empty code", [](auto& f, auto&, auto&) { f.code = ""; }, "数据项不能为空！"},
      {"empty name", [](auto& f, auto&, auto&) { f.name = ""; }, "数据项不能为空！"},
      {"code in use", [](auto& f, auto&, auto&) { f.code = "00101"; }, "这个编号已存在！"},
      {"code too wide", [](auto& f, auto&, auto&) { f.code = "001501"; }, "只有5个字节"},
      {"Chinese code too wide", [](auto& f, auto&, auto&) { f.code = "宫保鸡"; }, "只有5个字节"},
      {"code with a slash", [](auto& f, auto&, auto&) { f.code = "1/2"; }, "不能含有"},
      {"unit too wide", [](auto& f, auto&, auto&) { f.unit = "大大份"; }, "只有4个字节"},
      {"name outside GBK", [](auto& f, auto&, auto&) { f.name = "回锅肉🌶"; },
       "菜品名称“回锅肉🌶”中的字符“🌶”"},
      {"English name outside GBK", [](auto& f, auto&, auto&) { f.englishName = "Crème ₿"; },
       "英文名称“Crème ₿”中的字符“₿”"},
      {"price no number", [](auto& f, auto&, auto&) { f.price = "十二"; },
       "单价“十二”不是有效的价格"},
      {"price too high", [](auto& f, auto&, auto&) { f.price = "1000000"; }, "不是有效的价格"},
      {"unit price no number",
       [](auto&, auto& u, auto&) {
         u = {{"大份", "12x"}};
       },
       "其他单位第 1 行的价格“12x”"},
      {"unit name outside GBK",
       [](auto&, auto& u, auto&) {
         u = {{"", ""}, {"🍲", "3"}};
       },
       "其他单位第 2 行“🍲”中的字符“🍲”"},
      {"surcharge no number",
       [](auto&, auto&, auto& t) {
         t = {{"", "加辣", "两元", ""}};
       },
       "注意事项第 1 行的加价“两元”"},
  };
  for (const Case& c : cases) {
    DishDialogPresenter dialog = OpenNew();
    dialog.Attach(&dialogScreen_);
    DishFields f = Typed();
    std::vector<UnitRow> units;
    std::vector<TasteRow> tastes{{"", "免葱", "", ""}};
    c.type(f, units, tastes);
    dialogScreen_.messages.clear();
    EXPECT_FALSE(dialog.Save(f, units, tastes)) << c.what;
    ASSERT_EQ(dialogScreen_.messages.size(), 1u) << c.what;
    EXPECT_NE(dialogScreen_.messages[0].find(c.message), std::string::npos)
        << c.what << ": " << dialogScreen_.messages[0];
    // Every refusal leaves the store as the fixture built it: 3 dishes and no tastes, so even the
    // valid taste 免葱 is not added.
    EXPECT_EQ(DishCount(), "3") << c.what;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KOUW"), "0") << c.what;
  }
}

TEST_F(DishDialogTest, AnExistingCodeIsNamedWhenLeavingTheFieldOfANewDishOnly) {
  DishDialogPresenter fresh = OpenNew();
  fresh.Attach(&dialogScreen_);
  // OnCodeLeft trims the code before checking: " 00101 " is found in use, the message shows once,
  // and focus goes back to the code field.
  EXPECT_TRUE(fresh.OnCodeLeft("00150"));
  EXPECT_FALSE(fresh.OnCodeLeft(" 00101 "));
  EXPECT_EQ(dialogScreen_.messages, std::vector<std::string>{kCodeInUse});
  EXPECT_EQ(dialogScreen_.codeFocus, 1);
  DishDialogPresenter stored = Open("00102");
  stored.Attach(&dialogScreen_);
  // For a stored dish, leaving the field names no clash; Save still refuses it.
  EXPECT_TRUE(stored.OnCodeLeft("00101"));
  // Saving a stored dish under another dish's code is refused all the same: its units and
  // surcharges would otherwise join the other dish.
  DishFields f = stored.Fields();
  // The refused save also leaves 00101's name and units as they were.
  f.code = "00101";
  EXPECT_FALSE(stored.Save(f, {{"大份", "20"}}, {}));
  EXPECT_EQ(dialogScreen_.messages.back(), kCodeInUse);
  EXPECT_EQ(menu::LoadDish(Db(), "00101")->Name1(), "宫保鸡丁");
  EXPECT_TRUE(menu::ExtraUnitsOf(Db(), "00101").empty());
}

TEST_F(DishDialogTest, ATasteTypedInTheDialogIsAddedAsKindOneAndListedWithTheDish) {
  Db().Execute("INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE) VALUES('001','少盐',0)");
  DishDialogPresenter dialog = Open("00101");
  // Before any typing, the unit list of 00101 is a single empty row.
  EXPECT_EQ(dialog.Units().size(), 1u) << "one empty row";
  DishFields f = dialog.Fields();
  EXPECT_EQ(f.price, "12");
  EXPECT_TRUE(f.online);
  f.online = false;
  f.weighed = true;
  // 少盐 reuses the stored id 001, while 加花生 gets the next id, 002, with REQ_TYPE 1. 小份 has no price
  // and the empty rows are skipped, so only 大份 is stored as an extra unit.
  ASSERT_TRUE(dialog.Save(f, {{"大份", "18.5"}, {"小份", ""}, {"", ""}},
                          {{"", "少盐", "", ""}, {"", "加花生", "1.5", "x"}, {"", "", "", ""}}));
  auto dish = menu::LoadDish(Db(), "00101");
  EXPECT_EQ(dish->ZuofID(), "001,002");
  EXPECT_FALSE(dish->IsTime);
  EXPECT_TRUE(dish->IsVarQty);
  EXPECT_EQ(Scalar("SELECT REQ_TYPE FROM KOUW WHERE REQ_ID='002'"), "1");
  EXPECT_EQ(menu::HandEnteredTastes(Db()).size(), 1u) << "the taste window shows kind 0 only";
  const auto units = menu::ExtraUnitsOf(Db(), "00101");
  ASSERT_EQ(units.size(), 1u) << "a unit without a price is not saved";
  EXPECT_EQ(units[0].price.ToString(), "18.5");

  DishDialogPresenter again = Open("00101");
  // Reopening lists the two stored tastes plus one empty row, which makes 3.
  ASSERT_EQ(again.Tastes().size(), 3u);
  EXPECT_EQ(again.Tastes()[1].id, "002");
  EXPECT_EQ(again.Tastes()[1].name, "加花生");
  EXPECT_EQ(again.Tastes()[1].addon, "1.5");
  EXPECT_EQ(again.Tastes()[1].type, "0");
}

TEST_F(DishDialogTest, ALockedStoreKeepsTheDialogOpenAndTheStoreUnchanged) {
  DishDialogPresenter dialog = OpenNew();
  dialog.Attach(&dialogScreen_);
  store::Database bridge(Store().DatabaseFile());
  bridge.Execute("BEGIN IMMEDIATE");
  // With the write lock held elsewhere, Save returns false and keeps the dialog open. Neither the
  // dish nor its unit is stored.
  EXPECT_FALSE(dialog.Save(Typed(), {{"大份", "40"}}, {{"", "免葱", "", ""}}));
  bridge.Execute("ROLLBACK");
  ASSERT_EQ(dialogScreen_.messages.size(), 1u);
  EXPECT_NE(dialogScreen_.messages[0].find("数据库正被其他程序使用"), std::string::npos);
  EXPECT_EQ(DishCount(), "3");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UNITS"), "0");
  // Once the bridge is done the same typing saves.
  EXPECT_TRUE(dialog.Save(Typed(), {{"大份", "40"}}, {{"", "免葱", "", ""}}));
  // After the rollback the same typing saves, bringing the dishes from 3 to 4.
  EXPECT_EQ(DishCount(), "4");
}

}  // namespace
}  // namespace orvanta::shoplink::ui
