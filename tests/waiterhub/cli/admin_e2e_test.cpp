// waiterhub-admin run as a program on a copy of the demo restaurant: the same files, rules and
// messages as the settings window and the pad menu designer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "waiterhub/padmenu/suggestion_book.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::testing::G;

// Every test copies its files from this demo restaurant in the source tree.
const fs::path kDemo = fs::path(ORVANTA_SOURCE) / "examples" / "demo";

class AdminE2eTest : public ::testing::Test {
 protected:
  // The import folder starts empty, and each test fills it with the files it needs.
  AdminE2eTest() {
    fs::copy(kDemo, home_.Path(), fs::copy_options::recursive);
    fs::create_directories(home_ / "import");
  }

  // Runs waiterhub-admin with --home set to the copy. XDG_CONFIG_HOME points into the copy, so the
  // autostart entry lands under home_/config. Output is written to admin.out and returned in the
  // result, and each run is allowed 60 seconds.
  e2e::RunResult Admin(std::vector<std::string> args) {
    std::vector<std::string> argv{(fs::path(ORVANTA_BIN) / "waiterhub-admin").string(), "--home",
                                  home_.Path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram({.argv = argv,
                            .env = {{"XDG_CONFIG_HOME", (home_ / "config").string()}},
                            .output = home_ / "admin.out"},
                           60s);
  }
  std::string Read(const char* name) { return platform::ReadFile(home_ / name).value_or("<none>"); }

  orvanta::testing::TempFolder home_;
};

TEST_F(AdminE2eTest, PicturesImportMakesEveryDishPhotoAndTellsTheRest) {
  // This demo picture's bytes are the source for every photo written below.
  const std::string jpeg = Read("CaipPic/02009.bmp");  // the demo's pictures are JPEG data
  home_.Write("import/01001.jpg", jpeg);
  home_.Write("import/02001.JPEG", jpeg);
  // Only 01001 and 02001 name dishes and hold whole pictures, giving 2 imported. 77777 is the 1
  // skipped, and the truncated, garbage and oversized files are the 3 failures.
  home_.Write("import/77777.png", jpeg);                             // names no dish
  home_.Write("import/03001.jpg", jpeg.substr(0, jpeg.size() / 3));  // truncated
  home_.Write("import/06001.png", "no picture at all");
  // A PNG claiming 30,000 × 30,000 pixels.
  home_.Write(
      "import/02013.png",
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 29) +
          std::string(64, '\0'));
  // notes.txt appears in none of the counts reported below.
  home_.Write("import/notes.txt", "not a photo");
  const std::string before = Read("CaipPic/03001.bmp");
  const e2e::RunResult run = Admin({"pictures", "import", (home_ / "import").string()});
  // Exit code 1 goes with failed files. The rerun below shows that a skipped file alone still
  // exits 0.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("skipped 77777.png: no dish 77777"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 pictures imported, 3 failed, 1 skipped"), std::string::npos);
  for (const char* name : {"03001.jpg", "06001.png", "02013.png"}) {
    EXPECT_NE(run.output.find(std::string("waiterhub-admin: ") + name + ": "), std::string::npos)
        << name << run.output;
  }
  EXPECT_NE(run.output.find("pictures 5/5"), std::string::npos) << run.output;
  // A failed import leaves the dish's earlier picture in place.
  EXPECT_EQ(Read("CaipPic/03001.bmp"), before);  // the earlier picture stays
  // The dish picture keeps JPEG data under its .bmp name, while the t thumbnail is a real BMP. Two
  // imports of the same photo give files of the same size.
  EXPECT_TRUE(Read("CaipPic/01001.bmp").starts_with("\xFF\xD8\xFF"));
  EXPECT_TRUE(Read("CaipPic/02001t.bmp").starts_with("BM"));
  EXPECT_EQ(fs::file_size(home_ / "CaipPic" / "01001.bmp"),
            fs::file_size(home_ / "CaipPic" / "02001.bmp"));  // alike from alike photos

  // With only the good and skipped files left, the same import succeeds.
  fs::remove(home_ / "import" / "03001.jpg");
  fs::remove(home_ / "import" / "06001.png");
  fs::remove(home_ / "import" / "02013.png");
  EXPECT_EQ(Admin({"pictures", "import", (home_ / "import").string()}).exitCode, 0);
}

