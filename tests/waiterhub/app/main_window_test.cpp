/*
 * Drives the gateway's main window through MainWindowPresenter on Qt's offscreen platform. Caption
 * and status text reach the presenter as GBK and show in the window as Unicode. Connect and
 * disconnect events fill the device table. The request log only takes lines while its check box is
 * checked. The close box hides the window without asking for a shutdown. The presenter gets the
 * window for both of its window roles, and the window is attached to the presenter, so calls go
 * both ways.
 */
#include "main_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "support/offscreen_application.h"
#include "support/temp_folder.h"
#include "text/codec.h"
#include "waiterhub/gateway/daily_log.h"

namespace orvanta::waiterhub::app {

using ui::MainWindowPresenter;

namespace {

// Registers at static initialisation the environment that makes the test binary's one
// QApplication, and gtest takes ownership of it. admin_windows_test.cpp depends on this same
// instance.
[[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
    new orvanta::testing::OffscreenApplication("waiterhub_window_tests"));

// The window on Qt's offscreen platform, driven as the gateway drives it.
class MainWindowTest : public ::testing::Test {
 protected:
  // Members are built in declaration order. log_ needs folder_'s path, and presenter_ needs both
  // window_ and log_, so reordering the fields would hand out unbuilt objects.
  MainWindowTest() : log_(folder_.Path()), presenter_(window_, window_, log_) {
    window_.Attach(&presenter_);
  }

  // With no name, Find returns the first child of type T. This is enough while the window has only
  // one child of that type.
  template <typename T>
  T* Find(const char* name = nullptr) const {
    return name ? window_.findChild<T*>(name) : window_.findChild<T*>();
  }

  testing::TempFolder folder_;
  gateway::DailyLog log_;
  MainWindow window_;
  MainWindowPresenter presenter_;
};

TEST_F(MainWindowTest, ShowsCaptionStatusAndDevices) {
  presenter_.SetCaption(text::Utf8ToGbk("无线点菜应用服务[7990]"));
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("无线点菜应用服务[7990]"));

  presenter_.Status(text::Utf8ToGbk("          地址：127.0.0.1"));
  EXPECT_TRUE(
      Find<QPlainTextEdit>("statusLog")->toPlainText().contains(QStringLiteral("地址：127.0.0.1")));

  // A disconnect keeps the device's row and clears its status cell. Device 1, still connected,
  // reads 活动.
  presenter_.OnConnected(0, "10.0.0.7");
  presenter_.OnConnected(1, "10.0.0.8");
  presenter_.OnDisconnected(0, "10.0.0.7");
  QTableWidget* devices = Find<QTableWidget>();
  ASSERT_EQ(devices->rowCount(), 2);
  EXPECT_EQ(devices->item(0, 0)->text(), QStringLiteral("设备：10.0.0.7"));
  EXPECT_EQ(devices->item(0, 1)->text(), QString());
  EXPECT_EQ(devices->item(1, 1)->text(), QStringLiteral("活动"));
}

// Column 0 must be at least as wide as the widest text it holds, counting the header and every
// cell, each measured in its own font.
TEST_F(MainWindowTest, TheDeviceColumnFitsItsTextAtTheDefaultSize) {
  presenter_.OnConnected(0, "10.0.0.7");
  presenter_.OnConnected(1, "192.168.100.200");
  window_.show();
  QApplication::processEvents();
  QTableWidget* devices = Find<QTableWidget>();
  ASSERT_NE(devices, nullptr);
  const QFontMetrics headerFont(devices->horizontalHeader()->font());
  int widest = headerFont.horizontalAdvance(devices->horizontalHeaderItem(0)->text());
  for (int row = 0; row < devices->rowCount(); ++row) {
    const QTableWidgetItem* item = devices->item(row, 0);
    widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
  }
  EXPECT_GE(devices->columnWidth(0), widest)
      << devices->item(1, 0)->text().toStdString() << " is cut";
}

TEST_F(MainWindowTest, RequestLogFollowsItsCheckBox) {
  QCheckBox* show = Find<QCheckBox>();
  ASSERT_EQ(show->text(), QStringLiteral("显示运行日志"));
  // A line logged while the box is unchecked is dropped rather than kept for later, so only shown
  // appears.
  presenter_.OnRequestLogged("hidden");
  show->setChecked(true);
  presenter_.OnRequestLogged("shown");
  EXPECT_EQ(Find<QPlainTextEdit>("requestLog")->toPlainText(), QStringLiteral("shown"));
}

TEST_F(MainWindowTest, TheCloseBoxOnlyHidesTheWindow) {
  bool shutdown = false;
  QObject::connect(&window_, &MainWindow::shutdownRequested, [&] { shutdown = true; });
  window_.show();
  ASSERT_TRUE(window_.isVisible());
  // close() returns false because the close event is ignored. The window is still hidden, and
  // shutdownRequested is not emitted.
  EXPECT_FALSE(window_.close()) << "the close event is refused";
  EXPECT_FALSE(window_.isVisible());
  EXPECT_FALSE(shutdown);
}

}  // namespace
}  // namespace orvanta::waiterhub::app
