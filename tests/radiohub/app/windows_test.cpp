// radiohub's windows on Qt's offscreen platform, over their real presenters and a real program
// folder: the login with the front desk's answer in DL.Txt, the station test grid, the main
// window's pages and its monitor page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QValidator>

#include "login_window.h"
#include "main_window.h"
#include "platform/files.h"
#include "radiohub/download/download_engine.h"
#include "radiohub/download/download_tables.h"
#include "radiohub/support/stations.h"
#include "support/offscreen_application.h"
#include "support/temp_folder.h"
#include "test_grid_view.h"
#include "test_page_view.h"
#include "text/codec.h"
#include "windows_shell.h"

namespace orvanta::radiohub::app {
namespace {

using orvanta::testing::StationOf;

// gtest takes ownership of the environment and sets it up before the first test; the constant only
// forces the registration to run during static initialisation.
[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("radiohub_window_tests"));

// Each test gets a fresh temporary folder as the program's home and a record of the message boxes
// that would have been shown.
class WindowsTest : public ::testing::Test {
 protected:
  // Lets the window's timers run until `done` or 3 s.
  static bool Until(const std::function<bool()>& done) {
    // Until checks done() once more after the loop, so a condition met in the last round counts;
    // false means 3 s passed without it.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  orvanta::testing::TempFolder home_;
  std::vector<std::pair<QString, QString>> messages_;
  // The returned function captures this, so it must not outlive the fixture; tests count messages_
  // to see whether a box would have appeared.
  LoginWindow::ShowMessage Catch() {
    return [this](const QString& caption, const QString& text) {
      messages_.emplace_back(caption, text);
    };
  }
};

TEST_F(WindowsTest, TheLoginWindowsFieldsAndButtons) {
  ui::LoginPresenter presenter(home_.Path(), {[] { return true; }, [] { return 0.0; }});
  LoginWindow login(presenter, nullptr, Catch());
  EXPECT_EQ(login.windowTitle(), QStringLiteral("请登录："));
  EXPECT_FALSE(login.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(login.OperatorField()->maxLength(), 4);
  QString typed = QStringLiteral("12a");
  int pos = 0;
  // "12a" is rejected because of its letter; pos is passed only because validate takes it by
  // reference.
  EXPECT_EQ(login.OperatorField()->validator()->validate(typed, pos), QValidator::Invalid);
  EXPECT_EQ(login.PasswordField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login.PasswordField()->maxLength(), 8);
  EXPECT_EQ(login.ConfirmButton()->text(), QStringLiteral("确定"));
  EXPECT_EQ(login.ExitButton()->text(), QStringLiteral("退出"));
  login.show();
  login.close();  // the frame cannot close it
  EXPECT_TRUE(login.isVisible());
  // Only the exit button ends the dialog: it is rejected and hidden.
  login.ExitButton()->click();
  EXPECT_EQ(login.result(), QDialog::Rejected);
  EXPECT_FALSE(login.isVisible());
}

TEST_F(WindowsTest, AnAcceptedLoginClosesTheWindowARefusedOneShowsTheMessage) {
  // The presenter's clock reads this variable; 2500 counts as past the two-second limit, so the
  // clock is in milliseconds.
  double now = 0;
  ui::LoginPresenter presenter(home_.Path(), {[] { return true; }, [&] { return now; }});
  LoginWindow login(presenter, nullptr, Catch());
  login.show();
  login.OperatorField()->setText("001");
  login.PasswordField()->setText("1111");
  emit login.PasswordField()->returnPressed();  // Enter in the password confirms
  // Confirming writes the operator and the password, separated by two spaces and ended by CRLF, to
  // TXT/DL.Txt, and disables the button until an answer comes.
  EXPECT_EQ(platform::ReadFile(home_ / "TXT" / "DL.Txt"), "001  1111\r\n");
  EXPECT_FALSE(login.ConfirmButton()->isEnabled());
  // An answer of "0" is a refusal: AnswerArrived shows 提示 / 密码错误!, keeps the window shown and
  // enables the button again.
  platform::WriteFileAtomically(home_ / "TXT" / "DL.Txt", "0\r\n");
  login.AnswerArrived();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], std::make_pair(QStringLiteral("提示"), QStringLiteral("密码错误!")));
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(login.ConfirmButton()->isEnabled());
  // No answer: refused when the two seconds are over.
  login.ConfirmButton()->click();
  now = 2500;
  // No answer was written this time, so Until lets the timers run until the two-second refusal
  // adds the second message.
  EXPECT_TRUE(Until([&] { return messages_.size() == 2; }));
  // Accepted.
  login.ConfirmButton()->click();
  // An answer of "1" accepts and hides the dialog without another message.
  platform::WriteFileAtomically(home_ / "TXT" / "DL.Txt", "1\r\n");
  login.AnswerArrived();
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(WindowsTest, TheTestGridShowsCountsAndKeepsRecords) {
  // Two handsets give four rows, two header rows and one per handset, across eight columns.
  service::TestGrid grid({"201", "202"});
  bool running = false;
  TestGridView view(
      grid, home_.Path(), [&] { return running; }, [] { return "2026-03-15"; }, nullptr, Catch());
  QTableWidget* table = view.Table();
  ASSERT_EQ(table->rowCount(), 4);
  ASSERT_EQ(table->columnCount(), 8);
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("机号"));
  EXPECT_EQ(table->rowSpan(0, 0), 2);
  // The header spans add up to the eight columns: 1 for 机号, 3 from column 1 and 4 from column 4.
  EXPECT_EQ(table->columnSpan(0, 1), 3);
  EXPECT_EQ(table->columnSpan(0, 4), 4);
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("误码率"));
  EXPECT_EQ(table->item(2, 7)->text(), QStringLiteral("0%"));
  EXPECT_EQ(table->item(2, 4)->textAlignment(), int(Qt::AlignCenter));
  // Consecutive handset rows get different background colours.
  EXPECT_EQ(table->item(2, 0)->background().color(), QColor::fromRgb(0xFCEDE2));
  EXPECT_EQ(table->item(3, 0)->background().color(), QColor::fromRgb(0xF4FDE8));

