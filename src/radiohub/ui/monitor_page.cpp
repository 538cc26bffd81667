/*
 * Backs the monitor page. It keeps its own copy of each station's port name and handsets and gives
 * the chosen copy to a HandsetList. Refreshes update every copy but reach the list only for the
 * chosen station. DisplayButton picks its caption by state, and FrameLogLines counts frame-log
 * lines and asks for a clear once the count has passed kMaxLines.
 */
#include "radiohub/ui/monitor_page.h"

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::ui {

const char* DisplayButton::Caption() const {
  static const char* const captions[] = {"详细信息", "停止", "图标"};
  // state_ indexes these three captions, so it must stay from 0 to 2.
  return captions[state_];
}

bool FrameLogLines::Add() {
  // The call that finds the count past kMaxLines resets it and is itself counted as the first
  // line.
  const bool clear = count_ > kMaxLines;
  if (clear) count_ = 0;
  ++count_;
  return clear;
}

const std::vector<MonitorPage::ViewEntry>& MonitorPage::ViewEntries() {
  static const std::vector<ViewEntry> entries = {{"大图标(&G)", ViewMode::kLargeIcons},
                                                 {"小图标(&M)", ViewMode::kSmallIcons},
                                                 {"列表(&L)", ViewMode::kList},
                                                 {"详细信息(&D)", ViewMode::kDetails}};
  return entries;
}

MonitorPage::MonitorPage(const std::vector<link::TMComDcj>& stations) {
  for (const link::TMComDcj& station : stations) {
    link::TMComDcj shown;
    shown.PortName = station.PortName;
    shown.Handsets = station.Handsets;
    latest_.push_back(std::move(shown));
    // Port names are upper-cased before the conversion from GBK.
    ports_.push_back(text::GbkToUtf8(text::ToUpperAscii(station.PortName)));
  }
  if (!latest_.empty()) ChooseStation(0);
}

bool MonitorPage::ChooseStation(std::size_t index) {
  // Choosing the station already chosen returns false without a refresh.
  if (index >= latest_.size() || !list_.ChooseStation(index, latest_[index])) return false;
  list_.Refresh(latest_[index]);
  return true;
}

std::vector<HandsetList::Change> MonitorPage::Refresh(std::size_t port,
                                                      const link::TMComDcj& shown) {
  if (port >= latest_.size()) return {};
  // Each port's copy is updated, so switching to it later shows its current handsets; only the
  // chosen station yields cell changes.
  latest_[port].Handsets = shown.Handsets;
  if (port != list_.Station()) return {};
  return list_.Refresh(shown);
}

bool MonitorPage::TakeFrameLine(bool* clear) {
  if (!display_.ShowsFrameLog()) return false;
  *clear = frameLog_.Add();
  return true;
}

}  // namespace orvanta::radiohub::ui
