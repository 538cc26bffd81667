/*
 * Two recording views implement the admin and status view interfaces by storing every call in
 * public fields instead of drawing anything. A test builds presenters over them, drives the
 * presenters, then reads the fields. The test can steer a presenter back in only two ways.
 * whileDialogOpen runs inside ShowSettingsDialog while the dialog still counts as open. answerYes
 * is what Confirm returns.
 */
#pragma once
// Views that keep what the presenters asked of them, so the tests read the screen's state.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shoplink/ui/admin_window_presenter.h"
#include "shoplink/ui/status_window_presenter.h"

namespace orvanta::shoplink::testing {

struct AdminScreen : ui::AdminView {
  void AppendMessage(const std::string& line) override { memo.push_back(line); }
  void HideToTray() override { visible = false; }
  void RestoreFromTray() override { visible = true; }
  void ShowSettingsDialog(settings::SettingsDialogPresenter& dialog) override {
    ++dialogs;
    // The callback runs before ShowSettingsDialog returns, so a test can check state that holds
    // only while the dialog is open; left empty, the dialog closes at once.
    if (whileDialogOpen) whileDialogOpen(dialog);
  }
  void OpenFile(const std::filesystem::path& file) override { opened.push_back(file); }
  void ShowRowWindow(ui::RowTable& table) override { windows.push_back(table.Caption()); }
  // No RowTable is passed for the table window, so it is recorded under a fixed caption in the
  // same list as the row windows.
  void OpenTableWindow(store::Database&) override { windows.push_back("餐台设置"); }
  void OpenOrderManager(ui::OrderWindowOpening how) override { orderWindows.push_back(how); }
  void ShowDishWindow(const std::filesystem::path& folder) override {
    dishWindows.push_back(folder);
  }
  void EndProgram() override { ++ends; }

  std::vector<std::string> memo;
  bool visible = false;
  int dialogs = 0;
  std::function<void(settings::SettingsDialogPresenter&)> whileDialogOpen;
  std::vector<std::filesystem::path> opened;
  std::vector<std::string> windows;
  std::vector<ui::OrderWindowOpening> orderWindows;
  std::vector<std::filesystem::path> dishWindows;
  int ends = 0;
};

struct StatusScreen : ui::StatusView {
  void SetLabel(const std::string& text) override { label = text; }
  void SetDetail(const std::string& text) override { detail = text; }
  // starts counts every start, so a test can tell a restart from a timer left running; interval
  // keeps only the last value.
  void StartTimer(std::chrono::milliseconds interval) override {
    timerRunning = true;
    this->interval = interval;
    ++starts;
  }
  void StopTimer() override { timerRunning = false; }
  void Flash(bool on) override { flashing = on; }
  bool Confirm(const std::string& caption, const std::string& question) override {
    // Caption and question are joined with "|", which is the form the tests compare against, e.g.
    // "提示|你确定要关闭网上餐厅么？".
    asked.push_back(caption + "|" + question);
    return answerYes;
  }

  std::string label;
  std::string detail;
  bool timerRunning = false;
  std::chrono::milliseconds interval{0};
  int starts = 0;
  bool flashing = false;
  bool answerYes = false;
  std::vector<std::string> asked;
};

}  // namespace orvanta::shoplink::testing
