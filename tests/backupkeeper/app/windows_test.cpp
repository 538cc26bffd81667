// backupkeeper's windows on Qt's offscreen platform over their real presenters and a real program
// folder (no database server: the plan desk finds no registry key): captions, columns and their
// widths, row colours, the buttons, the time fields that take only digits, the close lock.
// Set BACKUPKEEPER_GRAB_DIR to keep pictures of the windows at their default size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

#include "main_window.h"
#include "plan_dialog.h"
#include "qt_text.h"
#include "support/offscreen_application.h"
#include "support/temp_folder.h"

namespace orvanta::backupkeeper::app {
namespace {

[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("backupkeeper_window_tests"));

// Clicks OK on the next message box and remembers its text.
void AnswerNextBox(QString* text) {
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
}

// Types `text` into `widget` key by key, as the keyboard would.
void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

void Grab(QWidget& widget, const char* name) {
  widget.show();
  QApplication::processEvents();
  if (const char* dir = std::getenv("BACKUPKEEPER_GRAB_DIR")) {
    widget.grab().save(QString(dir) + "/" + name + ".png");
  }
}

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest()
      : settings_(service::LoadSettings(home_.Path())),
        desk_(home_.Path(), service::ServerLink(settings_, home_ / "no-registry.ini"),
              platform::FixedClock({2026, 12, 13, 9, 5, 7, 0})),
        presenter_(window_, desk_, settings_, home_.Path(), {"backupkeeper"}) {
    window_.Attach(&presenter_);
    presenter_.Start();
  }

  orvanta::testing::TempFolder home_;
  service::Settings settings_;
  service::PlanDesk desk_;
  MainWindow window_;
  ui::PlanListPresenter presenter_;
};

plans::BackupPlan Plan(const std::string& name, plans::PlanTime time) {
  plans::BackupPlan plan;
  plan.name = name;
  plan.folder = "/srv/backup/";
  plan.extension = "bat";
  plan.time = time;
  plan.database = "vemarv7_demo";
  plan.created = "2026-12-13 09:05:07";
  return plan;
}

TEST_F(WindowsTest, MainWindowCaptionColumnsRowsAndButtons) {
  EXPECT_EQ(window_.windowTitle(), Q("自动备份计划列表"));
  QTableWidget* table = window_.Plans();
  ASSERT_EQ(table->columnCount(), 7);
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(table->horizontalHeaderItem(c)->text(), Q(ui::kColumns[c]));
    // The last column stretches into the room the window has.
    if (c < 6) {
      EXPECT_EQ(table->columnWidth(c), ui::kColumnWidths[c]);
    }
  }
  for (const char* text : {"添加备份计划", "查看备份计划", "删除备份计划", "刷新", "清除日志",
                           "加载历史日志", "选择路径", "开启开机自启", "关闭开机自启", "退出"}) {
    EXPECT_NE(window_.Button(Q(text)), nullptr) << text;
  }
  presenter_.PlansRead({Plan("morning", {2, 0, 0}), Plan("evening", {23, 59, 59})});
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "1");
  EXPECT_EQ(table->item(1, 4)->text(), "23:59:59");
  EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(table->item(1, 1)->foreground().color(), QColor(Qt::darkGreen));
  EXPECT_EQ(table->item(1, 1)->background().color(), QColor(Qt::white));
  table->selectRow(1);
  EXPECT_EQ(presenter_.Selected(), "evening");
  presenter_.Logged("2026-12-13 02:00:00成功备份数据库：vemarv7_demo");
  presenter_.ServerState("连接数据库失败：未找到软件注册表信息");
  EXPECT_EQ(window_.Log()->toPlainText(), Q("2026-12-13 02:00:00成功备份数据库：vemarv7_demo"));
  Grab(window_, "backupkeeper-main");
  // Every column whole inside the table at the default size, the creation time on one line.
  int widths = 0;
  for (int c = 0; c < 7; ++c) widths += table->columnWidth(c);
  EXPECT_LE(widths, table->viewport()->width());
  EXPECT_GE(table->columnWidth(6),
            table->fontMetrics().horizontalAdvance(table->item(0, 6)->text()));
}

TEST_F(WindowsTest, TheCloseLockKeepsTheWindowOpenWithAnEmptyPassword) {
  window_.show();
  QString text;
  AnswerNextBox(&text);
  EXPECT_FALSE(window_.close());
  EXPECT_EQ(text, Q("请输入特殊密码！"));
  EXPECT_TRUE(window_.isVisible());
  window_.Password()->setText("6481");
  EXPECT_TRUE(window_.close());
}

TEST_F(WindowsTest, PlanDialogPagesAndTimeFieldsThatTakeOnlyDigits) {
  PlanDialog dialog;
  ui::PlanDialogPresenter presenter(dialog, desk_,
                                    platform::FixedClock({2026, 12, 13, 9, 5, 7, 0}));
  dialog.Attach(&presenter);
  QString text;
  AnswerNextBox(&text);  // no server: the list stays empty and the dialog says why
  presenter.Open();
  EXPECT_TRUE(text.startsWith(Q("连接数据库失败")));
  EXPECT_EQ(dialog.windowTitle(), Q("备份计划"));
  ASSERT_EQ(dialog.Pages()->count(), 2);
  EXPECT_EQ(dialog.Pages()->tabText(0), Q("数据库列表"));
  EXPECT_EQ(dialog.Pages()->tabText(1), Q("备份计划设置"));
  EXPECT_EQ(dialog.TimeEdit(plans::TimeField::kHours)->text(), "09");
  EXPECT_EQ(dialog.TimeEdit(plans::TimeField::kSeconds)->text(), "07");
  Grab(dialog, "backupkeeper-plan-list");
  dialog.Pages()->setCurrentIndex(1);
  Grab(dialog, "backupkeeper-plan-settings");

  QLineEdit* minutes = dialog.TimeEdit(plans::TimeField::kMinutes);
  minutes->setFocus();
  minutes->clear();
  AnswerNextBox(&text);
  TypeText(minutes, "x");
  EXPECT_EQ(text, Q("只能输入数字!"));
  TypeText(minutes, "42");
  EXPECT_EQ(minutes->text(), "42");

  AnswerNextBox(&text);
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == Q("……")) button->click();
  }
  EXPECT_EQ(text, Q("请先选择需要备份的数据库"));
}

}  // namespace
}  // namespace orvanta::backupkeeper::app
