#pragma once
// One status line that is rewritten in place on a terminal (carriage return, then the line's
// rest erased). When the stream is no terminal nothing is written at all, so a log or a pipe
// gets the plain summary only.
#include <chrono>
#include <string_view>

namespace orvanta::devclient {

class ProgressLine {
 public:
  // Shows on `fd` (standard error in devclient) only when it is a terminal.
  explicit ProgressLine(int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Enabled() const { return enabled_; }
  // Replaces the line; a new text within a tenth of a second of the last one is skipped (a
  // terminal cannot be read faster), except with `force`.
  void Show(std::string_view text, bool force = false);
  // Removes the line, so that what is printed next starts on a clean line.
  void Clear();

 private:
  void Write(std::string_view bytes);

  int fd_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace orvanta::devclient
