// getfile, treedata and getupdatelist: raw downloads, the scrambled head of pictures for the
// scrambling group, the UTF-8 text files, names that try to leave their folder, folder listings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "waiterhub/commands/catalogue_fixture.h"
#include "waiterhub/commands/file_commands.h"
#include "waiterhub/commands/served_files.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;
using protocol::IsScramblingDevice;
using protocol::Scramble;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Bytes 0, 1, 2, ... 255, 0, 1, ...: every byte value, and no two neighbouring kilobytes alike.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Multiplying by 7 visits all 256 byte values in each aligned run of 256 bytes, and i / 256
  // shifts every run by one. For example, byte 0 is 0, byte 1 is 7 and byte 256 is 1, so 1024-byte
  // slices taken at different offsets differ.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class FileCommandTest : public CatalogueCommandTest {
 protected:
  // A getfile request: the name is the fourth field, the type the fifth. `gbk` sends it under a
  // GBK declaration (the answer is then GBK too).
  std::string GetFileRequest(const std::string& uid, const std::string& name,
                             const std::string& type, bool gbk = false,
                             const std::string& dev = "pda") {
    // For a device in the scrambling group, the command word itself is sent through ScrambledWord
    // with that UID.
    const std::string cmd =
        IsScramblingDevice(dev, uid) ? ScrambledWord("getfile", uid) : std::string("getfile");
    std::string request =
        Request(uid, cmd, "<a/><b/><c/><n>" + name + "</n><t>" + type + "</t>", dev);
    if (!gbk) return request;
    // This replaces the first "UTF-8" in the request, which Request places in the declaration; the
    // whole request then passes through G.
    request.replace(request.find("UTF-8"), 5, "GBK");
    return G(request);
  }

  // The download, or nullopt when the answer is XML.
  std::optional<std::string> Download(const std::string& request) {
    EXPECT_TRUE(Send(request));
    // Send returning true means the request was answered at once. TakeBinaryAnswer then yields the
    // raw bytes, or nullopt when the answer was XML.
    return client_->TakeBinaryAnswer();
  }
};

TEST_F(FileCommandTest, APdaGetsThePictureAsItIs) {
  const std::string picture = Pattern(3000);
  home_.Write("CaipPic/01001.jpg", picture);
  // kPda is outside the scrambling group, so the bytes return unchanged and the log gives the name
  // and the size, 3000.
  EXPECT_EQ(Download(GetFileRequest(kPda, "01001.jpg", "bmp")), picture);
  EXPECT_EQ(client_->LogText(), G("升级文件:01001.jpg,大小3000"));
}

TEST_F(FileCommandTest, TheScramblingGroupGetsExactlyTheFirst1024BytesScrambled) {
  const std::string picture = Pattern(3000);
  home_.Write("CaipPic/01001.jpg", picture);
  const std::optional<std::string> sent =
      Download(GetFileRequest(kIpad, "01001.JPG", "bmp", false, "ipad"));
  ASSERT_TRUE(sent);
  // Scrambling keeps the size, and only the first 1024 bytes may differ from the file.
  ASSERT_EQ(sent->size(), picture.size());
  EXPECT_EQ(sent->substr(0, 1024), Scramble(picture.substr(0, 1024), kIpad));
  EXPECT_NE(sent->substr(0, 1024), picture.substr(0, 1024));
  EXPECT_EQ(sent->substr(1024), picture.substr(1024));

  // A 40-character UID belongs to the group whatever its type; a short picture is scrambled whole.
  const std::string uid(40, 'F');
  home_.Write("CaipPic/small.png", picture.substr(0, 100));
  // A 100-byte file is shorter than the 1024-byte head, so all of it is scrambled.
  EXPECT_EQ(Download(GetFileRequest(uid, "small.png", "bmp")),
            Scramble(picture.substr(0, 100), uid));
}

TEST_F(FileCommandTest, TextFilesVideosSkinsAndMediaAreNeverScrambled) {
  const std::string bytes = Pattern(2000);
  home_.Write("CaipPic/01001m.txt", bytes);
  home_.Write("CaipPic/0901c.TXT", bytes);
  home_.Write("CaipPic/intro.MP4", bytes);
  home_.Write("Skins/blue.png", bytes);
  home_.Write("media/intro.mpg", bytes);
  // Exempt are text files by extension in any case, an MP4 video, a skin with type png and a media
  // file with type mpg. All are sent under a GBK declaration, so the text files are not converted
  // either.
  for (auto [name, type] : {std::pair{"01001m.txt", "bmp"},
                            {"0901c.TXT", "bmp"},
                            {"intro.MP4", "bmp"},
                            {"blue.png", "png"},
                            {"intro.mpg", "mpg"}}) {
    EXPECT_EQ(Download(GetFileRequest(kIpad, name, type, true, "ipad")), bytes) << name;
  }
}