  // One missing reply for 202 is 1 count in column 6 and 1 of 1, so 100%, in column 7; the view
  // shows it only after Refresh.
  grid.Record(202, service::TestResult::kMissing);
  view.Refresh();
  EXPECT_EQ(table->item(3, 6)->text(), QStringLiteral("1"));
  EXPECT_EQ(table->item(3, 7)->text(), QStringLiteral("100%"));

  // While a test runs, Clear is refused with a message and the counts stay.
  running = true;
  view.ClearButton()->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].second, QStringLiteral("请先停止测试"));
  running = false;
  view.SaveButton()->click();
  // The record goes under 测试数据, named with the date from the clock function and the number 第01;
  // afterwards Save is disabled.
  EXPECT_TRUE(std::filesystem::exists(home_ / "测试数据" / "测试记录2026-03-15第01.html"));
  EXPECT_FALSE(view.SaveButton()->isEnabled());
  view.SetTestRunning(false);
  view.ClearButton()->click();
  // After clearing, the counts are back to 0 and both buttons are disabled.
  EXPECT_EQ(table->item(3, 6)->text(), QStringLiteral("0"));
  EXPECT_FALSE(view.ClearButton()->isEnabled());
  EXPECT_FALSE(view.SaveButton()->isEnabled());
}

TEST_F(WindowsTest, TheWaitTimeBoxRefusesShortWaitsAndStoresAcceptedOnes) {
  service::TestGrid grid({"201"});
  TestGridView view(
      grid, home_.Path(), [] { return false; }, [] { return "2026-03-15"; }, nullptr, Catch());
  std::vector<std::uint16_t> applied;
  // SetWaitTime shows the current 60 ms and takes the function that accepted intervals are handed
  // to.
  view.SetWaitTime(60, [&](std::uint16_t ms) { applied.push_back(ms); });
  QLineEdit* box = view.WaitBox();
  EXPECT_EQ(box->text(), QStringLiteral("60"));
  int pos = 0;
  QString letters = QStringLiteral("3a");
  // Only digits pass the validator, so "3a" is rejected.
  EXPECT_EQ(box->validator()->validate(letters, pos), QValidator::Invalid);

  struct Step {
    const char* typed;
    std::size_t messages;  // message boxes so far
    std::size_t applied;   // intervals handed on so far
  };
  const Step steps[] = {
      {"29", 1, 0},  // refused, the old value stays
      {"60", 1, 0},  // the current value changes nothing
      {"30", 1, 1},  // accepted and stored
      {"30", 1, 1},  // re-entering it writes nothing
  };
  for (const Step& step : steps) {
    // ApplyWaitBox is called directly after setting the text, as though editing had finished.
    box->setText(QString::fromLatin1(step.typed));
    view.ApplyWaitBox();
    EXPECT_EQ(messages_.size(), step.messages) << step.typed;
    EXPECT_EQ(applied.size(), step.applied) << step.typed;
  }
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0].first, QStringLiteral("提示!"));
  // 29 is refused and 30 accepted, so despite the message's wording the limit includes 30.
  EXPECT_EQ(messages_[0].second, QStringLiteral("等待时间必须大于30毫秒"));
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], 30);
  EXPECT_EQ(view.ConfiguredWait(), 30);
  // The accepted wait is stored in radiohub.dat in the home folder.
  EXPECT_TRUE(std::filesystem::exists(home_ / "radiohub.dat"));
}

