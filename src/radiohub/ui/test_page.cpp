/*
 * Turns each press of the test start/stop button into a refusal, a stop or a start, and blocks
 * port changes while a test runs. The handset tree and its marks live in the wrapped download
 * page.
 */
#include "radiohub/ui/test_page.h"

#include <utility>

namespace orvanta::radiohub::ui {

TestPage::TestPage(std::vector<StationHandsets> stations) : tree_(std::move(stations)) {}

void TestPage::ChoosePort(int index) {
  if (running_) return;
  tree_.ChoosePort(index);
}

TestPage::Press TestPage::PressStart(bool downloadRuns) {
  Press press;
  if (downloadRuns) {
    press.message = "请先停止下载";
    press.caption = "系统提示!";
    return press;
  }
  if (running_) {
    running_ = false;
    press.kind = Press::Kind::kStopped;
    return press;
  }
  // The download check comes first, so while downloadRuns is true even a running test is not
  // stopped here.
  for (std::size_t i = 0; i < tree_.Handsets().size(); ++i) {
    if (tree_.Marked(i)) press.handsets.push_back(tree_.Handsets()[i]);
  }
  if (press.handsets.empty()) {
    press.message = "请选中要测试的点菜机!";
    press.caption = "系统提示!";
    return press;
  }
  press.kind = Press::Kind::kStarted;
  press.port = tree_.Ports().at(std::size_t(tree_.ChosenPort()));
  // running_ is set only after the port lookup, so a lookup that throws leaves the page stopped.
  running_ = true;
  return press;
}

}  // namespace orvanta::radiohub::ui
