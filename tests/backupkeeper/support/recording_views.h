/*
 * Test doubles for the list and dialog view interfaces of the two presenters. Each one records
 * every call it gets into public fields, and it answers the presenter's questions from fields that
 * the test sets beforehand. Message boxes pile up in call order, so a test can check how many were
 * shown and what each said. Dialog and folder-chooser calls return the optional that the test
 * stored; it stays empty unless the test sets it.
 */
#pragma once
// Views that record what a presenter shows and answer its questions as a test tells them.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "backupkeeper/ui/plan_dialog_presenter.h"
#include "backupkeeper/ui/plan_list_presenter.h"

namespace orvanta::backupkeeper::testing {

// One message box as the presenter asked for it. Confirm calls are stored in the same shape.
struct Box {
  std::string text;
  std::string caption;
  ui::BoxIcon icon;
};

class RecordingListView : public ui::PlanListView {
 public:
  void Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) override {
    boxes.push_back({text, caption, icon});
  }
  bool Confirm(const std::string& text, const std::string& caption) override {
    // Confirm takes no icon, so a question is stored with kNone. The return value comes from
    // `answer`, which starts true, so every question is answered yes unless the test changes it.
    questions.push_back({text, caption, ui::BoxIcon::kNone});
    return answer;
  }
  // ShowPlans and ShowLog replace what was stored, while AppendLog adds one line. `rows` and `log`
  // therefore hold what the presenter last put on screen.
  void ShowPlans(const std::vector<ui::PlanRow>& shown) override { rows = shown; }
  void ShowLog(const std::vector<std::string>& lines) override { log = lines; }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  void ShowServerState(const std::string& text) override { state = text; }
  void ShowCloudCopy(bool ticked, const std::string& folder) override {
    cloudTicked = ticked;
    cloudFolder = folder;
  }
  // Both return the stored optional as it is, and the same value comes back on every call until
  // the test changes it.
  std::optional<std::string> RunPlanDialog() override { return dialogResult; }
  std::optional<std::string> ChooseFolder() override { return chosenFolder; }

  std::vector<Box> boxes;
  std::vector<Box> questions;
  bool answer = true;
  std::vector<ui::PlanRow> rows;
  std::vector<std::string> log;
  std::string state;
  bool cloudTicked = false;
  std::string cloudFolder;
  std::optional<std::string> dialogResult;
  std::optional<std::string> chosenFolder;
};

class RecordingDialogView : public ui::PlanDialogView {
 public:
  void Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) override {
    boxes.push_back({text, caption, icon});
  }
  // The dialog double always answers yes and does not record the question, unlike the list double.
  bool Confirm(const std::string&, const std::string&) override { return true; }
  void ShowDatabases(const std::vector<std::string>& names) override {
    databases = names;
    // A new database list resets every tick to off, one for each name. SetTicked uses at(), so
    // ticking an index past the last shown database throws and fails the test.
    ticked.assign(names.size(), false);
  }
  void SetTicked(std::size_t index, bool on) override { ticked.at(index) = on; }
  void SetPlanName(const std::string& name) override { planName = name; }
  void SetFolder(const std::string& shown) override { folder = shown; }
  void SetTime(const std::string& h, const std::string& m, const std::string& s) override {
    // Kept as three strings in hour, minute, second order, just as the presenter passed them.
    time = {h, m, s};
  }
  // Each cleared field is appended in call order, so repeated clears show up as duplicates.
  void ClearTimeField(plans::TimeField field) override { cleared.push_back(field); }
  void SetDaysEnabled(bool enabled) override { daysEnabled = enabled; }
  std::optional<std::string> ChooseFolder() override { return chosenFolder; }
  void CloseDialog() override { closed = true; }

  std::vector<Box> boxes;
  std::vector<std::string> databases;
  std::vector<bool> ticked;
  std::string planName;
  std::string folder;
  std::vector<std::string> time;
  std::vector<plans::TimeField> cleared;
  // Starts true so that a presenter switching the day fields off shows up as a change.
  bool daysEnabled = true;
  std::optional<std::string> chosenFolder;
  bool closed = false;
};

}  // namespace orvanta::backupkeeper::testing
