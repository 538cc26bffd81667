// backupkeeper and dbserver-sim as real processes, through unixODBC and the FreeTDS driver: plans
// set up from the command line, backups made by the headless scheduler, failures logged, a server
// that is down at the start and comes back, no registry key; and the plan dialog's presenter
// against the same server.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/plans/backup_log.h"
#include "backupkeeper/support/recording_views.h"
#include "backupkeeper/ui/plan_dialog_presenter.h"
#include "e2e/child_process.h"
#include "e2e/loopback.h"
#include "e2e/wait_until.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "support/temp_folder.h"

namespace orvanta::backupkeeper {
namespace {

using namespace std::chrono_literals;

// Joins the build's ORVANTA_BIN folder and a program name with "/", so every child program is
// started from the build output rather than from PATH.
std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

// dbserver-sim serving the front desk's databases on a port of its own.
class DbServer {
 public:
  // Starts dbserver-sim serving the two databases, with its data under the test's folder, and
  // appends any fault flags after the fixed arguments. The port actually in use is read from the
  // child's output, not taken from the argument, so callers must ask Port().
  DbServer(const std::filesystem::path& folder, std::vector<std::string> faults = {},
           int port = 0) {
    std::vector<std::string> argv = {
        Bin("dbserver-sim"), "--port",       std::to_string(port),
        "--database",        "vemarv7_demo", "--database",
        "wanlov5_shop",      "--data",       (folder / "data").string()};
    argv.insert(argv.end(), faults.begin(), faults.end());
    // Each server writes to its own output file, numbered by count_, so a second server in the
    // same test (as in the down-and-back test) does not overwrite the first one's output.
    process_ = std::make_unique<e2e::ChildProcess>(e2e::ChildOptions{
        argv, {}, folder / ("dbserver-" + std::to_string(++count_) + ".out"), SIGKILL});
    // Polls the output for up to ten seconds until "listening on N" appears, then keeps N. On
    // timeout the EXPECT fails with the output appended, and port_ stays 0.
    const std::regex listening("listening on ([0-9]+)");
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
          std::smatch m;
          const std::string out = process_->Output();
          if (!std::regex_search(out, m, listening)) return false;
          // stoi cannot throw here because the regex group matched only digits.
          port_ = std::stoi(m[1]);
          return true;
        },
        10s))
        << process_->Output();
  }
  int Port() const { return port_; }

 private:
  // Shared by every DbServer in the process, so output file numbers keep rising across tests.
  static inline int count_ = 0;
  std::unique_ptr<e2e::ChildProcess> process_;
  int port_ = 0;
};

// Each test gets a fresh home_ folder, with program and backups subfolders created before the test
// body runs.
class BackupKeeperE2eTest : public ::testing::Test {
 protected:
  BackupKeeperE2eTest() {
    std::filesystem::create_directories(home_ / "program");
    std::filesystem::create_directories(home_ / "backups");
  }

  // Writes registry.ini with one key whose ServerName has the "host,port" form, with CRLF line
  // ends. It must be called after the server has reported its port, and again whenever the port
  // changes.
  void PointRegistryAt(int port) {
    home_.Write("registry.ini",
                "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\sirnut\\5.0\\sqlca]\r\n"
                "ServerName=127.0.0.1," +
                    std::to_string(port) + "\r\n");
  }

  // Every backupkeeper child finds home_'s registry.ini through ORVANTA_REGISTRY, so none of them
  // reads a real registry.
  std::map<std::string, std::string> Env() const {
    return {{"ORVANTA_REGISTRY", (home_ / "registry.ini").string()}};
  }

  // Runs backupkeeper to completion with the program folder as --home, followed by the command
  // words, waiting at most 60 s. Each run writes to its own numbered output file, so an earlier
  // run's output stays readable.
  e2e::RunResult Run(std::vector<std::string> command) {
    std::vector<std::string> argv = {Bin("backupkeeper"), "--home", (home_ / "program").string()};
    argv.insert(argv.end(), command.begin(), command.end());
    const auto output = home_ / ("command-" + std::to_string(++runs_) + ".out");
    return e2e::RunProgram({argv, Env(), output, SIGKILL}, 60s);
  }

  // Starts the long-running scheduler with the same home and environment as Run. Every headless
  // start in a test writes to the same headless.out, and each test here starts at most one.
  std::unique_ptr<e2e::ChildProcess> StartHeadless() {
    return std::make_unique<e2e::ChildProcess>(e2e::ChildOptions{
        {Bin("backupkeeper"), "--home", (home_ / "program").string(), "--headless"},
        Env(),
        home_ / "headless.out",
        SIGKILL});
  }