TEST_F(WindowsTest, TheTestPageStartsAndStopsATestOfTheMarkedHandsets) {
  // Two ports; the grid starts with the handsets page.Handsets() returns.
  ui::TestPage page({{"Com1", {"201", "202"}}, {"Com2", {"301"}}});
  service::TestGrid grid(page.Handsets());
  auto* gridView = new TestGridView(
      grid, home_.Path(), [&] { return page.Running(); }, [] { return "2026-03-15"; }, nullptr,
      Catch());
  bool downloadRuns = false;
  std::vector<std::vector<std::string>> started;
  int stopped = 0;
  // downloadRuns is asked before a start, start gets the marked handsets, and stop counts presses.
  TestPageView::Hooks hooks;
  hooks.downloadRuns = [&] { return downloadRuns; };
  hooks.start = [&](const ui::TestPage::Press& p) { started.push_back(p.handsets); };
  hooks.stop = [&] { ++stopped; };
  TestPageView view(page, grid, gridView, std::move(hooks), nullptr, Catch());

  // The tree has one root, 无线点菜机, with one child per handset on the current port, already
  // expanded.
  QTreeWidgetItem* root = view.Tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("无线点菜机"));
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(view.StartButton()->text(), QStringLiteral("开始测试"));

  // Starting with nothing marked only shows 系统提示! / 请选中要测试的点菜机! and does not call the start hook.
  view.StartButton()->click();  // nothing marked
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            std::make_pair(QStringLiteral("系统提示!"), QStringLiteral("请选中要测试的点菜机!")));
  // A click toggles the mark; marking 202 makes the count 共：1个.
  emit view.Tree()->itemClicked(root->child(1), 0);
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(view.Count()->text(), QStringLiteral("共：1个"));
  downloadRuns = true;
  // A running download blocks the start with 请先停止下载, and the start hook is not called.
  view.StartButton()->click();
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1].second, QStringLiteral("请先停止下载"));
  downloadRuns = false;

  // Only the marked handset is started; while the test runs, the port box and the grid's Clear and
  // Save buttons are disabled.
  view.StartButton()->click();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], std::vector<std::string>{"202"});
  EXPECT_EQ(view.StartButton()->text(), QStringLiteral("停止测试"));
  EXPECT_FALSE(view.PortBox()->isEnabled());
  EXPECT_FALSE(gridView->ClearButton()->isEnabled());
  EXPECT_FALSE(gridView->SaveButton()->isEnabled());
  // The same button stops: the stop hook runs once and the controls are enabled again.
  view.StartButton()->click();
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(view.StartButton()->text(), QStringLiteral("开始测试"));
  EXPECT_TRUE(view.PortBox()->isEnabled());
  EXPECT_TRUE(gridView->ClearButton()->isEnabled());

  // Another port rebuilds the tree and the grid.
  view.PortBox()->setCurrentIndex(1);
  // Com2's tree has its single handset 301 and no marks, and the grid shrinks to three rows, two
  // header rows and 301.
  ASSERT_EQ(view.Tree()->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(view.Tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("301"));
  EXPECT_EQ(view.Count()->text(), QStringLiteral("共：0个"));
  EXPECT_EQ(gridView->Table()->rowCount(), 3);
  EXPECT_EQ(gridView->Table()->item(2, 0)->text(), QStringLiteral("301"));
  // The worker ending a running test makes the button idle again.
  view.AllBox()->click();
  view.StartButton()->click();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], std::vector<std::string>{"301"});
  // TestFinished, as from the worker, returns the button to 开始测试 and ends the page's running
  // state.
  view.TestFinished();
  EXPECT_EQ(view.StartButton()->text(), QStringLiteral("开始测试"));
  EXPECT_FALSE(page.Running());
}

