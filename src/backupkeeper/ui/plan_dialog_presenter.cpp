/*
 * Drives the new-plan dialog. Open fills the time fields with now, disables the days field and
 * loads the databases. ticked_ runs parallel to databases_ and is rebuilt on each refresh. Ticking
 * one database proposes a plan name, while ticking a second clears every tick and the name.
 * Confirm checks the input, passes it to PlanDesk::Add, shows the result and closes the dialog.
 */
#include "backupkeeper/ui/plan_dialog_presenter.h"

#include <algorithm>
#include <utility>

#include "backupkeeper/plans/backup_plan.h"

namespace orvanta::backupkeeper::ui {
PlanDialogPresenter::PlanDialogPresenter(PlanDialogView& view, service::PlanDesk& desk,
                                         platform::Clock clock)
    : view_(view), desk_(desk), clock_(std::move(clock)) {}

void PlanDialogPresenter::Open() {
  const platform::LocalTime now = clock_();
  view_.SetTime(plans::TwoDigits(now.hour), plans::TwoDigits(now.minute),
                plans::TwoDigits(now.second));
  view_.SetDaysEnabled(false);
  RefreshDatabases();
}

void PlanDialogPresenter::RefreshDatabases() {
  try {
    databases_ = desk_.Databases();
  } catch (const std::exception& e) {
    // On failure an empty list is shown, and ticked_ is resized to match it below.
    databases_.clear();
    view_.Inform(std::string("连接数据库失败,请重新设置连接！") + e.what(), kSystemCaption,
                 BoxIcon::kError);
  }
  ticked_.assign(databases_.size(), false);
  view_.ShowDatabases(databases_);
}

void PlanDialogPresenter::Ticked(std::size_t index, bool ticked) {
  // Out-of-range indexes are ignored, for example an event from before a refresh shrank the list.
  if (index >= ticked_.size()) return;
  if (!ticked) {
    ticked_[index] = false;
    return;
  }
  // ticked_[index] is still false here, so any tick found belongs to another row.
  const bool another = std::any_of(ticked_.begin(), ticked_.end(), [](bool t) { return t; });
  if (another) {
    view_.Inform(kOnePlanOneDatabase);
    ticked_.assign(databases_.size(), false);
    // Redrawn so the view's boxes are cleared as well.
    view_.ShowDatabases(databases_);
    view_.SetPlanName("");
    return;
  }
  ticked_[index] = true;
  // The number, from 1111 to 9998, is drawn from random_ and passed into the proposed name.
  std::uniform_int_distribution<int> number(1111, 9998);
  view_.SetPlanName(plans::ProposedPlanName(databases_[index], clock_(), number(random_)));
}

void PlanDialogPresenter::TickAll() {
  // Ticks every row even though Ticked allows only one; CheckPlanInput then decides at Confirm.
  for (std::size_t i = 0; i < ticked_.size(); ++i) {
    ticked_[i] = true;
    view_.SetTicked(i, true);
  }
}

void PlanDialogPresenter::UntickAll() {
  for (std::size_t i = 0; i < ticked_.size(); ++i) {
    ticked_[i] = false;
    view_.SetTicked(i, false);
  }
}

void PlanDialogPresenter::ChooseFolder() {
  // Choosing a folder is refused until at least one database is ticked.
  if (TickedDatabases().empty()) {
    view_.Inform(kTickADatabaseFirst);
    return;
  }
  if (auto folder = view_.ChooseFolder()) view_.SetFolder(plans::WithTrailingSeparator(*folder));
}

void PlanDialogPresenter::DeleteOlderToggled(bool ticked) { view_.SetDaysEnabled(ticked); }

bool PlanDialogPresenter::TimeKey(char32_t key) {
  if (plans::TimeFieldAccepts(key)) return true;
  view_.Inform(plans::kDigitsOnly);
  return false;
}

void PlanDialogPresenter::TimeFieldLeft(plans::TimeField field, const std::string& text) {
  if (auto message = plans::TimeFieldLeft(field, text)) {
    view_.Inform(*message);
    view_.ClearTimeField(field);
  }
}

void PlanDialogPresenter::Confirm(plans::PlanInput input) {
  // The databases come from ticked_, replacing whatever the view put in the input.
  input.databases = TickedDatabases();
  if (auto refusal = plans::CheckPlanInput(input)) {
    view_.Inform(*refusal);
    return;
  }
  try {
    created_ = desk_.Add(input);
    view_.Inform(service::kPlanCreated, kSystemCaption, BoxIcon::kInformation);
  } catch (const service::EPlanRefused& e) {
    view_.Inform(e.what());
  } catch (const std::exception& e) {
    view_.Inform(std::string(plans::kCreateFailed) + e.what());
  }
  view_.CloseDialog();
}

std::vector<std::string> PlanDialogPresenter::TickedDatabases() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < ticked_.size(); ++i) {
    // Indexing is safe because RefreshDatabases always gives ticked_ the size of databases_.
    if (ticked_[i]) names.push_back(databases_[i]);
  }
  return names;
}

}  // namespace orvanta::backupkeeper::ui
