#pragma once
// The monitor page's handset list without Qt: one row per handset of the chosen station
// ("点菜机号", "服务员", "状态" with "开机"/"关机" and image 1/0), refreshed from the station table
// after every request, changing only the cells that differ.
#include <cstddef>
#include <string>
#include <vector>

#include "radiohub/link/station.h"

namespace orvanta::radiohub::ui {

class HandsetList {
 public:
  struct Column {
    const char* caption;
    int width;
  };
  static const std::vector<Column>& Columns();

  struct Row {
    std::string number, waiter, state;  // UTF-8
    int image = 0;
  };
  // A cell to write again: column 0 stands for the image.
  struct Change {
    std::size_t row;
    int column;
  };

  // Chooses the station at `index` (its entry in the port menu); false when it was chosen
  // already (the list is then left as it is).
  bool ChooseStation(std::size_t index, const link::TMComDcj& station);
  std::size_t Station() const { return station_; }
  const std::vector<Row>& Rows() const { return rows_; }

  // Takes the handsets' state; returns the cells that changed.
  std::vector<Change> Refresh(const link::TMComDcj& station);

 private:
  std::size_t station_ = std::size_t(-1);
  std::vector<Row> rows_;
};

}  // namespace orvanta::radiohub::ui
