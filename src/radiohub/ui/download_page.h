#pragma once
// The download page without Qt: the port box, the tree of handsets on the chosen port with their
// marks, "全选" and the count, the eight table check boxes, the start/stop button and the status
// grid (handset number, status text).
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::radiohub::ui {

struct StationHandsets {
  std::string port;                   // "Com1"
  std::vector<std::string> handsets;  // "201", ...
};

class DownloadPage {
 public:
  // The check boxes by tag, in the page's order: 菜品, 菜品类别, 包房名称, 菜品套餐, 推荐菜品,
  // 客户要求, 退菜理由, 短信息编码.
  static const std::vector<int>& BoxTags();

  explicit DownloadPage(std::vector<StationHandsets> stations);

  // Port names in station order, a name equal (ignoring case) to the one before it left out.
  const std::vector<std::string>& Ports() const { return ports_; }
  int ChosenPort() const { return chosenPort_; }
  // Rebuilds the tree and the grid for the port; unticks "全选".
  void ChoosePort(int index);

  const std::vector<std::string>& Handsets() const { return handsets_; }
  bool Marked(std::size_t i) const { return marks_.at(i); }
  void ToggleMark(std::size_t i);
  void SelectAll(bool on);
  bool AllSelected() const { return selectAll_; }
  int MarkedCount() const;

  bool Box(int tag) const;
  void SetBox(int tag, bool on);

  struct Start {
    enum class Kind { kRefused, kStopRequested, kStarted } kind = Kind::kRefused;
    std::string message, caption;  // a refusal's message box
    std::string port;
    std::vector<std::string> handsets;
    std::vector<int> tables;
  };
  // "开始\n下传" / "停止\n下传". `stationTestRuns`: link mode 1.
  Start PressStart(bool stationTestRuns);
  bool Running() const { return running_; }
  std::string ButtonCaption() const { return running_ ? "停止\n下传" : "开始\n下传"; }
  bool PortBoxEnabled() const { return !running_; }
  // The download ended (the worker's call at its end).
  void Finished();

  // The status grid: one row per handset of the tree.
  const std::vector<std::string>& Statuses() const { return statuses_; }
  // A status text for the row of handset `number` (ignored when it has none).
  void SetStatus(int number, const std::string& text);

 private:
  std::vector<StationHandsets> stations_;
  std::vector<std::string> ports_;
  int chosenPort_ = -1;
  std::vector<std::string> handsets_;
  std::vector<bool> marks_;
  std::vector<std::string> statuses_;
  bool selectAll_ = false;
  std::vector<int> checkedBoxes_;
  bool running_ = false;
};

}  // namespace orvanta::radiohub::ui