TEST_F(WindowsTest, TheMainWindowsPagesListAndDownloadPage) {
  // The station is kept as a copy so the test can change a handset and pass the station to
  // Refresh.
  link::TMComDcj station = StationOf("Com1", {"201", "202"});
  ui::MonitorPage handsets({station});
  ui::DownloadPage download({{"Com1", {"201", "202"}}, {"Com2", {"211"}}});
  bool testRuns = false;
  std::vector<ui::DownloadPage::Start> started;
  int stops = 0;
  MainWindow window(
      handsets, download, nullptr, [&] { return testRuns; },
      [&](const ui::DownloadPage::Start& s) { started.push_back(s); }, [&] { ++stops; }, nullptr,
      Catch());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("radiohub"));
  // Three tabs, each with an icon, the monitor page first.
  ASSERT_EQ(window.Pages()->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(window.Pages()->tabIcon(i).isNull()) << i;
  EXPECT_EQ(window.Pages()->tabText(0), QStringLiteral("监控"));
  window.show();
  window.close();  // only hidden
  EXPECT_FALSE(window.isVisible());

  // The monitor page.
  QTreeWidget* list = window.HandsetTable();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("状态"));
  // Before logging in, a handset's status reads 关机.
  EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("关机"));
  station.Handsets[1].LoggedIn = '1';
  station.Handsets[1].EmployeeName = text::Utf8ToGbk("张伟");
  // Refresh(0, station) gives the update for the first station, and RefreshHandsets applies it:
  // the GBK name is shown as 张伟 and the status becomes 开机.
  window.RefreshHandsets(handsets.Refresh(0, station));
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("张伟"));
  EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("开机"));

  // The download page: refused without a mark, started with one, then stopped.
  EXPECT_EQ(window.PortBox()->count(), 2);
  // One check box per download table, eight in all.
  EXPECT_EQ(window.TableBoxes().size(), 8u);
  // Starting with no handset marked only shows 请选中要接收的点菜机! and passes nothing on.
  window.StartButton()->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].second, QStringLiteral("请选中要接收的点菜机!"));
  QTreeWidgetItem* root = window.DownloadTree()->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("无线点菜机"));
  emit window.DownloadTree()->itemClicked(root->child(1), 0);
  EXPECT_EQ(window.CountLabel()->text(), QStringLiteral("1"));
  window.TableBoxes()[0]->setChecked(false);  // no 菜品
  window.StartButton()->click();
  ASSERT_EQ(started.size(), 1u);
  // The start carries the marked handset and the checked tables, the first of them now 3.
  EXPECT_EQ(started[0].handsets, (std::vector<std::string>{"202"}));
  EXPECT_EQ(started[0].tables.front(), 3);
  // While running, the button reads 停止 and 下传 on two lines and the port box is disabled.
  EXPECT_EQ(window.StartButton()->text(), QStringLiteral("停止\n下传"));
  EXPECT_FALSE(window.PortBox()->isEnabled());
  // A status set on the page reaches the grid only through RefreshDownload; row 1 is 202, the
  // second handset.
  download.SetStatus(202, "正准备下载");
  window.RefreshDownload();
  EXPECT_EQ(window.StatusGrid()->item(1, 1)->text(), QStringLiteral("正准备下载"));
  // Stopping calls the stop hook; the port box is checked again only after Finished and
  // RefreshDownload.
  window.StartButton()->click();
  EXPECT_EQ(stops, 1);
  download.Finished();
  window.RefreshDownload();
  EXPECT_TRUE(window.PortBox()->isEnabled());
  // Com2 rebuilds the tree with its single handset, and the marked count drops to 0.
  window.PortBox()->setCurrentIndex(1);
  EXPECT_EQ(window.DownloadTree()->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(window.CountLabel()->text(), QStringLiteral("0"));
}

