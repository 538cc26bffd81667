// A tablet's first start on the real gateway with the demo restaurant: devclient fetches the whole
// catalogue, pictures and query pages; downloads over the wire, a refused menu switch.
#include "gateway_fixture.h"
#include "platform/files.h"
#include "support/gbk.h"
#include "text/base64.h"
#include "text/codec.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::e2e {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::G;
using CatalogueTest = GatewayTest;

const std::string kTablet = "TABLET0101";  // the demo's table tablet

std::string Read(const fs::path& file) { return platform::ReadFile(file).value_or("<missing>"); }

TEST_F(CatalogueTest, ATabletFetchesTheWholeCatalogueAtItsFirstStart) {
  StartGateway();
  const fs::path into = Home() / "tablet";
  const RunResult run =
      RunDevclient({"--uid", kTablet, "--dev", "ipad", "--fetch", into.string()}, 20s);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("CaipPic (14 unscrambled)"), std::string::npos) << run.output;
  // Its output is a file, no terminal: the summary only, no progress line rewritten in place.
  EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;

  // Pictures arrive scrambled and are kept as the restaurant made them.
  for (const char* name : {"02001.bmp", "02001t.bmp", "699000070011.bmp"}) {
    EXPECT_EQ(Read(into / "CaipPic" / name), Read(Home() / "CaipPic" / name)) << name;
  }
  EXPECT_EQ(Read(into / "CaipPic" / "02001m.txt"), Read(Home() / "CaipPic" / "02001m.txt"));
  EXPECT_EQ(Read(into / "Skins" / "night.png"), Read(Home() / "Skins" / "night.png"));
  EXPECT_FALSE(fs::exists(into / "media" / "welcome.wav"));  // media only on request

  const std::string dishes = Read(into / "query" / "caip.xml");
  EXPECT_TRUE(dishes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")) << dishes;
  EXPECT_NE(dishes.find("f4=\"宫保鸡丁\""), std::string::npos);
  EXPECT_NE(Read(into / "query" / "yonghxx.xml").find("f2=\"张伟\""), std::string::npos);
  // Answers other than query come in the request's encoding, GBK here.
  EXPECT_NE(Read(into / "treedata" / "Recommend.xml").find(G("北京烤鸭")), std::string::npos);

  // The overview page, filled by the front desk and unscrambled with the devices' key.
  const std::string page = text::GbkToUtf8(Read(into / "pages" / "overview.htm"));
  EXPECT_NE(page.find("<tr><td>桌台总数</td><td>24</td></tr>"), std::string::npos) << page;
  EXPECT_EQ(page.find("/STRING"), std::string::npos) << page;
  EXPECT_EQ(Read(into / "pages" / "tables"), "没有开台的桌台\r\n");  // rows: UTF-8
}

TEST_F(CatalogueTest, APdaFetchesAPadMenuWithTextFilesInUtf8AndTheMedia) {
  StartGateway();
  const fs::path into = Home() / "pda";
  const RunResult run = RunDevclient(
      {"--utf8", "--menu", "00002", "--with-media", "--no-pages", "--fetch", into.string()}, 20s);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Read(into / "CaipPic" / "02001m.txt"), "花生米、干辣椒与鸡丁同炒，糊辣荔枝味。\r\n");
  EXPECT_EQ(Read(into / "CaipPic" / "02001.bmp"), Read(Home() / "CaipPic" / "02001.bmp"));
  EXPECT_EQ(Read(into / "media" / "welcome.wav"), Read(Home() / "media" / "welcome.wav"));
  // The drinks menu: its eight dishes and the free-name dish.
  const std::string dishes = Read(into / "query" / "caip.xml");
  std::size_t rows = 0;
  for (std::size_t at = dishes.find("<row "); at != std::string::npos;
       at = dishes.find("<row ", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 9u) << dishes;
  EXPECT_FALSE(fs::exists(into / "pages"));
}

