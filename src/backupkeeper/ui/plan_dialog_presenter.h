#pragma once
// The plan dialog "备份计划": the front desk's databases to tick (one a plan), the proposed plan
// name, the folder, the time of day and the clean-up option; "确定" checks and writes the plan.
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backupkeeper/plans/plan_checks.h"
#include "backupkeeper/service/plan_desk.h"
#include "backupkeeper/ui/prompter.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::ui {

inline constexpr char kPlanDialogCaption[] = "备份计划";
inline constexpr char kOnePlanOneDatabase[] = "一个备份计划只可备份一个数据库！";
inline constexpr char kTickADatabaseFirst[] = "请先选择需要备份的数据库";

class PlanDialogView : public Prompter {
 public:
  virtual void ShowDatabases(const std::vector<std::string>& names) = 0;  // none ticked
  virtual void SetTicked(std::size_t index, bool ticked) = 0;
  virtual void SetPlanName(const std::string& name) = 0;
  virtual void SetFolder(const std::string& folder) = 0;
  virtual void SetTime(const std::string& hours, const std::string& minutes,
                       const std::string& seconds) = 0;
  virtual void ClearTimeField(plans::TimeField field) = 0;
  virtual void SetDaysEnabled(bool enabled) = 0;
  // The folder chooser "路径选择"; nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder() = 0;
  virtual void CloseDialog() = 0;
};

class PlanDialogPresenter {
 public:
  PlanDialogPresenter(PlanDialogView& view, service::PlanDesk& desk, platform::Clock clock);

  // Fills the time fields with the time now and the list of databases.
  void Open();
  void RefreshDatabases();
  // A tick set or cleared in the list.
  void Ticked(std::size_t index, bool ticked);
  void TickAll();
  void UntickAll();
  void ChooseFolder();
  void DeleteOlderToggled(bool ticked);
  // A key typed into a time field: false (and the message) for anything but digits, Backspace
  // and Enter.
  bool TimeKey(char32_t key);
  void TimeFieldLeft(plans::TimeField field, const std::string& text);
  // "确定" with the fields as they stand (the databases are the ticked ones).
  void Confirm(plans::PlanInput input);

  std::vector<std::string> TickedDatabases() const;
  // The log entry of the plan made, once "确定" made one.
  const std::optional<std::string>& Created() const { return created_; }

 private:
  PlanDialogView& view_;
  service::PlanDesk& desk_;
  platform::Clock clock_;
  std::vector<std::string> databases_;
  std::vector<bool> ticked_;
  std::optional<std::string> created_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace orvanta::backupkeeper::ui