// The checked entries of a menu, by caption.
QStringList Checked(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) {
    if (a->isChecked()) out << a->text();
  }
  return out;
}

// The first action whose caption matches exactly, or nullptr; the tests call it directly, so a
// caption that is not there crashes the test.
QAction* Entry(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions()) {
    if (a->text() == caption) return a;
  }
  return nullptr;
}

TEST_F(WindowsTest, TheMonitorPagesMenuSwitchesViewsAndStations) {
  link::TMComDcj second = StationOf("com2", {"301"});
  ui::MonitorPage monitor({StationOf("Com1", {"201", "202"}), second});
  ui::DownloadPage download({});
  MainWindow window(
      monitor, download, nullptr, [] { return false; }, {}, {}, nullptr, Catch());
  QMenu* menu = window.ListMenu();
  QStringList captions;
  for (QAction* a : menu->actions()) captions << a->text();
  // Four view entries with mnemonics, then 查看串口(&C), whose submenu is the port menu.
  EXPECT_EQ(captions,
            (QStringList{"大图标(&G)", "小图标(&M)", "列表(&L)", "详细信息(&D)", "查看串口(&C)"}));
  EXPECT_EQ(menu->actions()[4]->menu(), window.PortMenu());
  // At the start the large-icon entry is checked and the icon list is shown.
  EXPECT_EQ(Checked(menu), QStringList{"大图标(&G)"});
  EXPECT_EQ(window.MonitorShown(), window.HandsetIcons());
  EXPECT_EQ(window.HandsetIcons()->viewMode(), QListView::IconMode);
  EXPECT_EQ(window.HandsetTable()->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(window.HandsetIcons()->toolTip(), QStringLiteral("单击右键选择——查看方式或串口"));

  // One mode at a time.
  struct Mode {
    const char* entry;
    QListView::ViewMode iconMode;
    QListView::Flow flow;
  };
  const Mode modes[] = {{"小图标(&M)", QListView::ListMode, QListView::LeftToRight},
                        {"列表(&L)", QListView::ListMode, QListView::TopToBottom},
                        {"大图标(&G)", QListView::IconMode, QListView::LeftToRight}};
  for (const Mode& m : modes) {
    Entry(menu, QString::fromUtf8(m.entry))->trigger();
    EXPECT_EQ(Checked(menu), QStringList{QString::fromUtf8(m.entry)});
    EXPECT_EQ(window.MonitorShown(), window.HandsetIcons()) << m.entry;
    EXPECT_EQ(window.HandsetIcons()->viewMode(), m.iconMode) << m.entry;
    EXPECT_EQ(window.HandsetIcons()->flow(), m.flow) << m.entry;
  }
  // Details is the only entry that swaps the icon list for the tree table.
  Entry(menu, QStringLiteral("详细信息(&D)"))->trigger();
  EXPECT_EQ(Checked(menu), QStringList{"详细信息(&D)"});
  EXPECT_EQ(window.MonitorShown(), window.HandsetTable());

  // The stations' ports in upper case, the first one chosen.
  QMenu* ports = window.PortMenu();
  ASSERT_EQ(ports->actions().size(), 2);
  // The station named "com2" is listed as COM2.
  EXPECT_EQ(ports->actions()[1]->text(), QStringLiteral("COM2"));
  EXPECT_EQ(Checked(ports), QStringList{"COM1"});
  ASSERT_EQ(window.HandsetIcons()->count(), 2);
  EXPECT_EQ(window.HandsetIcons()->item(1)->text(), QStringLiteral("202"));

  // COM2's waiter logged in while COM1 was shown; choosing COM2 shows it.
  second.Handsets[0].LoggedIn = '1';
  second.Handsets[0].EmployeeName = text::Utf8ToGbk("李娜");
  // The update for station 1 leaves the table on COM1's two rows, since COM2 is not shown.
  window.RefreshHandsets(monitor.Refresh(1, second));
  EXPECT_EQ(window.HandsetTable()->topLevelItemCount(), 2);
  // The icon of COM1's logged-out 201, kept to compare with a logged-in icon later.
  const QImage off = window.HandsetIcons()->item(0)->icon().pixmap(16).toImage();
  ports->actions()[1]->trigger();
  EXPECT_EQ(Checked(ports), QStringList{"COM2"});
  QTreeWidget* list = window.HandsetTable();
  // Choosing COM2 fills the list from the update received while COM1 was shown: 301, 李娜, 开机.
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("301"));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("李娜"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("开机"));
  EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
  ASSERT_EQ(window.HandsetIcons()->count(), 1);
  EXPECT_EQ(window.HandsetIcons()->item(0)->text(), QStringLiteral("301"));
  // The logged-in picture is not the logged-out one.
  const QImage on = window.HandsetIcons()->item(0)->icon().pixmap(16).toImage();
  EXPECT_FALSE(on.isNull());
  EXPECT_NE(on, off);
  // The checked entry again: nothing changes, it stays checked.
  list->topLevelItem(0)->setText(1, QStringLiteral("untouched"));
  // The changed caption shows that choosing the current port again rebuilds nothing.
  ports->actions()[1]->trigger();
  EXPECT_EQ(Checked(ports), QStringList{"COM2"});
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("untouched"));
}