TEST_F(CatalogueTest, DownloadsOverTheWire) {
  StartGateway();
  auto connection = Connect();
  const std::string picture = Read(Home() / "CaipPic" / "02009.bmp");
  devclient::DeviceRequest request =
      RequestFromWords("getfile", {"", "", "", "02009.BMP", "bmp"}, kTablet);
  request.dev = "ipad";
  request.cmd = text::EncodeBase64(waiterhub::protocol::Scramble("getfile", kTablet));
  ASSERT_TRUE(connection->Send(devclient::BuildRequest(request, devclient::Encoding::Gbk)));
  const std::optional<std::string> sent = connection->ReadDownload(picture.size(), kAnswerBound);
  ASSERT_TRUE(sent);
  ASSERT_LT(picture.size(), 1024u);  // scrambled whole
  EXPECT_NE(*sent, picture);
  EXPECT_EQ(waiterhub::protocol::Unscramble(*sent, kTablet), picture);

  // A name that leaves the folder gets an error answer on the same connection.
  const DeviceAnswer refused =
      Ask(*connection, RequestFromWords("getfile", {"", "", "", "../radaru.ini", "bmp"}, kTablet));
  EXPECT_TRUE(refused.IsError());
  EXPECT_EQ(refused.Field("describe"), "无法读取文件：../radaru.ini");
  EXPECT_NE(
      text::GbkToUtf8(DailyLog()).find("升级文件:../radaru.ini, CaipPic: folder in file name"),
      std::string::npos);
}

TEST_F(CatalogueTest, APictureImportedByTheAdminIsFetchedAtTheNextRequest) {
  StartGateway();
  // A photo of the demo (JPEG data) named after a dish, imported while the gateway serves.
  const fs::path photos = Home() / "photos";
  fs::create_directories(photos);
  fs::copy_file(Home() / "CaipPic" / "02009.bmp", photos / "03001.jpg");
  const RunResult import =
      RunProgram({.argv = {(fs::path(ORVANTA_BIN) / "waiterhub-admin").string(), "--home",
                           Home().string(), "pictures", "import", photos.string()},
                  .env = {},
                  .output = Home() / "admin.out"},
                 60s);
  ASSERT_EQ(import.exitCode, 0) << import.output;
  const std::string picture = Read(Home() / "CaipPic" / "03001.bmp");
  ASSERT_GT(picture.size(), 1024u);  // made anew at PICSIZE: more than the scrambled head
  EXPECT_TRUE(picture.starts_with("\xFF\xD8\xFF"));

  auto connection = Connect();
  devclient::DeviceRequest request =
      RequestFromWords("getfile", {"", "", "", "03001.bmp", "bmp"}, kTablet);
  request.dev = "ipad";
  request.cmd = text::EncodeBase64(waiterhub::protocol::Scramble("getfile", kTablet));
  ASSERT_TRUE(connection->Send(devclient::BuildRequest(request, devclient::Encoding::Gbk)));
  const std::optional<std::string> sent = connection->ReadDownload(picture.size(), kAnswerBound);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->size(), picture.size());
  EXPECT_EQ(waiterhub::protocol::Unscramble(sent->substr(0, 1024), kTablet),
            picture.substr(0, 1024));
  EXPECT_EQ(sent->substr(1024), picture.substr(1024));
}

TEST_F(CatalogueTest, AMenuThatDoesNotExistLeavesTheMenuInUse) {
  StartGateway();
  auto connection = Connect();
  const DeviceAnswer refused = Ask(*connection, RequestFromWords("setcaipu", {"nosuch"}, kTablet));
  EXPECT_TRUE(refused.IsError());
  EXPECT_EQ(refused.Field("code"), "117");
  const DeviceAnswer dishes = Ask(*connection, RequestFromWords("query", {"caip"}, kTablet));
  std::size_t rows = 0;
  for ([[maybe_unused]] pugi::xml_node row : dishes.Data().children("row")) ++rows;
  EXPECT_EQ(rows, 74u);
}

}  // namespace
}  // namespace orvanta::e2e
