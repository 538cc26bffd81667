#pragma once
// The station test's result grid with "计数清零" and "保存记录", a thin view over ui::TestGrid:
// two header rows with their spans, one row per handset, cells centred, rows in two colours.
#include <QWidget>
#include <filesystem>
#include <functional>

#include "radiohub/ui/station_test.h"

class QPushButton;
class QTableWidget;

namespace orvanta::radiohub {

class TestGridView : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  // `testRunning` tells whether a station test runs (link mode 1); `today` gives "YYYY-MM-DD".
  TestGridView(ui::TestGrid& grid, std::filesystem::path programFolder,
               std::function<bool()> testRunning, std::function<std::string()> today,
               QWidget* parent = nullptr, ShowMessage show = {});

  // Shows the grid's cells again (after a test exchange or a new port).
  void Refresh();
  // While a test runs both buttons are off; when it stops they are on again.
  void SetTestRunning(bool running);

  QTableWidget* Table() const { return table_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* SaveButton() const { return save_; }

 private:
  void Clear();
  void Save();

  ui::TestGrid& grid_;
  std::filesystem::path folder_;
  std::function<bool()> testRunning_;
  std::function<std::string()> today_;
  ShowMessage show_;
  QTableWidget* table_;
  QPushButton* clear_;
  QPushButton* save_;
};

}  // namespace orvanta::radiohub
