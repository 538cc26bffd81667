/*
 * Keeps the main window's plan list, log memo, cloud-copy settings, autostart entry and close lock
 * in step with the plan desk and the view. Plans arrive either from the scheduler through
 * PlansRead or from the desk after an add, delete or refresh, and every path goes through
 * ShowPlans, which rebuilds the rows. The selection is held as a plan name, not a row index, so it
 * survives a re-listing and is dropped only when that name disappears. logLines_ counts the memo's
 * lines: it is reset whenever the log is re-read and increased by Logged, and ClearLog relies on
 * it.
 */
#include "backupkeeper/ui/plan_list_presenter.h"

#include <algorithm>
#include <utility>

#include "backupkeeper/plans/backup_log.h"
#include "platform/autostart.h"

namespace orvanta::backupkeeper::ui {

// The first cell is a 1-based serial number, and styles alternate from the first row: i = 0 (shown
// as 1) is red on the tooltip colour and i = 1 (shown as 2) is green on white.
std::vector<PlanRow> RowsOf(const std::vector<plans::BackupPlan>& plans) {
  std::vector<PlanRow> rows;
  rows.reserve(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const plans::BackupPlan& plan = plans[i];
    PlanRow row;
    row.cells = {std::to_string(i + 1),          plan.name,     plan.folder, plan.extension,
                 plans::PlanTimeText(plan.time), plan.database, plan.created};
    row.name = plan.name;
    row.style = (i % 2 == 0) ? RowStyle::kRedOnTooltip : RowStyle::kGreenOnWhite;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string PlanDetails(const plans::BackupPlan& plan) {
  return "备份名：" + plan.name + "\n备份路径：" + plan.folder + "\n备份时间：" +
         plans::PlanTimeText(plan.time) + "\n备份数据库名：" + plan.database + "\n备份创建时间：" +
         plan.created;
}

PlanListPresenter::PlanListPresenter(PlanListView& view, service::PlanDesk& desk,
                                     service::Settings settings, std::filesystem::path folder,
                                     std::vector<std::string> autostartCommand)
    : view_(view),
      desk_(desk),
      settings_(std::move(settings)),
      folder_(std::move(folder)),
      autostartCommand_(std::move(autostartCommand)) {}

// A failure to create the log only shows in the server state line; the log is still read and shown
// below, and the cloud settings are still put into their fields.
void PlanListPresenter::Start() {
  try {
    desk_.Log().Ensure();
  } catch (const std::exception& e) {
    view_.ShowServerState(std::string("无法创建日志文件：") + e.what());
  }
  const auto lines = desk_.Log().Lines();
  logLines_ = lines.size();
  view_.ShowLog(lines);
  view_.ShowCloudCopy(settings_.cloudCopy, settings_.cloudFolder);
}

void PlanListPresenter::PlansRead(const std::vector<plans::BackupPlan>& plans) { ShowPlans(plans); }

void PlanListPresenter::Logged(const std::string& entry) {
  ++logLines_;
  view_.AppendLog(entry);
}

void PlanListPresenter::ServerState(const std::string& text) { view_.ShowServerState(text); }

void PlanListPresenter::ShowPlans(const std::vector<plans::BackupPlan>& plans) {
  rows_ = RowsOf(plans);
  // A selected name that is no longer among the new rows is forgotten, so View and Delete ask for
  // a selection again instead of acting on a plan that has gone.
  if (selected_ && std::none_of(rows_.begin(), rows_.end(),
                                [&](const PlanRow& r) { return r.name == *selected_; })) {
    selected_.reset();
  }
  view_.ShowPlans(rows_);
}

// A missing row or an index past the end clears the selection rather than keeping the old one.
void PlanListPresenter::Select(std::optional<std::size_t> row) {
  if (row && *row < rows_.size()) {
    selected_ = rows_[*row].name;
  } else {
    selected_.reset();
  }
}

// The log is re-read before the dialog opens so that logLines_ matches the file; a failure to
// create the log is ignored here.
void PlanListPresenter::AddPlan() {
  try {
    desk_.Log().Ensure();
  } catch (const std::exception&) {
  }
  const auto lines = desk_.Log().Lines();
  logLines_ = lines.size();
  view_.ShowLog(lines);
  if (auto entry = view_.RunPlanDialog()) {
    // Logged both appends the dialog's entry to the memo and counts it, so ClearLog sees a
    // non-empty log.
    Logged(*entry);
    try {
      ShowPlans(desk_.Plans());
    } catch (const std::exception& e) {
      view_.ShowServerState(std::string("连接数据库失败：") + e.what());
    }
  }
}

void PlanListPresenter::ViewPlan() {
  if (!selected_) {
    view_.Inform("请选择备份计划！");
    return;
  }
  try {
    if (auto plan = desk_.Find(*selected_)) view_.Inform(PlanDetails(*plan));
  } catch (const std::exception& e) {
    view_.Inform(std::string("连接数据库失败,请重新设置连接！") + e.what(), kSystemCaption,
                 BoxIcon::kError);
  }
}

void PlanListPresenter::DeletePlan() {
  if (!selected_) {
    view_.Inform("请选择备份计划！");
    return;
  }
  if (!view_.Confirm("确定删除此数据备份计划", "删除计划")) return;
  // The name is copied because ShowPlans below may reset selected_.
  const std::string name = *selected_;
  // The deletion message is shown before the desk is asked to remove the plan, so it also appears
  // when the removal then fails.
  view_.Inform(plans::kPlanDeleted + name);
  try {
    if (auto entry = desk_.Remove(name)) Logged(*entry);
    ShowPlans(desk_.Plans());
  } catch (const std::exception& e) {
    view_.Inform(std::string("连接数据库失败,请重新设置连接！") + e.what(), kSystemCaption,
                 BoxIcon::kError);
  }
}

void PlanListPresenter::Refresh() {
  try {
    ShowPlans(desk_.Plans());
    view_.Inform("刷新成功！");
  } catch (const std::exception& e) {
    view_.Inform(std::string("连接数据库失败,请重新设置连接！") + e.what(), kSystemCaption,
                 BoxIcon::kError);
  }
}

void PlanListPresenter::ClearLog() {
  // The check uses the counted lines, not the file, so it depends on every log change passing
  // through Start, AddPlan, Logged, LoadLog or ClearLog.
  if (logLines_ == 0) {
    view_.Inform("无日志数据！");
    return;
  }
  if (!view_.Confirm("确定清除所有的日志？", kSystemCaption)) return;
  try {
    desk_.Log().Clear();
  } catch (const std::exception& e) {
    view_.Inform(std::string("无法清除日志：") + e.what());
    return;
  }
  // The count and the memo are reset only after the file was cleared; on failure both keep the old
  // log.
  logLines_ = 0;
  view_.ShowLog({});
}

void PlanListPresenter::LoadLog() {
  const auto lines = desk_.Log().Lines();
  logLines_ = lines.size();
  view_.ShowLog(lines);
  view_.Inform("加载日志文件成功！");
}

void PlanListPresenter::CloudCopyToggled(bool ticked, const std::string& folder) {
  // The in-memory settings change before the save, so a failed save still leaves the new values in
  // use until restart.
  settings_.cloudCopy = ticked;
  settings_.cloudFolder = folder;
  try {
    service::SaveCloudCopy(folder_, ticked, folder);
  } catch (const std::exception& e) {
    view_.Inform(std::string("无法保存设置：") + e.what());
  }
}

void PlanListPresenter::ChooseCloudFolder(bool ticked) {
  if (!ticked) {
    view_.Inform("云盘备份功能未开启！");
    return;
  }
  if (auto chosen = view_.ChooseFolder()) {
    // The chosen folder gets a trailing separator, and that normalised form is both shown and
    // saved.
    const std::string folder = plans::WithTrailingSeparator(*chosen);
    view_.ShowCloudCopy(true, folder);
    CloudCopyToggled(true, folder);
  }
}

void PlanListPresenter::AutostartOn() {
  try {
    // Writes the per-user autostart entry named kAutostartName with the command given at
    // construction; the success message appears only when no exception was thrown.
    platform::AutostartEntry::ForUser(kAutostartName).Write(autostartCommand_);
  } catch (const std::exception& e) {
    view_.Inform(e.what(), kSystemCaption, BoxIcon::kError);
    return;
  }
  view_.Inform("开启功能！");
}

void PlanListPresenter::AutostartOff() {
  try {
    platform::AutostartEntry::ForUser(kAutostartName).Remove();
  } catch (const std::exception& e) {
    view_.Inform(e.what(), kSystemCaption, BoxIcon::kError);
    return;
  }
  view_.Inform("关闭功能！");
}

bool PlanListPresenter::MayClose(const std::string& password) {
  // An exact string comparison: with an empty closePassword, an empty input lets the window close.
  if (password == settings_.closePassword) return true;
  view_.Inform(password.empty() ? "请输入特殊密码！" : "密码错误！");
  return false;
}

}  // namespace orvanta::backupkeeper::ui
