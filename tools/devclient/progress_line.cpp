/*
 * Keeps a single status line on a terminal, erasing it before each rewrite and once more on Clear
 * or destruction. Show limits rewrites by time, and Write pushes all bytes through despite partial
 * writes.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvanta::devclient {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), enabled_(::isatty(fd) == 1) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(std::string_view text, bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first text after construction or after Clear is always shown, since shown_ is false then.
  if (!force && shown_ && now - last_ < kInterval) return;
  last_ = now;
  shown_ = true;
  std::string line(kEraseLine);
  line += text;
  Write(line);
}

void ProgressLine::Clear() {
  if (!enabled_ || !shown_) return;
  shown_ = false;
  Write(kEraseLine);
}

void ProgressLine::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // A write cut short by a signal is retried, and a partial write continues with the bytes still
    // left.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a progress line is not worth an error
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace orvanta::devclient