TEST_F(FileCommandTest, UnderUtf8ATextFileIsConvertedFromGbk) {
  home_.Write("CaipPic/01001m.txt", G("宫保鸡丁：花生与鸡丁\r\n"));
  // Under a UTF-8 declaration the text file's bytes are converted to UTF-8; under GBK they pass
  // through as stored.
  EXPECT_EQ(Download(GetFileRequest(kPda, "01001m.txt", "bmp")), "宫保鸡丁：花生与鸡丁\r\n");
  // Under GBK the same file goes as it is.
  EXPECT_EQ(Download(GetFileRequest(kPda, "01001m.txt", "bmp", true)),
            G("宫保鸡丁：花生与鸡丁\r\n"));
}

TEST_F(FileCommandTest, NamesThatTryToLeaveTheirFolderAreRefused) {
  home_.Write("CaipPic/ok.jpg", "ok");
  home_.Write("radaru.ini", "[REVUDAD]\r\nWXShopKey=secret\r\n");
  // link.jpg sits inside CaipPic but points at the ini file one level up, and it must be refused
  // like the plain escapes.
  fs::create_symlink(home_ / "radaru.ini", home_ / "CaipPic" / "link.jpg");
  for (const std::string& name : std::vector<std::string>{
           "../radaru.ini", "..\\radaru.ini", "..", ".", "/etc/passwd", "\\etc\\passwd",
           "C:radaru.ini", "sub/ok.jpg", "link.jpg", "missing.jpg", "", std::string(300, 'a')}) {
    EXPECT_FALSE(Download(GetFileRequest(kPda, name, "bmp"))) << name;
    // The error text carries the name cut to 255 bytes by CopyWhole and wrapped by DescribeText,
    // so the 300-byte name appears cut.
    EXPECT_EQ(ErrorDescribe(), DescribeText(G("无法读取文件：") + text::CopyWhole(name, 1, 255)))
        << name;
    EXPECT_TRUE(client_->LogText().starts_with(G("升级文件:"))) << name;
  }
  // After the loop, the log holds the last case: the 300 'a' name cut to 255 bytes, followed by
  // its reason.
  EXPECT_EQ(client_->LogText(),
            G("升级文件:") + std::string(255, 'a') + ", CaipPic: file name longer than 255 bytes");
}

TEST_F(FileCommandTest, TheLogSaysWhyAFileWasNotSent) {
  home_.Write("CaipPic/big.jpg", "");
  // resize_file makes the file one byte past the limit without writing its contents.
  fs::resize_file(home_ / "CaipPic" / "big.jpg", commands::kMaxServedFileBytes + 1);
  fs::create_directories(home_ / "CaipPic" / "folder.jpg");
  home_.Write("CaipPic/empty.jpg", "");
  const std::pair<const char*, std::string> cases[] = {
      {"missing.jpg", ", CaipPic: no such file"},
      {"big.jpg", ", CaipPic: larger than 64 MiB"},
      {"folder.jpg", ", CaipPic: not a regular file"},
      {"empty.jpg", ", empty file"}};
  for (const auto& [name, reason] : cases) {
    EXPECT_FALSE(Download(GetFileRequest(kPda, name, "bmp"))) << name;
    EXPECT_EQ(client_->LogText(), G("升级文件:") + name + reason);
  }
  // The gif type is refused, and the error text names the type rather than the file.
  EXPECT_FALSE(Download(GetFileRequest(kPda, "a.jpg", "gif")));
  EXPECT_EQ(ErrorDescribe(), G("不支持的文件类型：gif"));
}

TEST(ServedFileNameTest, OnlyPlainNamesArePlain) {
  // A double dot inside a name is allowed; only a whole ".." name is refused, together with NUL,
  // CR, either slash and a drive colon.
  EXPECT_FALSE(commands::RefusedFileName("01001.jpg"));
  EXPECT_FALSE(commands::RefusedFileName(G("宫保鸡丁.jpg")));
  EXPECT_FALSE(commands::RefusedFileName("a..b.jpg"));
  for (const std::string& name : {std::string("a\0b", 3), std::string("a\rb"), std::string("x/y"),
                                  std::string("x\\y"), std::string("c:y"), std::string("..")}) {
    EXPECT_TRUE(commands::RefusedFileName(name)) << name;
  }
}

TEST(PackedFileDateTest, PacksTheFieldsAsDevicesReadThem) {
  // Each field is shifted into its own bit range: the year is counted from 1980 (2024 gives 44)
  // and the seconds are halved (5 gives 2).
  EXPECT_EQ(commands::PackedFileDate({2024, 1, 2, 3, 4, 5}),
            (44u << 25) | (1u << 21) | (2u << 16) | (3u << 11) | (4u << 5) | 2u);
}

