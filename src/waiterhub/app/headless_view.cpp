/*
 * Prints captions and status lines to standard output, flushing each so piped output is not held
 * back.
 */
#include "headless_view.h"

#include <cstdio>

namespace orvanta::waiterhub::app {

void HeadlessView::SetCaption(const std::string& caption) {
  std::printf("%s\n", caption.c_str());
  std::fflush(stdout);
}

void HeadlessView::AppendStatus(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace orvanta::waiterhub::app