  // Reads the log under the program folder, which is the --home every child gets, so this sees
  // what the children wrote.
  std::vector<std::string> LogLines() const { return plans::BackupLog(home_ / "program").Lines(); }

  // True as soon as any log line contains piece as a substring. An empty log gives false.
  bool Logged(const std::string& piece) const {
    for (const auto& line : LogLines()) {
      if (line.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  // Lists the names directly under home_/folder, in no set order. directory_iterator throws if the
  // folder does not exist.
  std::vector<std::string> BackupFiles(const std::string& folder = "backups") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // A time of day a few seconds from now, "hh:mm:ss".
  static std::string SecondsFromNow(int seconds) {
    // A time close to midnight wraps to the next day's time of day: 23:59:58 plus 8 s gives
    // "00:00:06".
    const auto when = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
    return platform::TimeOfDay(platform::LocalTimeOf(when));
  }

  orvanta::testing::TempFolder home_;
  // Numbers the command output files within one test.
  int runs_ = 0;
};

TEST_F(BackupKeeperE2eTest, PlansFromTheCommandLineWithTheDialogsChecks) {
  DbServer server(home_.Path());
  PointRegistryAt(server.Port());
  const std::string backups = (home_ / "backups").string();

  // The folder is listed later with a "/" appended, and this plan is listed first, with id 1.
  auto added = Run({"plan", "add", "nightly", "vemarv7_demo", backups, "02:00:00"});
  EXPECT_EQ(added.exitCode, 0) << added.output;
  EXPECT_NE(added.output.find("创建备份计划:nightly"), std::string::npos);

  // Each refusal must exit with 1 and print its text. They cover an hour of 99, a time with only
  // two fields, "nightly" a second time (the server refuses a duplicate), a name of 31 characters,
  // a folder of 61 bytes, and a database name carrying brackets and a statement.
  const struct {
    std::vector<std::string> command;
    std::string message;
  } refused[] = {
      {{"plan", "add", "late", "vemarv7_demo", backups, "99:00:00"},
       "输入的备份时间错误,请检查备份时间！"},
      {{"plan", "add", "late", "vemarv7_demo", backups, "2:00"},
       "输入的备份时间错误,请检查备份时间！"},
      {{"plan", "add", "nightly", "vemarv7_demo", backups, "03:00:00"}, "创建计划错误:"},
      {{"plan", "add", std::string(31, 'n'), "vemarv7_demo", backups, "03:00:00"}, "创建计划错误:"},
      {{"plan", "add", "x", "vemarv7_demo", "/" + std::string(60, 'f'), "03:00:00"},
       "备份路径不能超过50个字节"},
      {{"plan", "add", "x", "vemarv7_demo];drop table backup_plan--", backups, "03:00:00"},
       "创建计划错误:"},
  };
  for (const auto& r : refused) {
    auto result = Run(r.command);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(r.message), std::string::npos) << result.output;
  }

  // The root folder keeps its one separator; a quote in a name is a name like any other.
  EXPECT_EQ(Run({"plan", "add", "root's", "wanlov5_shop", "/", "23:59:59", "--delete-older", "7"})
                .exitCode,
            0);
  // Each listed plan is one tab-separated row: id, name, folder with its separator, time,
  // database. Ids follow the order of creation.
  auto listed = Run({"plans"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.output.find("1\tnightly\t" + backups + "/\t02:00:00\tvemarv7_demo\t"),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("2\troot's\t/\t23:59:59\twanlov5_shop\t"), std::string::npos)
      << listed.output;

  EXPECT_EQ(Run({"plan", "remove", "root's"}).exitCode, 0);
  // Removing the same name a second time finds nothing and exits with 1.
  EXPECT_EQ(Run({"plan", "remove", "root's"}).exitCode, 1);
  listed = Run({"plans"});
  EXPECT_EQ(listed.output.find("root's"), std::string::npos);
  EXPECT_NE(listed.output.find("nightly"), std::string::npos);
  // Removing a plan writes a log entry that names it.
  EXPECT_TRUE(Logged("删除备份计划：root's"));
}

TEST_F(BackupKeeperE2eTest, TheSchedulerBacksUpAtThePlannedSecondIntoEachPlansFolder) {
  DbServer server(home_.Path());
  PointRegistryAt(server.Port());
  // Each plan gets its own existing folder, so the test can tell that both plans ran.
  std::filesystem::create_directories(home_ / "second");
  // Far enough ahead for two commands and the start, even on a slow machine.
  const std::string at = SecondsFromNow(8);
  // Both plans are due at the same second, so a single tick of the scheduler has to run both.
  ASSERT_EQ(
      Run({"plan", "add", "first", "vemarv7_demo", (home_ / "backups").string(), at}).exitCode, 0);
  ASSERT_EQ(
      Run({"plan", "add", "second", "vemarv7_demo", (home_ / "second").string(), at}).exitCode, 0);
  // Started only after both plans exist.
  auto headless = StartHeadless();
  // Exactly one file in each folder: each plan backs up once, into its own folder.
  ASSERT_TRUE(e2e::WaitUntil(
      [&] { return BackupFiles().size() == 1 && BackupFiles("second").size() == 1; }, 30s))
      << headless->Output();
  EXPECT_TRUE(BackupFiles()[0].starts_with("vemarv7_demo")) << BackupFiles()[0];
  // yymmdd hhmmss: the file's stamp ends with the planned time.
  std::string stamp = at;
  // Dropping the colons makes "hh:mm:ss" into "hhmmss", for example "02:00:08" into "020008",
  // which is how BackupFilePath ends a file name after a space.
  std::erase(stamp, ':');
  EXPECT_TRUE(BackupFiles()[0].ends_with(" " + stamp)) << BackupFiles()[0] << " " << at;
  // Waits for at least four log lines before looking for the success entry, because the entries
  // arrive while the scheduler runs.
  EXPECT_TRUE(e2e::WaitUntil([&] { return LogLines().size() >= 4; }, 10s));
  EXPECT_TRUE(Logged("成功备份数据库：vemarv7_demo"));
  // The scheduler is expected to exit within ten seconds of SIGTERM; the SIGKILL in its options is
  // not what ends it here.
  headless->Signal(SIGTERM);
  EXPECT_TRUE(headless->WaitFor(10s));
}

TEST_F(BackupKeeperE2eTest, AFailingBackupIsLoggedAndAConnectionDroppedMidBackupToo) {
  {
    // This server fails the backup of vemarv7_demo only; wanlov5_shop still backs up.
    DbServer server(home_.Path(), {"--fail-backup", "vemarv7_demo"});
    PointRegistryAt(server.Port());
    auto failed = Run({"backup-now", "vemarv7_demo", (home_ / "backups").string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.output.find("备份失败数据库：vemarv7_demo"), std::string::npos)
        << failed.output;
    EXPECT_EQ(Run({"backup-now", "wanlov5_shop", (home_ / "backups").string()}).exitCode, 0);
    // A folder that does not exist.
    EXPECT_EQ(Run({"backup-now", "wanlov5_shop", (home_ / "missing").string()}).exitCode, 1);
  }
  {
    // The inner scopes stop the first server before the second one starts. This one is started
    // with --drop-after 0.
    DbServer server(home_.Path(), {"--drop-after", "0"});
    PointRegistryAt(server.Port());
    auto dropped = Run({"backup-now", "wanlov5_shop", (home_ / "backups").string()});
    EXPECT_EQ(dropped.exitCode, 1) << dropped.output;
  }
  // Exactly four entries, in run order: the faulted database, the good backup, the missing folder,
  // then the dropped connection. A missing folder is logged as a failure too.
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("备份失败数据库：vemarv7_demo"), std::string::npos);
  EXPECT_NE(lines[1].find("成功备份数据库：wanlov5_shop"), std::string::npos);
  EXPECT_NE(lines[2].find("备份失败数据库：wanlov5_shop"), std::string::npos);
  EXPECT_NE(lines[3].find("备份失败数据库：wanlov5_shop"), std::string::npos);
  for (const auto& line : lines) EXPECT_EQ(line.find("qv_mirt"), std::string::npos);
}

TEST_F(BackupKeeperE2eTest, AServerDownAtTheStartThatComesBackRunsThePlanItMissed) {
  // Chosen beforehand so that the server, the registry and the server started later all share one
  // port.
  const int port = e2e::FreeTcpAndUdpPort();
  std::string at;
  std::chrono::system_clock::time_point due;
  {
    // This server lives only long enough to add the plan and stops at the end of the scope.
    DbServer server(home_.Path(), {}, port);
    PointRegistryAt(port);
    at = SecondsFromNow(6);
    // Taken right after at, so due falls within a moment of the planned second.
    due = std::chrono::system_clock::now() + 6s;
    ASSERT_EQ(
        Run({"plan", "add", "missed", "vemarv7_demo", (home_ / "backups").string(), at}).exitCode,
        0);
  }
  std::unique_ptr<e2e::ChildProcess> headless;
  {
    // For this scope the port is held by e2e::TcpPortHolder instead of dbserver-sim, so the
    // scheduler starts without a database and has to print the connection failure.
    e2e::TcpPortHolder refused(port);
    headless = StartHeadless();
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return headless->Output().find("连接数据库失败") != std::string::npos; }, 20s))
        << headless->Output();
    // The plan's second passes while the server is down.
    std::this_thread::sleep_until(due + 2s);
    // Nothing is backed up while the server is down.
    EXPECT_TRUE(BackupFiles().empty());
  }
  DbServer back(home_.Path(), {}, port);
  // Confirms that the new server bound the very port the registry names.
  ASSERT_EQ(back.Port(), port);
  // A backup appears once the server is back, although the planned second passed while the server
  // was down.
  EXPECT_TRUE(e2e::WaitUntil([&] { return BackupFiles().size() == 1; }, 20s)) << headless->Output();
  EXPECT_TRUE(headless->Running());
  headless->Signal(SIGTERM);
  EXPECT_TRUE(headless->WaitFor(10s));
}

