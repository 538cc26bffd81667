// The main window's presenter without a screen, over a real program folder; the plan desk has no
// server here (no registry file), as at a front desk whose database server is not set up.
#include "backupkeeper/ui/plan_list_presenter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "backupkeeper/database/server_registry.h"
#include "backupkeeper/service/settings.h"
#include "backupkeeper/support/recording_views.h"
#include "platform/autostart.h"
#include "support/temp_folder.h"

namespace orvanta::backupkeeper::ui {
namespace {

using backupkeeper::testing::RecordingListView;

// Each test builds the presenter by calling Make, with an optional settings file. The members are
// destroyed in reverse order, so presenter_ goes first, before the desk, view and folder it was
// given.
class PlanListPresenterTest : public ::testing::Test {
 protected:
  void Make(std::string_view ini = "") {
    // Only a non-empty argument writes a settings file; with none, LoadSettings falls back to the
    // defaults.
    if (!ini.empty()) home_.Write(service::kSettingsFile, ini);
    // The settings are loaded after the file is written, so the desk and the presenter see the
    // test's values.
    const service::Settings settings = service::LoadSettings(home_.Path());
    // The registry path names a file that is never created, so the server link has no server. The
    // fixed clock gives every log entry the same known time.
    desk_ = std::make_unique<service::PlanDesk>(
        home_.Path(), service::ServerLink(settings, home_ / "no-registry.ini"),
        platform::FixedClock({2026, 12, 13, 9, 30, 0, 0}));
    presenter_ = std::make_unique<PlanListPresenter>(
        view_, *desk_, settings, home_.Path(),
        std::vector<std::string>{"/opt/backupkeeper", "--home", home_.Path().string()});
    // Start reads the log and shows it, so tests that read the log must write its file before
    // calling Make.
    presenter_->Start();
  }

  orvanta::testing::TempFolder home_;
  RecordingListView view_;
  std::unique_ptr<service::PlanDesk> desk_;
  std::unique_ptr<PlanListPresenter> presenter_;
};

// An empty entry gets a prompt and a wrong one an error box. The right one is accepted without a
// box, so exactly two boxes are recorded.
TEST_F(PlanListPresenterTest, CloseLockWithThePasswordOfTheSettingsAndNeverShowingIt) {
  Make();
  EXPECT_FALSE(presenter_->MayClose(""));
  EXPECT_FALSE(presenter_->MayClose("1234"));
  EXPECT_TRUE(presenter_->MayClose("6481"));
  ASSERT_EQ(view_.boxes.size(), 2u);
  EXPECT_EQ(view_.boxes[0].text, "请输入特殊密码！");
  EXPECT_EQ(view_.boxes[1].text, "密码错误！");
  // No box text may contain the default close password.
  for (const auto& box : view_.boxes) EXPECT_EQ(box.text.find("6481"), std::string::npos);
}

// The value from the settings replaces the default, and the default no longer opens the lock.
TEST_F(PlanListPresenterTest, CloseLockPasswordFromTheSettings) {
  Make("[backupkeeper]\nClosePassword=nightshift\n");
  EXPECT_FALSE(presenter_->MayClose("6481"));
  EXPECT_TRUE(presenter_->MayClose("nightshift"));
}

TEST_F(PlanListPresenterTest, StartCreatesTheLogAndShowsIt) {
  // The log file holds raw non-UTF-8 bytes and is written before Make, so Start reads it and must
  // show it converted to the expected text.
  home_.Write("日志/backup_log.txt", "2026-12-12 02:00:00\xb3\xc9\xb9\xa6\r\n");
  Make();
  ASSERT_EQ(view_.log.size(), 1u);
  EXPECT_EQ(view_.log[0], "2026-12-12 02:00:00成功");
}

TEST_F(PlanListPresenterTest, ClearingTheLogAsksFirst) {
  Make();
  // With an empty log, ClearLog only informs and asks nothing.
  presenter_->ClearLog();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].text, "无日志数据！");
  EXPECT_TRUE(view_.questions.empty());

  // Logged passes the entry the desk just appended to the presenter, so the log is no longer
  // empty.
  presenter_->Logged(desk_->Log().Append({2026, 12, 13, 2, 0, 0, 0}, plans::kBackedUp, "db"));
  view_.answer = false;
  // A "no" answer leaves the desk's log line in place.
  presenter_->ClearLog();
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0].text, "确定清除所有的日志？");
  EXPECT_EQ(view_.questions[0].caption, "系统提示");
  EXPECT_EQ(desk_->Log().Lines().size(), 1u);

  view_.answer = true;
  // A "yes" answer empties both the desk's log and the shown log.
  presenter_->ClearLog();
  EXPECT_TRUE(desk_->Log().Lines().empty());
  EXPECT_TRUE(view_.log.empty());
}

TEST_F(PlanListPresenterTest, LoadingTheLog) {
  Make();
  // The entry goes straight into the desk's log without passing through the presenter, so it
  // appears only after LoadLog rereads the log.
  desk_->Log().Append({2026, 12, 13, 2, 0, 0, 0}, plans::kPlanDeleted, "nightly");
  presenter_->LoadLog();
  // A shown line is the timestamp followed by the message and the plan name, with no separator.
  EXPECT_EQ(view_.log, (std::vector<std::string>{"2026-12-13 02:00:00删除备份计划：nightly"}));
  EXPECT_EQ(view_.boxes.back().text, "加载日志文件成功！");
}

