/*
 * Holds the download page's state as plain data. The constructor collects the port names, and
 * ChoosePort fills the handset rows of one port with fresh marks and empty statuses. The marks and
 * the ticked table boxes feed PressStart, which refuses with a message, asks for a stop while
 * running, or starts and sets running_ until Finished is called. While running_ is set, ChoosePort
 * is ignored, so the rows SetStatus writes by handset number stay the ones being sent to.
 */
#include "radiohub/ui/download_page.h"

#include <algorithm>

#include "radiohub/download/download_tables.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::ui {

const std::vector<int>& DownloadPage::BoxTags() {
  // Every tag starts ticked, because the constructor copies this list into checkedBoxes_.
  static const std::vector<int> tags = {502, 503, 504, 505, 507, 509, 510, 511};
  return tags;
}

// Only a name equal to the one just before it is dropped: stations Com1, com1, Com2, Com1 give the
// ports Com1, Com2, Com1.
DownloadPage::DownloadPage(std::vector<StationHandsets> stations)
    : stations_(std::move(stations)), checkedBoxes_(BoxTags()) {
  for (const StationHandsets& s : stations_) {
    if (ports_.empty() || !text::EqualsNoCase(ports_.back(), s.port)) ports_.push_back(s.port);
  }
  if (!ports_.empty()) ChoosePort(0);
}

void DownloadPage::ChoosePort(int index) {
  // Ignored during a download, which keeps handsets_ and statuses_ fixed while statuses arrive.
  if (index < 0 || index >= int(ports_.size()) || running_) return;
  chosenPort_ = index;
  handsets_.clear();
  for (const StationHandsets& s : stations_) {
    // Each station on this port adds its handsets, so stations whose names differ only in case
    // share one list.
    if (!text::EqualsNoCase(s.port, ports_[std::size_t(index)])) continue;
    handsets_.insert(handsets_.end(), s.handsets.begin(), s.handsets.end());
  }
  marks_.assign(handsets_.size(), false);
  statuses_.assign(handsets_.size(), "");
  selectAll_ = false;
}

void DownloadPage::ToggleMark(std::size_t i) {
  if (i < marks_.size()) marks_[i] = !marks_[i];
}

void DownloadPage::SelectAll(bool on) {
  selectAll_ = on;
  marks_.assign(handsets_.size(), on);
}

int DownloadPage::MarkedCount() const {
  return int(std::count(marks_.begin(), marks_.end(), true));
}

bool DownloadPage::Box(int tag) const {
  return std::find(checkedBoxes_.begin(), checkedBoxes_.end(), tag) != checkedBoxes_.end();
}

void DownloadPage::SetBox(int tag, bool on) {
  // Removing the tag first keeps each tag at most once; a ticked box is appended, so the order of
  // checkedBoxes_ follows the clicks, not BoxTags.
  checkedBoxes_.erase(std::remove(checkedBoxes_.begin(), checkedBoxes_.end(), tag),
                      checkedBoxes_.end());
  if (on) checkedBoxes_.push_back(tag);
}

DownloadPage::Start DownloadPage::PressStart(bool stationTestRuns) {
  Start start;
  start.caption = "系统提示!";
  // The checks run in this order: a station test, a running download (a stop request), no handset
  // marked, no table chosen.
  if (stationTestRuns) {
    start.message = "请先停止测试!";
    return start;
  }
  if (running_) {
    start.kind = Start::Kind::kStopRequested;
    return start;
  }
  for (std::size_t i = 0; i < handsets_.size(); ++i) {
    if (marks_[i]) start.handsets.push_back(handsets_[i]);
  }
  if (start.handsets.empty()) {
    start.message = "请选中要接收的点菜机!";
    return start;
  }
  start.tables = download::TablesForBoxTags(checkedBoxes_);
  if (start.tables.empty()) {
    start.message = "请选中需要下载的内容!";
    return start;
  }
  // Statuses are cleared only when a download really starts; a refusal keeps the last run's texts.
  statuses_.assign(handsets_.size(), "");
  running_ = true;
  start.kind = Start::Kind::kStarted;
  start.port = ports_[std::size_t(chosenPort_)];
  // A started download carries no message box.
  start.message.clear();
  start.caption.clear();
  return start;
}

void DownloadPage::Finished() { running_ = false; }

void DownloadPage::SetStatus(int number, const std::string& text) {
  for (std::size_t i = 0; i < handsets_.size(); ++i) {
    // Only the first row whose handset matches `number` is set.
    if (text::IntDef(handsets_[i], -1) == number) {
      statuses_[i] = text;
      return;
    }
  }
}

}  // namespace orvanta::radiohub::ui
