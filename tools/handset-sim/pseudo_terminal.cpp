/*
 * Creates a pseudo-terminal pair: the constructor opens the controlling side, grants and unlocks
 * it, opens the device side by its name, sets it raw, then makes the controlling side
 * non-blocking. Any failure before the device side is open throws std::runtime_error. Write loops
 * until every byte is out.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvanta::handsetsim {

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    throw std::runtime_error(std::string("pseudo-terminal name: ") + std::strerror(errno));
  }
  path_ = name;
  device_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (device_ < 0)
    throw std::runtime_error(std::string("open ") + name + ": " + std::strerror(errno));
  // The device side is set raw so that the line discipline passes frame bytes unchanged, with no
  // echo and no line-ending translation.
  termios tio{};
  ::tcgetattr(device_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(device_, TCSANOW, &tio);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  if (device_ >= 0) ::close(device_);
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::Write(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += std::size_t(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      if (::poll(&p, 1, 200) <= 0) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace orvanta::handsetsim
