// Downloads on the real gateway: a picture or a media file goes out from its file byte for byte as
// the devices read it (the scrambled head included); files and the time are answered while the
// front desk keeps another request waiting, and one connection's answers keep their order; a file
// cut or removed while it is sent.
#include <csignal>
#include <filesystem>

#include "gateway_fixture.h"
#include "platform/files.h"
#include "text/base64.h"
#include "text/codec.h"
#include "wait_until.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::e2e {
namespace {

namespace fs = std::filesystem;

// Registered in the demo's wxlist0.dat.
const std::string kWaiterDevice = "DEVCLIENT01";
const std::string kTablet = "DEVCLIENT02";

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string Wire(const devclient::DeviceRequest& request) {
  return devclient::BuildRequest(request, devclient::Encoding::Gbk);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  platform::WriteFileAtomically(path, bytes, platform::Durability::kTransient);
}

class DownloadsTest : public GatewayTest {
 protected:
  static devclient::DeviceRequest GetFile(const std::string& name, const std::string& type,
                                          const std::string& uid, bool ipad = false) {
    devclient::DeviceRequest request = RequestFromWords("getfile", {"", "", "", name, type}, uid);
    if (ipad) {
      request.dev = "ipad";
      request.cmd = text::EncodeBase64(waiterhub::protocol::Scramble("getfile", uid));
    }
    return request;
  }
};

TEST_F(DownloadsTest, FilesGoOutAsTheDevicesReadThemForAPdaAndAnIpad) {
  StartGateway();
  const std::string picture = Pattern(50 * 1024);
  const std::string media = Pattern(9u << 20);
  WriteFile(Home() / "CaipPic" / "03001.bmp", picture);
  WriteFile(Home() / "media" / "film.mpg", media);
  auto connection = Connect();
  struct Case {
    devclient::DeviceRequest request;
    std::string expected;  // as the answer used to be built in memory
  };
  const Case cases[] = {
      {GetFile("03001.bmp", "bmp", kWaiterDevice), picture},
      {GetFile("03001.bmp", "bmp", kTablet, true),
       waiterhub::protocol::Scramble(picture.substr(0, 1024), kTablet) + picture.substr(1024)},
      {GetFile("film.mpg", "mpg", kWaiterDevice), media},
      {GetFile("film.mpg", "mpg", kTablet, true), media},  // media is never scrambled
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(connection->Send(Wire(c.request)));
    const std::optional<std::string> sent =
        connection->ReadDownload(c.expected.size(), kAnswerBound);
    ASSERT_TRUE(sent) << c.request.dev;
    EXPECT_TRUE(*sent == c.expected) << c.request.dev << " " << c.expected.size();
  }
  // The connection goes on: the next answer follows the downloads.
  const DeviceAnswer time = Ask(*connection, Request("check", {}, kWaiterDevice));
  EXPECT_TRUE(time.Data().child("time")) << time.text;
}

TEST_F(DownloadsTest, FilesAreServedBesideAFrontDeskExchangeAndEachConnectionKeepsItsOrder) {
  StartGateway();
  const std::string picture = Pattern(30000);
  WriteFile(Home() / "CaipPic" / "03002.bmp", picture);
  // The front desk stops answering: the bill asked for waits at the worker.
  SignalFrontDesk(SIGSTOP);
  auto waiter = Connect();
  ASSERT_TRUE(waiter->Send(Wire(RequestFromWords("deskdetail", {"deskid=0101"}, kWaiterDevice)) +
                           Wire(GetFile("03002.bmp", "bmp", kWaiterDevice)) +
                           Wire(Request("check", {}, kWaiterDevice))));

  // Another device gets its picture and the time meanwhile.
  auto tablet = Connect();
  ASSERT_TRUE(tablet->Send(Wire(GetFile("03002.bmp", "bmp", kTablet))));
  const std::optional<std::string> sent = tablet->ReadDownload(picture.size(), kAnswerBound);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(*sent == picture);
  EXPECT_TRUE(Ask(*tablet, Request("check", {}, kTablet)).Data().child("time"));
  // The waiter's own later requests wait behind its bill.
  bool closed = false;
  EXPECT_FALSE(ReadAnswer(*waiter, false, &closed, 300ms));
  EXPECT_FALSE(closed);

  SignalFrontDesk(SIGCONT);
  const std::optional<DeviceAnswer> bill = ReadAnswer(*waiter, false);
  ASSERT_TRUE(bill);
  EXPECT_TRUE(bill->Field("ackcommand") == "deskdetail" ||
              std::string(bill->Root().attribute("cmd").as_string()) == "deskdetail")
      << bill->text;
  const std::optional<std::string> file = waiter->ReadDownload(picture.size(), kAnswerBound);
  ASSERT_TRUE(file);
  EXPECT_TRUE(*file == picture);
  const std::optional<DeviceAnswer> time = ReadAnswer(*waiter, false);
  ASSERT_TRUE(time);
  EXPECT_TRUE(time->Data().child("time")) << time->text;
}

TEST_F(DownloadsTest, AFileCutWhileSentEndsItsConnectionAndOneRemovedIsSentWhole) {
  StartGateway();
  const std::string media = Pattern(40u << 20);
  WriteFile(Home() / "media" / "cut.mpg", media);
  WriteFile(Home() / "media" / "removed.mpg", media);

  // The devices read nothing at first: the sockets fill and the gateway waits with the rest.
  auto cut = Connect();
  auto removed = Connect();
  ASSERT_TRUE(cut->Send(Wire(GetFile("cut.mpg", "mpg", kWaiterDevice))));
  ASSERT_TRUE(removed->Send(Wire(GetFile("removed.mpg", "mpg", kTablet))));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return text::GbkToUtf8(DailyLog()).find("升级文件:removed.mpg") != std::string::npos &&
               text::GbkToUtf8(DailyLog()).find("升级文件:cut.mpg") != std::string::npos;
      },
      kAnswerBound));
  fs::resize_file(Home() / "media" / "cut.mpg", 1u << 20);
  fs::remove(Home() / "media" / "removed.mpg");

  EXPECT_FALSE(cut->ReadDownload(media.size(), kAnswerBound));  // cut short, then closed
  const std::optional<std::string> whole = removed->ReadDownload(media.size(), kAnswerBound);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(*whole == media);
  EXPECT_TRUE(WaitUntil(
      [&] { return text::GbkToUtf8(DailyLog()).find("文件在发送中变短") != std::string::npos; },
      kAnswerBound))
      << text::GbkToUtf8(DailyLog());
}

}  // namespace
}  // namespace orvanta::e2e
