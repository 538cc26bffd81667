/*
 * Keeps the monitor list's rows in step with one station's handsets. ChooseStation rebuilds every
 * row as switched off with no waiter. Refresh then compares each row with its handset and reports
 * only the cells that differ.
 */
#include "radiohub/ui/handset_list.h"

#include "text/codec.h"

namespace orvanta::radiohub::ui {

const std::vector<HandsetList::Column>& HandsetList::Columns() {
  static const std::vector<Column> columns = {{"点菜机号", 100}, {"服务员", 242}, {"状态", 50}};
  return columns;
}

bool HandsetList::ChooseStation(std::size_t index, const link::TMComDcj& station) {
  // Choosing the same station again keeps the rows; only Refresh updates them.
  if (index == station_) return false;
  station_ = index;
  rows_.clear();
  for (const link::TDcjXx& h : station.Handsets) {
    rows_.push_back({text::GbkToUtf8(h.MachineNo), "", "关机", 0});
  }
  return true;
}

std::vector<HandsetList::Change> HandsetList::Refresh(const link::TMComDcj& station) {
  std::vector<Change> changes;
  // Rows and handsets are paired by position; extra entries on either side are skipped.
  for (std::size_t i = 0; i < rows_.size() && i < station.Handsets.size(); ++i) {
    const link::TDcjXx& h = station.Handsets[i];
    Row& row = rows_[i];
    const bool on = h.LoggedIn == '1';
    const std::string waiter = text::GbkToUtf8(h.EmployeeName);
    // Image and state both follow LoggedIn == '1', so one login change reports two cells, columns
    // 0 and 2.
    if (row.image != (on ? 1 : 0)) {
      row.image = on ? 1 : 0;
      changes.push_back({i, 0});
    }
    if (row.waiter != waiter) {
      row.waiter = waiter;
      changes.push_back({i, 1});
    }
    const char* state = on ? "开机" : "关机";
    if (row.state != state) {
      row.state = state;
      changes.push_back({i, 2});
    }
  }
  return changes;
}

}  // namespace orvanta::radiohub::ui