TEST_F(PlanListPresenterTest, ViewAndDeleteNeedASelectedRow) {
  Make();
  // Nothing was selected, so both actions report the missing selection and neither asks a
  // question.
  presenter_->ViewPlan();
  presenter_->DeletePlan();
  ASSERT_EQ(view_.boxes.size(), 2u);
  EXPECT_EQ(view_.boxes[0].text, "请选择备份计划！");
  EXPECT_EQ(view_.boxes[1].text, "请选择备份计划！");
  EXPECT_TRUE(view_.questions.empty());
}

TEST_F(PlanListPresenterTest, RowsNumberedWithAlternatingColoursAndSelectable) {
  Make();
  plans::BackupPlan a;
  a.name = "a";
  a.folder = "/b/";
  a.extension = "bat";
  a.time = {2, 0, 0};
  a.database = "vemarv7_demo";
  a.created = "2026-12-13 09:00:00";
  plans::BackupPlan b = a;
  b.name = "b";
  b.time = {23, 59, 59};
  // Plan a is listed twice and still gets two rows. Rows are numbered from 1, not by plan
  // identity.
  presenter_->PlansRead({a, b, a});
  ASSERT_EQ(view_.rows.size(), 3u);
  // The cells run number, name, folder, extension, zero-padded time, database, created.
  EXPECT_EQ(view_.rows[0].cells,
            (std::array<std::string, 7>{"1", "a", "/b/", "bat", "02:00:00", "vemarv7_demo",
                                        "2026-12-13 09:00:00"}));
  EXPECT_EQ(view_.rows[1].cells[0], "2");
  EXPECT_EQ(view_.rows[1].cells[4], "23:59:59");
  // The styles alternate, starting with red on tooltip at the first row, so the first and third
  // rows share a style.
  EXPECT_EQ(view_.rows[0].style, RowStyle::kRedOnTooltip);
  EXPECT_EQ(view_.rows[1].style, RowStyle::kGreenOnWhite);
  EXPECT_EQ(view_.rows[2].style, RowStyle::kRedOnTooltip);
  presenter_->Select(1);
  EXPECT_EQ(presenter_->Selected(), "b");
  // New plans clear the selection, even though the same plan a is still listed.
  presenter_->PlansRead({a});
  EXPECT_FALSE(presenter_->Selected());
  // The details text is five labelled lines joined with \n; the extension is not part of it.
  EXPECT_EQ(PlanDetails(b),
            "备份名：b\n备份路径：/b/\n备份时间：23:59:59\n备份数据库名：vemarv7_demo\n"
            "备份创建时间：2026-12-13 09:00:00");
}

TEST_F(PlanListPresenterTest, WithoutAServerRefreshSaysWhyAndNotThatItWorked) {
  Make();
  // With no registry file, Refresh shows one error box that names the missing registry key. No
  // success box follows it.
  presenter_->Refresh();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_NE(view_.boxes[0].text.find(database::kNoRegistryKey), std::string::npos);
  EXPECT_EQ(view_.boxes[0].icon, BoxIcon::kError);
}

TEST_F(PlanListPresenterTest, CloudFolderOnlyWhenTickedAndSaved) {
  Make();
  // With the box unticked, choosing a folder only informs and changes nothing.
  presenter_->ChooseCloudFolder(false);
  EXPECT_EQ(view_.boxes.back().text, "云盘备份功能未开启！");
  view_.chosenFolder = "/srv/cloud";
  presenter_->ChooseCloudFolder(true);
  // The chosen folder comes back with a trailing slash added, and it is saved to the settings at
  // once.
  EXPECT_EQ(view_.cloudFolder, "/srv/cloud/");
  const service::Settings saved = service::LoadSettings(home_.Path());
  EXPECT_TRUE(saved.cloudCopy);
  EXPECT_EQ(saved.cloudFolder, "/srv/cloud/");
  // Unticking saves cloudCopy as false straight away.
  presenter_->CloudCopyToggled(false, "/srv/cloud/");
  EXPECT_FALSE(service::LoadSettings(home_.Path()).cloudCopy);
}

TEST_F(PlanListPresenterTest, AutostartOnAndOff) {
  orvanta::testing::TempFolder config;
  // Pointing XDG_CONFIG_HOME at a temp folder keeps the autostart entry out of the real user
  // configuration. It is set before Make so the presenter sees it.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  Make();
  presenter_->AutostartOn();
  EXPECT_EQ(view_.boxes.back().text, "开启功能！");
  EXPECT_EQ(view_.boxes.back().caption, "系统提示");
  EXPECT_TRUE(platform::AutostartEntry::ForUser("backupkeeper").Exists());
  presenter_->AutostartOff();
  EXPECT_EQ(view_.boxes.back().text, "关闭功能！");
  EXPECT_FALSE(platform::AutostartEntry::ForUser("backupkeeper").Exists());
  // Unset at the end so later tests do not inherit the temp folder.
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orvanta::backupkeeper::ui