TEST_F(WindowsTest, TheDisplayButtonSwapsListAndFrameLogAndPausesTheWorker) {
  ui::MonitorPage monitor({StationOf("Com1", {"201"})});
  ui::DownloadPage download({});
  MainWindow window(
      monitor, download, nullptr, [] { return false; }, {}, {}, nullptr, Catch());
  std::vector<bool> pauses, logs;
  // The first hook gets the pause state and the second whether the frame log is on; both are
  // recorded in the order of their calls.
  window.SetMonitorHooks(
      {[&](bool paused) { pauses.push_back(paused); }, [&](bool on) { logs.push_back(on); }});
  QPushButton* button = window.DisplayButton();
  EXPECT_EQ(button->text(), QStringLiteral("详细信息"));
  EXPECT_TRUE(window.FrameLog()->isReadOnly());
  window.AddFrameLine("00C936 TxCom1");  // the log is not shown: dropped
  EXPECT_TRUE(window.FrameLog()->toPlainText().isEmpty());

  // The button goes round three states, 详细信息, 停止, 图标 and back: the first press shows the log,
  // turns it on and unpauses the worker.
  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("停止"));
  EXPECT_EQ(window.MonitorShown(), window.FrameLog());
  EXPECT_EQ(pauses, std::vector<bool>{false});
  EXPECT_EQ(logs, std::vector<bool>{true});
  window.AddFrameLine("00C936 TxCom1");
  window.AddFrameLine("00C936 RxCom1");
  EXPECT_EQ(window.FrameLog()->toPlainText(), QStringLiteral("00C936 TxCom1\n00C936 RxCom1"));

  // The second press keeps the log on screen and pauses the worker.
  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("图标"));
  EXPECT_EQ(window.MonitorShown(), window.FrameLog());
  EXPECT_EQ(pauses.back(), true);

  // The third press goes back to the icons, unpauses and turns the log off; the log keeps its two
  // lines.
  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("详细信息"));
  EXPECT_EQ(window.MonitorShown(), window.HandsetIcons());
  EXPECT_EQ(pauses.back(), false);
  EXPECT_EQ(logs.back(), false);

  // Shown again: past 700 lines the log starts over.
  button->click();
  for (int i = 0; i < 702; ++i) window.AddFrameLine("line " + std::to_string(i));
  // Two lines were there: "line 699" found 701 and cleared the log.
  EXPECT_EQ(window.FrameLog()->toPlainText(), QStringLiteral("line 699\nline 700\nline 701"));
}

}  // namespace
}  // namespace orvanta::radiohub::app

