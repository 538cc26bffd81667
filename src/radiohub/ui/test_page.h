#pragma once
// The station test page without Qt: the port box and the handset tree with their marks (the same
// rules as the download page's), and the start/stop button. A test is refused while a download
// runs ("请先停止下载") and without a marked handset ("请选中要测试的点菜机!"), both with the
// caption "系统提示!"; while it runs the port box, "计数清零" and "保存记录" are off.
#include <string>
#include <vector>

#include "radiohub/ui/download_page.h"

namespace orvanta::radiohub::ui {

class TestPage {
 public:
  explicit TestPage(std::vector<StationHandsets> stations);

  const std::vector<std::string>& Ports() const { return tree_.Ports(); }
  int ChosenPort() const { return tree_.ChosenPort(); }
  // Rebuilds the tree for the port (marks and "全选" cleared); refused while a test runs.
  void ChoosePort(int index);
  const std::vector<std::string>& Handsets() const { return tree_.Handsets(); }
  bool Marked(std::size_t i) const { return tree_.Marked(i); }
  void ToggleMark(std::size_t i) { tree_.ToggleMark(i); }
  void SelectAll(bool on) { tree_.SelectAll(on); }
  bool AllSelected() const { return tree_.AllSelected(); }
  int MarkedCount() const { return tree_.MarkedCount(); }

  struct Press {
    enum class Kind { kRefused, kStopped, kStarted } kind = Kind::kRefused;
    std::string message, caption;       // a refusal's message box
    std::string port;                   // kStarted: the chosen port
    std::vector<std::string> handsets;  // kStarted: the marked handsets in tree order
  };
  // The start/stop button. `downloadRuns`: link mode 2.
  Press PressStart(bool downloadRuns);
  bool Running() const { return running_; }
  // The test ended on the worker's side.
  void Finished() { running_ = false; }

 private:
  DownloadPage tree_;  // only its port box and tree
  bool running_ = false;
};

}  // namespace orvanta::radiohub::ui