TEST_F(BackupKeeperE2eTest, NoRegistryKeySaysSoAndTheSchedulerRunsOn) {
  // Only an unrelated key exists, so the lookup finds nothing.
  home_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\nServerName=x\r\n");
  auto listed = Run({"plans"});
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_NE(listed.output.find("未找到软件注册表信息"), std::string::npos) << listed.output;
  auto headless = StartHeadless();
  EXPECT_TRUE(e2e::WaitUntil(
      [&] { return headless->Output().find("未找到软件注册表信息") != std::string::npos; }, 20s));
  // The scheduler must still be running 1.5 s after it reported the missing key.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(headless->Running());
  headless->Signal(SIGTERM);
  EXPECT_TRUE(headless->WaitFor(10s));
}

TEST_F(BackupKeeperE2eTest, AServerThatNeverAnswersIsGivenUpAfterTheTimeOuts) {
  // The server's delay is far longer than the one-second timeouts below, and longer than Run's 60
  // s limit.
  DbServer server(home_.Path(), {"--slow-ms", "60000"});
  PointRegistryAt(server.Port());
  // One-second login and query timeouts let both the command and the scheduler give up long before
  // the server answers.
  home_.Write("program/backupkeeper.ini", "[backupkeeper]\nLoginTimeout=1\nQueryTimeout=1\n");
  auto listed = Run({"plans"});
  EXPECT_EQ(listed.exitCode, 1) << listed.output;
  EXPECT_NE(listed.output.find("连接数据库失败"), std::string::npos) << listed.output;
  auto headless = StartHeadless();
  EXPECT_TRUE(e2e::WaitUntil(
      [&] { return headless->Output().find("连接数据库失败") != std::string::npos; }, 30s))
      << headless->Output();
  EXPECT_TRUE(headless->Running());
  headless->Signal(SIGTERM);
  // Given twice the usual wait, since a query in progress may run out its timeout before the
  // scheduler exits.
  EXPECT_TRUE(headless->WaitFor(20s));
}