// A duplicate id is refused. Dish files hold one code per line with CRLF endings, and an unknown
// dish refuses the whole list, leaving the file unchanged. list prints id, name and dish count
// separated by tabs. An id of ../x is refused, and a bare padmenu exits 2.
TEST_F(AdminE2eTest, PadMenusAreAddedFilledListedAndRemoved) {
  EXPECT_EQ(Admin({"padmenu", "add", "7", "晚市"}).exitCode, 0);
  const e2e::RunResult again = Admin({"padmenu", "add", "7", "x"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.output.find("waiterhub-admin: 菜谱已存在！7"), std::string::npos);
  EXPECT_EQ(Admin({"padmenu", "dishes", "7", "01001", "02001"}).exitCode, 0);
  EXPECT_EQ(Read("txt/菜谱7.TXT"), "01001\r\n02001\r\n");
  const e2e::RunResult unknown = Admin({"padmenu", "dishes", "7", "01001", "nope"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.output.find("菜品不存在：nope"), std::string::npos);
  EXPECT_EQ(Read("txt/菜谱7.TXT"), "01001\r\n02001\r\n");  // unchanged
  EXPECT_NE(Admin({"padmenu", "list"}).output.find("7\t晚市\t2\n"), std::string::npos);
  EXPECT_EQ(Admin({"padmenu", "remove", "7"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(home_ / "txt" / "菜谱7.TXT"));
  EXPECT_EQ(Admin({"padmenu", "add", "../x", "y"}).exitCode, 1);
  EXPECT_EQ(Admin({"padmenu"}).exitCode, 2);
}

// A dish code the menu lacks is refused, and so is a suggestion name that was never added. The
// quantity is stored as the text given, so 1.5 stays 1.5.
TEST_F(AdminE2eTest, SuggestionsAreWrittenAsTheWindowWritesThem) {
  EXPECT_EQ(Admin({"suggestion", "add", "双人餐"}).exitCode, 0);
  EXPECT_EQ(Admin({"suggestion", "dish", "双人餐", "01001", "2", "--default"}).exitCode, 0);
  EXPECT_EQ(Admin({"suggestion", "dish", "双人餐", "02001", "1.5", "--default"}).exitCode, 0);
  EXPECT_EQ(Admin({"suggestion", "dish", "双人餐", "99", "1"}).exitCode, 1);
  EXPECT_EQ(Admin({"suggestion", "dish", "无此套餐", "01001"}).exitCode, 1);
  const e2e::RunResult list = Admin({"suggestion", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // 2 × the cucumber's price; 1.5 is no whole quantity.
  const auto book = padmenu::SuggestionBook::Open(home_ / "CaipPic");
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(book.Lines(0).size(), 2u);
  EXPECT_EQ(book.Lines(0)[1].quantity, "1.5");
  EXPECT_NE(list.output.find("1\t双人餐\t1\t"), std::string::npos) << list.output;
  EXPECT_EQ(Admin({"suggestion", "remove", "双人餐"}).exitCode, 0);
  EXPECT_EQ(padmenu::SuggestionBook::Open(home_ / "CaipPic").Count(), 0);
}

// A device name already in use is refused. Renaming to #0102 makes the registry find PAD9 by desk
// 0102.
TEST_F(AdminE2eTest, DevicesAndAutostart) {
  EXPECT_EQ(Admin({"devices", "add", "PAD9", "0009"}).exitCode, 0);
  const e2e::RunResult twice = Admin({"devices", "add", "PAD10", "0009"});
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_NE(twice.output.find("设备名称重复，没有保存：0009"), std::string::npos) << twice.output;
  const e2e::RunResult unknown = Admin({"devices", "rename", "NOPE", "x"});
  EXPECT_NE(unknown.output.find("设备未登记，请在接口设置中添加：NOPE"), std::string::npos);
  EXPECT_EQ(Admin({"devices", "rename", "PAD9", "#0102"}).exitCode, 0);
  registry::TMobileMgr registry(home_.Path(), 0);
  ASSERT_TRUE(registry.Load());
  EXPECT_EQ(registry.FindSrcidByDesk("0102"), "PAD9");
  EXPECT_NE(Admin({"devices", "list"}).output.find("PAD9\t#0102"), std::string::npos);

  // The entry quotes both the program path and the --home argument. Once config/autostart is a
  // plain file, turning autostart on fails and prints its message with exit code 1.
  EXPECT_EQ(Admin({"autostart", "on"}).exitCode, 0);
  const std::string entry = Read("config/autostart/OrvantaREVUdad.desktop");
  EXPECT_NE(entry.find("/waiterhub\" \"--home\" \"" + home_.Path().string() + "\""),
            std::string::npos)
      << entry;
  EXPECT_EQ(Admin({"autostart", "off"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(home_ / "config" / "autostart" / "OrvantaREVUdad.desktop"));
  fs::remove_all(home_ / "config" / "autostart");
  home_.Write("config/autostart", "a file, no folder");
  const e2e::RunResult blocked = Admin({"autostart", "on"});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.output.find("开机启动设置失败："), std::string::npos) << blocked.output;
}

}  // namespace
}  // namespace orvanta::waiterhub
