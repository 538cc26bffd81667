// devclient's progress line on a real pseudo-terminal and on a pipe: a terminal gets the line
// rewritten in place, a pipe (a log, a script) gets nothing.
#include "progress_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace orvanta::devclient {
namespace {

// Whatever is waiting on `fd` now (nothing written: empty).
std::string Pending(int fd) {
  std::string out;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(ProgressLine, ATerminalGetsTheLineRewrittenInPlace) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  {
    ProgressLine line(terminal);
    EXPECT_TRUE(line.Enabled());
    line.Show("fetching query caip, 1 requests, 0.0 MB");
    line.Show("fetching CaipPic 2/2, 4 requests, 0.1 MB", true);
    line.Clear();
  }
  const std::string shown = Pending(master);
  EXPECT_EQ(shown,
            "\r\x1b[Kfetching query caip, 1 requests, 0.0 MB"
            "\r\x1b[Kfetching CaipPic 2/2, 4 requests, 0.1 MB"
            "\r\x1b[K");
  ::close(terminal);
  ::close(master);
}

TEST(ProgressLine, APipeGetsNothing) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    ProgressLine line(ends[1]);
    EXPECT_FALSE(line.Enabled());
    line.Show("fetching query caip, 1 requests, 0.0 MB", true);
    line.Clear();
  }
  EXPECT_EQ(Pending(ends[0]), "");
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace orvanta::devclient
