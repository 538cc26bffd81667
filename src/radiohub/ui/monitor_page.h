#pragma once
// The monitor page without Qt: the handset list of the station chosen in the list's port menu
// (kept up to date for every station, so that choosing another one shows its handsets as they
// are now), the list's view mode, the display button that swaps the list for the frame log and
// pauses the serial traffic, and the frame log's line limit.
#include <cstddef>
#include <string>
#include <vector>

#include "radiohub/link/station.h"
#include "radiohub/ui/handset_list.h"

namespace orvanta::radiohub::ui {

// How the handset list is drawn; the order of the right-click menu's entries.
enum class ViewMode { kLargeIcons, kSmallIcons, kList, kDetails };

// The display button's three states: the list (the worker runs), the frame log with the worker
// running, and the frame log standing still with the worker paused.
class DisplayButton {
 public:
  int State() const { return state_; }
  // The caption the button shows in the current state (UTF-8).
  const char* Caption() const;
  bool ShowsFrameLog() const { return state_ != 0; }
  bool WorkerPaused() const { return state_ == 2; }
  void Press() { state_ = (state_ + 1) % 3; }

 private:
  int state_ = 0;
};

// The frame log's lines: the log is cleared when it holds more than kMaxLines before a line is
// added, so it never grows without bound however long the monitor is watched.
class FrameLogLines {
 public:
  static constexpr int kMaxLines = 700;
  // Counts a line about to be added; true when the log must be cleared first.
  bool Add();
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

class MonitorPage {
 public:
  struct ViewEntry {
    const char* caption;
    ViewMode mode;
  };
  static const std::vector<ViewEntry>& ViewEntries();

  // The stations in table order; the first one is chosen.
  explicit MonitorPage(const std::vector<link::TMComDcj>& stations);

  ViewMode Mode() const { return mode_; }
  void SetMode(ViewMode mode) { mode_ = mode; }

  // The port menu's entries: the stations' port names in upper case (UTF-8).
  const std::vector<std::string>& PortCaptions() const { return ports_; }
  std::size_t Station() const { return list_.Station(); }
  // Chooses the station of port menu entry `index` and fills its rows from that station's
  // latest state; false when it was chosen already or there is no such entry (nothing changes).
  bool ChooseStation(std::size_t index);

  // The state of station `port` after a request; the cells that changed when it is the chosen
  // station, else none (it is kept for a later choice).
  std::vector<HandsetList::Change> Refresh(std::size_t port, const link::TMComDcj& shown);
  const std::vector<HandsetList::Row>& Rows() const { return list_.Rows(); }

  DisplayButton& Display() { return display_; }
  const DisplayButton& Display() const { return display_; }
  // A frame line reached the page: false when the frame log is not shown (the line is dropped);
  // `clear` tells whether the log is to be cleared before the line is added.
  bool TakeFrameLine(bool* clear);

 private:
  std::vector<link::TMComDcj> latest_;
  std::vector<std::string> ports_;
  HandsetList list_;
  ViewMode mode_ = ViewMode::kLargeIcons;
  DisplayButton display_;
  FrameLogLines frameLog_;
};

}  // namespace orvanta::radiohub::ui
