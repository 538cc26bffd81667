#pragma once
// The station test's result grid with "计数清零", "保存记录" and the wait-time box (the no-answer
// interval; ui::ApplyWaitTime decides), a thin view over service::TestGrid:
// two header rows with their spans, one row per handset, cells centred, rows in two colours.
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "radiohub/service/station_test.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvanta::radiohub::app {

class TestGridView : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  // `testRunning` tells whether a station test runs (link mode 1); `today` gives "YYYY-MM-DD".
  TestGridView(service::TestGrid& grid, std::filesystem::path programFolder,
               std::function<bool()> testRunning, std::function<std::string()> today,
               QWidget* parent = nullptr, ShowMessage show = {});

  // Shows the grid's cells again (after a test exchange or a new port).
  void Refresh();
  // While a test runs both buttons are off; when it stops they are on again.
  void SetTestRunning(bool running);
  // The wait-time box shows `configured`; an accepted new value is stored in radiohub.dat and
  // handed to `applied`.
  void SetWaitTime(std::uint16_t configured, std::function<void(std::uint16_t)> applied);
  // Applies the box as when it is left (also before the start/stop button acts).
  void ApplyWaitBox();
  std::uint16_t ConfiguredWait() const { return configured_; }

  QTableWidget* Table() const { return table_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* SaveButton() const { return save_; }
  QLineEdit* WaitBox() const { return wait_; }

 private:
  void Clear();
  void Save();
  void FitColumns();

  service::TestGrid& grid_;
  std::filesystem::path folder_;
  std::function<bool()> testRunning_;
  std::function<std::string()> today_;
  ShowMessage show_;
  QTableWidget* table_;
  QPushButton* clear_;
  QPushButton* save_;
  QLineEdit* wait_;
  std::uint16_t configured_ = 60;
  std::function<void(std::uint16_t)> applied_;
};

}  // namespace orvanta::radiohub::app