namespace orvanta::radiohub::app {
namespace {

class ShellTest : public WindowsTest {
 protected:
  // Builds a shell in the test's home folder with one station of five handsets; logins are always
  // asked for, and the notification area is present or absent as given.
  std::unique_ptr<WindowsShell> Shell(bool notificationArea) {
    WindowsShell::Callbacks callbacks;
    callbacks.askLogin = [] { return true; };
    callbacks.notificationArea = [notificationArea] { return notificationArea; };
    return std::make_unique<WindowsShell>(
        home_.Path(),
        std::vector<link::TMComDcj>{StationOf("Com1", {"201", "202", "203", "204", "205"})},
        std::move(callbacks));
  }
  // The icon pressed, and the login answered by the front desk with "1".
  void SignIn(WindowsShell& shell) {
    // An ASSERT in this void helper only returns from the helper, so a failed sign-in still lets
    // the calling test run on.
    emit shell.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_NE(shell.Login(), nullptr);
    shell.Login()->OperatorField()->setText("001");
    shell.Login()->PasswordField()->setText("1111");
    shell.Login()->ConfirmButton()->click();
    // The answer is written after the confirm and then read by LoginAnswer, after which the shell
    // no longer has a login window.
    platform::WriteFileAtomically(home_ / "TXT" / "DL.Txt", "1\r\n");
    shell.LoginAnswer();
    ASSERT_EQ(shell.Login(), nullptr);
  }
};

// However the window leaves the screen (the hide button, the frame, a minimise, "退出" in the
// login), the icon is up to bring it back; while the window is shown the icon is not.
TEST_F(ShellTest, TheWindowCanAlwaysBeBroughtBackFromTheNotificationArea) {
  auto shell = Shell(true);
  MainWindow* window = shell->Window();
  QSystemTrayIcon* icon = shell->TrayIcon();
  // At start the window is hidden and only the icon can bring it up.
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(icon->isVisible());
  struct Case {
    const char* how;
    std::function<void()> hide;
  } cases[] = {
      {"hide button", [&] { window->HideButton()->click(); }},
      {"frame", [&] { window->close(); }},
      {"minimise", [&] { window->showMinimized(); }},
  };
  for (const Case& c : cases) {
    SignIn(*shell);
    EXPECT_TRUE(window->isVisible()) << c.how;
    EXPECT_FALSE(icon->isVisible()) << c.how;
    c.hide();
    // Until lets queued events run, since the window may not be hidden at once.
    EXPECT_TRUE(Until([&] { return !window->isVisible(); })) << c.how;
    EXPECT_TRUE(icon->isVisible()) << c.how;
  }
  // Pressing the icon shows the window along with the login, and the login's exit button hides
  // both again.
  emit icon->activated(QSystemTrayIcon::Trigger);
  ASSERT_NE(shell->Login(), nullptr);
  EXPECT_TRUE(window->isVisible());
  shell->Login()->ExitButton()->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(icon->isVisible());
  // Shown again after all that, not minimised.
  SignIn(*shell);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

// Without a notification area an icon could not bring the window back: it is minimised instead.
TEST_F(ShellTest, WithoutANotificationAreaTheWindowIsMinimisedInsteadOfHidden) {
  auto shell = Shell(false);
  SignIn(*shell);
  MainWindow* window = shell->Window();
  window->HideButton()->click();
  // The hide button leaves the window visible but minimised, and no icon is shown.
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isMinimized());
  EXPECT_FALSE(shell->TrayIcon()->isVisible());
}

// The widths a cell's text needs against the widths its columns give it (spans summed).
void ExpectColumnsHoldTheirTexts(QTableWidget* table, const char* what) {
  const QFontMetrics metrics = table->fontMetrics();
  for (int r = 0; r < table->rowCount(); ++r) {
    for (int c = 0; c < table->columnCount(); ++c) {
      const QTableWidgetItem* item = table->item(r, c);
      if (!item || item->text().isEmpty()) continue;
      int width = 0;
      for (int k = 0; k < table->columnSpan(r, c); ++k) width += table->columnWidth(c + k);
      EXPECT_GE(width, metrics.horizontalAdvance(item->text()))
          << what << " row " << r << " column " << c << ": " << item->text().toStdString();
    }
  }
  for (int c = 0; c < table->columnCount(); ++c) {
    const QTableWidgetItem* header = table->horizontalHeaderItem(c);
    // Header captions are checked only when the header is shown.
    if (header && !table->horizontalHeader()->isHidden()) {
      EXPECT_GE(table->columnWidth(c), metrics.horizontalAdvance(header->text())) << what << c;
    }
  }
  // Every column within the visible part at the window's size: nothing hidden to the right.
  EXPECT_GE(table->viewport()->width(), table->horizontalHeader()->length()) << what;
}

TEST_F(ShellTest, AtTheDefaultSizeTheGridsShowEveryColumnWhole) {
  auto shell = Shell(true);
  MainWindow* window = shell->Window();
  QTableWidget* status = window->StatusGrid();
  ASSERT_EQ(status->columnCount(), 2);
  EXPECT_EQ(status->horizontalHeaderItem(0)->text(), QStringLiteral("机号"));
  EXPECT_EQ(status->horizontalHeaderItem(1)->text(), QStringLiteral("状态"));
  // A long run: the longest table's name and record numbers of four digits, and the rates.
  const download::DownloadTable& contents = download::DownloadTables()[4];
  ASSERT_STREQ(contents.name, "菜品套餐内容");
  shell->DownloadProgress(201, download::TransferringText(contents, 1234, 5678));
  shell->DownloadProgress(202, "下载失败!");
  // 201 gets 3 echoes and 1 missing reply, 1 of 4 or 25% in column 7; 202 gets a send error and 2
  // echoes, 1 of 3 or 33.33% in column 3.
  for (int i = 0; i < 3; ++i) shell->TestResult(201, service::TestResult::kEcho);
  shell->TestResult(201, service::TestResult::kMissing);
  shell->TestResult(202, service::TestResult::kSendError);
  shell->TestResult(202, service::TestResult::kEcho);
  shell->TestResult(202, service::TestResult::kEcho);
  QTableWidget* grid = shell->TestGrid()->Table();
  ASSERT_EQ(grid->item(2, 7)->text(), QStringLiteral("25%"));
  ASSERT_EQ(grid->item(3, 3)->text(), QStringLiteral("33.33%"));

  window->show();  // as the icon shows it: at its default size
  // Each page is made current and events are processed so its layout sets the widths; the status
  // grid is measured after page 2 and the test grid after going back to page 1.
  for (int page : {1, 2}) {
    window->Pages()->setCurrentIndex(page);
    QApplication::processEvents();
  }
  ExpectColumnsHoldTheirTexts(status, "status grid");
  window->Pages()->setCurrentIndex(1);
  QApplication::processEvents();
  ExpectColumnsHoldTheirTexts(grid, "test grid");
  window->hide();
}

}  // namespace
}  // namespace orvanta::radiohub::app
