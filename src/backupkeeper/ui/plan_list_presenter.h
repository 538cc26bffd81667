#pragma once
// The main window "自动备份计划列表": the plan list, the log, the buttons, the cloud folder, the
// autostart switch and the close lock.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backupkeeper/plans/backup_plan.h"
#include "backupkeeper/service/plan_desk.h"
#include "backupkeeper/service/settings.h"
#include "backupkeeper/ui/prompter.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::ui {

inline constexpr char kMainCaption[] = "自动备份计划列表";
inline constexpr char kNotice[] =
    "注意事项：\n1.请查看本地服务中的SQL SERVER服务是否开启，若未开启则自动备份功能将失效！\n"
    "2.云盘备份功能需要先下载金山快盘，然后登录帐号！（路径可更改）";
inline constexpr std::array<std::string_view, 7> kColumns = {
    "序号", "备份名", "备份路径", "扩展名", "备份时间", "备份数据库名", "计划创建时间"};
inline constexpr std::array<int, 7> kColumnWidths = {50, 60, 120, 50, 110, 110, 110};
inline constexpr char kAutostartName[] = "backupkeeper";

// Odd rows red on the tooltip colour, even rows green on white.
enum class RowStyle { kRedOnTooltip, kGreenOnWhite };

struct PlanRow {
  std::array<std::string, 7> cells;
  std::string name;
  RowStyle style = RowStyle::kRedOnTooltip;
};

std::vector<PlanRow> RowsOf(const std::vector<plans::BackupPlan>& plans);

// The text "查看备份计划" shows.
std::string PlanDetails(const plans::BackupPlan& plan);

class PlanListView : public Prompter {
 public:
  virtual void ShowPlans(const std::vector<PlanRow>& rows) = 0;
  virtual void ShowLog(const std::vector<std::string>& lines) = 0;
  virtual void AppendLog(const std::string& line) = 0;
  virtual void ShowServerState(const std::string& text) = 0;
  virtual void ShowCloudCopy(bool ticked, const std::string& folder) = 0;
  // The plan dialog, modal; returns the log entry of the plan it made.
  virtual std::optional<std::string> RunPlanDialog() = 0;
  virtual std::optional<std::string> ChooseFolder() = 0;
};

class PlanListPresenter {
 public:
  // `autostartCommand`: what the autostart entry runs.
  PlanListPresenter(PlanListView& view, service::PlanDesk& desk, service::Settings settings,
                    std::filesystem::path folder, std::vector<std::string> autostartCommand);

  // The log into the memo, the cloud folder's settings into their fields.
  void Start();
  // From the scheduler: the list as read by its last check, an entry it logged, its state.
  void PlansRead(const std::vector<plans::BackupPlan>& plans);
  void Logged(const std::string& entry);
  void ServerState(const std::string& text);

  void Select(std::optional<std::size_t> row);
  void AddPlan();
  void ViewPlan();
  void DeletePlan();
  void Refresh();
  void ClearLog();
  void LoadLog();
  void CloudCopyToggled(bool ticked, const std::string& folder);
  void ChooseCloudFolder(bool ticked);
  void AutostartOn();
  void AutostartOff();
  // The close lock: true when the window may close.
  bool MayClose(const std::string& password);

  bool LogEmpty() const { return logLines_ == 0; }
  const std::optional<std::string>& Selected() const { return selected_; }

 private:
  void ShowPlans(const std::vector<plans::BackupPlan>& plans);

  PlanListView& view_;
  service::PlanDesk& desk_;
  service::Settings settings_;
  std::filesystem::path folder_;
  std::vector<std::string> autostartCommand_;
  std::vector<PlanRow> rows_;
  std::optional<std::string> selected_;
  std::size_t logLines_ = 0;
};

}  // namespace orvanta::backupkeeper::ui
