/*
 * Turns a configured port name into a device path and opens that device as a raw serial line.
 * ResolvePortPath checks ports.ini first and falls back to the ComN pattern. OpenSerialPort
 * returns either the descriptor or a reason built from errno.
 */
#include "radiohub/service/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::service {

std::filesystem::path ResolvePortPath(const std::filesystem::path& programFolder,
                                      std::string_view portName) {
  const platform::IniFile ports(platform::ResolveName(programFolder, kPortsFile));
  const std::string configured(text::Trim(ports.ReadString("ports", portName)));
  if (!configured.empty()) {
    const std::filesystem::path path(configured);
    return path.is_absolute() ? path : programFolder / path;
  }
  if (portName.size() > 3 && text::EqualsNoCase(portName.substr(0, 3), "com")) {
    // "COM3" gives /dev/ttyS2. "Com0" or "ComX" parses to 0 and returns an empty path.
    const int n = text::IntDef(portName.substr(3), 0);
    if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
  }
  return {};
}

platform::Loaded<int> OpenSerialPort(const std::filesystem::path& device) {
  auto fail = [](const char* what, int fd) {
    // The reason is built from errno before close, which could change errno.
    std::string reason = std::string(what) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return platform::Loaded<int>::Failed(std::move(reason));
  };
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("open", -1);
  if (!::isatty(fd)) {
    errno = ENOTTY;
    return fail("not a serial port", fd);
  }
  // If exclusive use cannot be set, the port is refused rather than shared.
  if (::ioctl(fd, TIOCEXCL) != 0) return fail("exclusive access", fd);
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail("read settings", fd);
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With VMIN and VTIME at 0, a read returns at once with whatever is waiting.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, B19200) != 0 || ::cfsetospeed(&tio, B19200) != 0 ||
      ::tcsetattr(fd, TCSANOW, &tio) != 0) {
    return fail("apply 19200 8N1", fd);
  }
  ::tcflush(fd, TCIOFLUSH);
  return fd;
}

}  // namespace orvanta::radiohub::service