TEST_F(FileCommandTest, FolderListingsGiveNameSizeAndDate) {
  home_.Write("CaipPic/b.jpg", "12345");
  home_.Write("CaipPic/a.jpg", "1");
  fs::create_directories(home_ / "CaipPic" / "sub");
  home_.Write("Skins/blue.png", "123");
  // a.jpg is dated midnight 2024-01-02 on the system clock. The expected value goes through
  // LocalTimeOf, so the check holds in any time zone.
  const auto when = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2024} / 1 / 2}});
  fs::last_write_time(home_ / "CaipPic" / "a.jpg", when);
  ASSERT_TRUE(Send(Request(kPda, "treedata", "<a/><b/><c/><k>picdir</k>")));
  const Lines rows = Records("row");
  // The subfolder "sub" is left out. Rows come in name order, with code holding the size: a.jpg (1
  // byte) comes before b.jpg (5 bytes).
  ASSERT_EQ(rows.size(), 2u);
  const platform::LocalTime local = platform::LocalTimeOf(std::chrono::file_clock::to_sys(when));
  EXPECT_EQ(rows[0], "code=1 stat=" + std::to_string(commands::PackedFileDate(local)) + " =a.jpg");
  EXPECT_TRUE(rows[1].starts_with("code=5 stat=")) << rows[1];
  EXPECT_EQ(client_->LogText(), G("查询 picdir"));

  ASSERT_TRUE(Send(Request(kPda, "treedata", "<a/><b/><c/><k>skindir</k>")));
  ASSERT_EQ(Records("row").size(), 1u);
  ASSERT_TRUE(Send(Request(kPda, "treedata", "<a/><b/><c/><k>mediadir</k>")));
  // No media folder was created, so the listing is empty rather than an error.
  EXPECT_EQ(Records("row"), Lines{});
}

TEST_F(FileCommandTest, APictureFolderOfTenThousandFiles) {
  const fs::path folder = home_ / "CaipPic";
  fs::create_directories(folder);
  for (int i = 0; i < 10000; ++i) {
    // Ten thousand empty files are made with fopen. Their names run 100000 to 109999, so sorted by
    // name the first and last are known.
    std::FILE* f = std::fopen((folder / (std::to_string(100000 + i) + ".jpg")).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  ASSERT_TRUE(Send(Request(kPda, "treedata", "<a/><b/><c/><k>picdir</k>")));
  const Lines rows = Records("row");
  ASSERT_EQ(rows.size(), 10000u);
  EXPECT_TRUE(rows.front().ends_with("=100000.jpg"));
  EXPECT_TRUE(rows.back().ends_with("=109999.jpg"));
}

TEST_F(FileCommandTest, DishListsAndDiscountTemplates) {
  // The line of spaces between the two dishes yields no row. Each row takes the code, "price/unit"
  // as stat, and the name as text.
  const std::string daily = G("02001  宫保鸡丁            38       份  ") + "\r\n" + "     \r\n" +
                            G("07001  青岛啤酒            10       瓶  ") + "\r\n";
  home_.Write("txt/每日新菜.TXT", daily);
  home_.Write("txt/厨师推荐.TXT", G("02009  北京烤鸭            168      份  ") + "\r\n");
  home_.Write("txt/折扣模板.TXT", G("0001九折会员          ") + "\r\n" + G("0002八八折") + "\r\n");
  const std::pair<const char*, Lines> cases[] = {
      {"Dailynew", {"code=02001 stat=38/份 =宫保鸡丁", "code=07001 stat=10/瓶 =青岛啤酒"}},
      {"Recommend", {"code=02009 stat=168/份 =北京烤鸭"}},
      {"game", {"code=0001 stat= =九折会员", "code=0002 stat= =八八折"}},
      {"rebate", {"code=0001 stat= =九折会员", "code=0002 stat= =八八折"}},
      {"dailynew", {}},
      {"shitj", {}}};  // the dish file knows no market price
  for (const auto& [kind, rows] : cases) {
    ASSERT_TRUE(Send(Request(kPda, "treedata", std::string("<a/><b/><c/><k>") + kind + "</k>")));
    EXPECT_EQ(Records("row"), rows) << kind;
  }
}

TEST_F(FileCommandTest, TheUpdateListIsTheDevicesSample) {
  // getupdatelist needs no files in the folder; the answer is a fixed sample of a list and four
  // files.
  ASSERT_TRUE(Send(Request(kPda, "getupdatelist", "")));
  EXPECT_EQ(Outline(), "list; file; file; file; file");
  pugi::xml_node last = Answer().child("data").last_child();
  EXPECT_STREQ(last.child_value("fid"), "问题sdf队部随3");
  EXPECT_STREQ(last.child_value("fname"), "start.dat");
  EXPECT_STREQ(last.child_value("fsize"), "193014");
  EXPECT_STREQ(last.child_value("fdate"), "200412250001");
  EXPECT_EQ(client_->LogText(), G(" 取文件列表"));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
