// Downloads sent from their file: every byte from the body offset on, through a socket that takes
// them a piece at a time; a file cut while it is sent, and one removed while it is sent.
#include "waiterhub/gateway/file_sending.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/open_file.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::gateway {
namespace {

namespace fs = std::filesystem;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// A connected pair: the gateway's end is non-blocking, as the gateway's sockets are.
struct SocketPair {
  int sender = -1;
  int device = -1;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    sender = fds[0];
    device = fds[1];
    ::fcntl(sender, F_SETFL, ::fcntl(sender, F_GETFL) | O_NONBLOCK);
    ::fcntl(device, F_SETFL, ::fcntl(device, F_GETFL) | O_NONBLOCK);
  }
  ~SocketPair() {
    ::close(sender);
    ::close(device);
  }
  // Whatever the device can read now.
  std::string Drain() const {
    std::string got;
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(device, chunk, sizeof chunk);
      if (n <= 0) return got;
      got.append(chunk, std::size_t(n));
    }
  }
};

platform::OpenFile Open(const fs::path& path) {
  std::optional<platform::OpenFile> file = platform::OpenFile::Open(path, nullptr);
  EXPECT_TRUE(file);
  return file ? std::move(*file) : platform::OpenFile();
}

// Sends until done or stuck, the device reading whatever arrives between steps.
FileSendState SendAll(SocketPair& pair, const platform::OpenFile& file, FileSendProgress& progress,
                      std::string& received, std::size_t stepBytes = kFileSendStepBytes) {
  for (int steps = 0; steps < 100000; ++steps) {
    const FileSendState state = SendFileBody(pair.sender, file.Fd(), progress, stepBytes);
    received += pair.Drain();
    if (state != FileSendState::kWouldBlock) return state;
  }
  return FileSendState::kWouldBlock;
}

TEST(FileSending, SendsTheFileFromItsBodyOffsetPieceByPiece) {
  testing::TempFolder home;
  struct Case {
    std::size_t size;
    std::uint64_t offset;
    std::size_t stepBytes;
  };
  // A small picture whose head is built in memory, a file larger than the socket takes at once,
  // and steps smaller than what the socket takes.
  for (const Case& c : {Case{3000, 1024, kFileSendStepBytes}, Case{5u << 20, 0, kFileSendStepBytes},
                        Case{300000, 1024, 4096}}) {
    const std::string bytes = Pattern(c.size);
    platform::WriteFileAtomically(home / "file.bin", bytes, platform::Durability::kTransient);
    const platform::OpenFile file = Open(home / "file.bin");
    SocketPair pair;
    FileSendProgress progress{c.offset, c.size - c.offset};
    std::string received;
    EXPECT_EQ(SendAll(pair, file, progress, received, c.stepBytes), FileSendState::kDone) << c.size;
    EXPECT_EQ(progress.left, 0u);
    EXPECT_EQ(progress.offset, c.size);
    EXPECT_TRUE(received == bytes.substr(c.offset)) << c.size << ": " << received.size();
  }
}

TEST(FileSending, AFullSocketStopsTheStepAndItGoesOnWhereItStopped) {
  testing::TempFolder home;
  const std::string bytes = Pattern(8u << 20);
  platform::WriteFileAtomically(home / "media.mpg", bytes, platform::Durability::kTransient);
  const platform::OpenFile file = Open(home / "media.mpg");
  SocketPair pair;
  FileSendProgress progress{0, bytes.size()};
  // The device reads nothing: the socket fills and the step ends there.
  EXPECT_EQ(SendFileBody(pair.sender, file.Fd(), progress), FileSendState::kWouldBlock);
  EXPECT_GT(progress.left, 0u);
  EXPECT_EQ(progress.offset + progress.left, bytes.size());
  std::string received = pair.Drain();
  EXPECT_EQ(SendAll(pair, file, progress, received), FileSendState::kDone);
  EXPECT_TRUE(received == bytes);
}

TEST(FileSending, AFileCutWhileSentEndsTheDownloadShort) {
  testing::TempFolder home;
  const std::string bytes = Pattern(8u << 20);
  platform::WriteFileAtomically(home / "media.mpg", bytes, platform::Durability::kTransient);
  const platform::OpenFile file = Open(home / "media.mpg");
  SocketPair pair;
  FileSendProgress progress{0, bytes.size()};
  ASSERT_EQ(SendFileBody(pair.sender, file.Fd(), progress), FileSendState::kWouldBlock);
  std::string received = pair.Drain();
  const std::uint64_t cut = progress.offset;  // what went out so far stays; the rest is gone
  fs::resize_file(home / "media.mpg", cut);
  EXPECT_EQ(SendAll(pair, file, progress, received), FileSendState::kShrunk);
  EXPECT_EQ(progress.offset, cut);
  EXPECT_TRUE(received == bytes.substr(0, cut));
}

TEST(FileSending, AFileRemovedOrReplacedWhileSentIsSentAsItWasOpened) {
  testing::TempFolder home;
  const std::string bytes = Pattern(6u << 20);
  platform::WriteFileAtomically(home / "media.mpg", bytes, platform::Durability::kTransient);
  const platform::OpenFile file = Open(home / "media.mpg");
  SocketPair pair;
  FileSendProgress progress{0, bytes.size()};
  ASSERT_EQ(SendFileBody(pair.sender, file.Fd(), progress), FileSendState::kWouldBlock);
  std::string received = pair.Drain();
  fs::remove(home / "media.mpg");
  platform::WriteFileAtomically(home / "media.mpg", "new", platform::Durability::kTransient);
  EXPECT_EQ(SendAll(pair, file, progress, received), FileSendState::kDone);
  EXPECT_TRUE(received == bytes);
}

TEST(FileSending, ADeviceThatWentAwayFailsTheDownload) {
  testing::TempFolder home;
  platform::WriteFileAtomically(home / "media.mpg", Pattern(1u << 20),
                                platform::Durability::kTransient);
  const platform::OpenFile file = Open(home / "media.mpg");
  SocketPair pair;
  ::shutdown(pair.device, SHUT_RDWR);
  FileSendProgress progress{0, 1u << 20};
  // The test runner may not ignore SIGPIPE; the gateway does.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  EXPECT_EQ(SendFileBody(pair.sender, file.Fd(), progress), FileSendState::kFailed);
  ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