TEST_F(BackupKeeperE2eTest, ARefusedLoginIsReported) {
  // This server refuses the login, which the command reports as a connection failure.
  DbServer server(home_.Path(), {"--refuse-login"});
  PointRegistryAt(server.Port());
  auto listed = Run({"plans"});
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_NE(listed.output.find("连接数据库失败"), std::string::npos) << listed.output;
}

TEST_F(BackupKeeperE2eTest, ThePlanDialogAgainstTheServer) {
  DbServer server(home_.Path());
  PointRegistryAt(server.Port());
  // The presenter runs inside this test process rather than as a child, so this is called before
  // the desk's first connection.
  database::IsolateFromFreeTdsConfiguration();
  const service::Settings settings = service::LoadSettings(home_ / "program");
  // The desk uses the settings from the program folder and the same registry.ini the children use,
  // with a fixed clock, so the creation stamps can be predicted.
  service::PlanDesk desk(home_ / "program", service::ServerLink(settings, home_ / "registry.ini"),
                         platform::FixedClock({2026, 12, 13, 9, 5, 7, 0}));
  backupkeeper::testing::RecordingDialogView view;
  ui::PlanDialogPresenter dialog(view, desk, platform::FixedClock({2026, 12, 13, 9, 5, 7, 0}));
  dialog.Open();
  // The time fields start split from the fixed clock: 09:05:07 becomes "09", "05", "07".
  EXPECT_EQ(view.time, (std::vector<std::string>{"09", "05", "07"}));
  EXPECT_FALSE(view.daysEnabled);
  // The databases come from the server, in the order dbserver-sim was given them.
  ASSERT_EQ(view.databases, (std::vector<std::string>{"vemarv7_demo", "wanlov5_shop"}));

  dialog.ChooseFolder();
  // Choosing a folder before ticking a database is refused.
  EXPECT_EQ(view.boxes.back().text, ui::kTickADatabaseFirst);

  dialog.Ticked(0, true);
  // Ticking proposes a name of database, date and a four-digit number from 1000 to 9999.
  EXPECT_TRUE(std::regex_match(view.planName, std::regex("vemarv7_demo_2026-12-13_[1-9][0-9]{3}")))
      << view.planName;
  dialog.Ticked(1, true);
  // A second tick is refused. The proposed name is cleared and every tick is dropped, not only the
  // new one.
  EXPECT_EQ(view.boxes.back().text, ui::kOnePlanOneDatabase);
  EXPECT_EQ(view.planName, "");
  EXPECT_TRUE(dialog.TickedDatabases().empty());

  // Now only index 1, wanlov5_shop, is ticked. Confirm takes the database from the dialog's ticks,
  // not from input, which is why the saved plan names wanlov5_shop.
  dialog.Ticked(1, true);
  view.chosenFolder = "/";
  dialog.ChooseFolder();
  // The root keeps its single "/", while any other folder gets one appended.
  EXPECT_EQ(view.folder, "/");
  view.chosenFolder = (home_ / "backups").string();
  dialog.ChooseFolder();
  EXPECT_EQ(view.folder, (home_ / "backups").string() + "/");
  EXPECT_FALSE(dialog.TimeKey(U'a'));
  EXPECT_EQ(view.boxes.back().text, "只能输入数字!");
  // Leaving the hours field at 99 shows the range message and clears only the hours field.
  dialog.TimeFieldLeft(plans::TimeField::kHours, "99");
  EXPECT_EQ(view.boxes.back().text, "输入的时间(时)超出范围！");
  EXPECT_EQ(view.cleared, (std::vector<plans::TimeField>{plans::TimeField::kHours}));

  plans::PlanInput input;
  input.name = "shop nightly";
  input.folder = view.folder;
  // An empty hours field passes the field check on leaving, but Confirm refuses it and the dialog
  // stays open.
  input.hours = "";
  input.minutes = "30";
  input.seconds = "00";
  dialog.Confirm(input);
  EXPECT_EQ(view.boxes.back().text, "输入的备份时间错误,请检查备份时间！");
  EXPECT_FALSE(view.closed);
  input.hours = "03";
  dialog.Confirm(input);
  EXPECT_EQ(view.boxes.back().text, service::kPlanCreated);
  EXPECT_TRUE(view.closed);
  // Created returns the log entry, stamped from the dialog's fixed clock.
  EXPECT_EQ(dialog.Created(), "2026-12-13 09:05:07创建备份计划:shop nightly");

  // The same name again: the server refuses it, the dialog says so and closes.
  ui::PlanDialogPresenter again(view, desk, platform::FixedClock({2026, 12, 13, 9, 6, 0, 0}));
  // This presenter ticks vemarv7_demo but reuses "shop nightly". The server refuses the duplicate
  // name, the dialog closes anyway, and Created is empty.
  again.Open();
  again.Ticked(0, true);
  view.closed = false;
  again.Confirm(input);
  EXPECT_TRUE(view.boxes.back().text.starts_with("创建计划错误:")) << view.boxes.back().text;
  EXPECT_TRUE(view.closed);
  EXPECT_FALSE(again.Created());
  // Only the first plan was saved: wanlov5_shop at 03:30:00.
  const auto plans = desk.Plans();
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].database, "wanlov5_shop");
  EXPECT_EQ(plans[0].time, (plans::PlanTime{3, 30, 0}));
}

}  // namespace
}  // namespace orvanta::backupkeeper
