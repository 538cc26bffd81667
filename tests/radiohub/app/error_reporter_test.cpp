// radiohub's error handler on Qt's offscreen platform: an exception escaping an event handler of
// the guarded application becomes the next numbered line of radiohub.txt in a real program
// folder, with the screenshot of that number as a JPEG, and the message box's text.
#include "error_reporter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "platform/files.h"
#include "support/temp_folder.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::radiohub::app {
namespace {

class ErrorReporterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "radiohub_error_reporter_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: torn down among the exit handlers, after Qt's own globals, the
    // application crashed the test program on its way out.
    application = new GuardedApplication<QApplication>(argc, argv);
  }
  static GuardedApplication<QApplication>* application;
};
GuardedApplication<QApplication>* ErrorReporterTest::application = nullptr;

TEST_F(ErrorReporterTest, ExceptionInAnEventHandlerIsLoggedWithItsNumberedScreenshot) {
  testing::TempFolder folder;
  folder.Write("radiohub.txt",
               "    1 2026-01-01 10:00:00 a E m\r\n    2 2026-01-01 10:00:01 b E m\r\n");
  std::vector<service::ErrorBox> boxes;
  ErrorReporter reporter(folder.Path(),
                         [&boxes](const service::ErrorBox& b) { boxes.push_back(b); });
  application->SetReporter(&reporter);

  QWidget window;
  window.setWindowTitle(QStringLiteral("请登录："));
  window.resize(200, 120);
  window.show();
  QApplication::setActiveWindow(&window);
  QTimer::singleShot(0, &window, [] { throw std::out_of_range("row\n9"); });
  for (int i = 0; i < 50 && boxes.empty(); ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  application->SetReporter(nullptr);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].error);
  EXPECT_EQ(boxes[0].text, "数组的下标越界!");
  const std::vector<std::string> lines =
      text::SplitLinesCopy(platform::ReadFile(folder / "radiohub.txt").value_or(""));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 6), "    3 ");
  // "    3 ", the time (19 characters), then the active window's caption, class and message.
  EXPECT_EQ(text::GbkToUtf8(lines[2].substr(6 + 19)), " 请登录： std::out_of_range row 9");
  const QImage shot(QString::fromStdString((folder / "radiohub3.JPG").string()), "JPEG");
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "radiohub1.JPG"));
}

TEST_F(ErrorReporterTest, ScreenshotThatCannotBeSavedKeepsTheLogLine) {
  testing::TempFolder folder;
  // A folder where the first screenshot would go.
  std::filesystem::create_directories(folder / "radiohub1.JPG" / "x");
  ErrorReporter reporter(folder.Path(), nullptr);
  const ErrorReporter::Reported r = reporter.Report(std::runtime_error("disk\r\nfull"));
  EXPECT_EQ(r.n, 1);
  EXPECT_TRUE(r.lineWritten);
  EXPECT_FALSE(r.screenshotSaved);
  const std::string log = platform::ReadFile(folder / "radiohub.txt").value_or("");
  EXPECT_NE(log.find(" std::runtime_error disk  full\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("    1 ", 0), 0u);
  // The next error still gets its line and its picture.
  const ErrorReporter::Reported next = reporter.Report("std::logic_error", "again");
  EXPECT_EQ(next.n, 2);
  EXPECT_TRUE(next.screenshotSaved);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "radiohub2.JPG"));
}

TEST_F(ErrorReporterTest, ErrorWhileTheBoxIsOpenIsLoggedWithoutASecondBox) {
  testing::TempFolder folder;
  int boxes = 0;
  ErrorReporter* self = nullptr;
  ErrorReporter reporter(folder.Path(), [&](const service::ErrorBox&) {
    ++boxes;
    // The box's own event loop delivers another failing event.
    self->Report("std::logic_error", "inside");
  });
  self = &reporter;
  EXPECT_EQ(reporter.Report("std::logic_error", "outside").n, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "radiohub2.JPG"));
  // Once it is closed the next error gets its box again.
  EXPECT_EQ(reporter.Report("std::logic_error", "later").n, 3);
  EXPECT_EQ(boxes, 2);
}

}  // namespace
}  // namespace orvanta::radiohub::app
