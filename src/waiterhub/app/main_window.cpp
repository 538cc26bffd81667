/*
 * Builds the gateway's window: a clock, a checkbox and three buttons above a vertical splitter
 * holding the status log, the request log and a two-column device table, plus a log menu and,
 * where the desktop has one, a tray icon. User actions become presenter_ calls or leave as the
 * settingsRequested and padToolsRequested signals, while the view methods the presenter calls
 * write into the widgets. A close is refused and passed to the presenter unless RequestShutdown
 * set quitting_, and firstShown is emitted on the first show only.
 */
#include "main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::waiterhub::app {

using ui::LogDay;

namespace {

// The explicit length converts the whole string, including any embedded NUL bytes.
QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The logs keep only their latest lines, so a gateway that runs for weeks does not grow.
constexpr int kMaxLogLines = 5000;

// Past kMaxLogLines the oldest lines are dropped, and without wrapping each log line stays on one
// row.
QPlainTextEdit* MakeLog(QWidget* parent) {
  auto* log = new QPlainTextEdit(parent);
  log->setReadOnly(true);
  log->setMaximumBlockCount(kMaxLogLines);
  log->setLineWrapMode(QPlainTextEdit::NoWrap);
  return log;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* top = new QHBoxLayout;
  clock_ = new QLabel(central);
  showRequests_ = new QCheckBox(QStringLiteral("显示运行日志"), central);
  auto* exit = new QPushButton(QStringLiteral("退出"), central);
  auto* settings = new QPushButton(QStringLiteral("系统设置"), central);
  auto* padTools = new QPushButton(QStringLiteral("资料管理(&P)"), central);
  top->addWidget(clock_);
  top->addStretch();
  top->addWidget(showRequests_);
  top->addWidget(settings);
  top->addWidget(padTools);
  top->addWidget(exit);
  layout->addLayout(top);

  auto* split = new QSplitter(Qt::Vertical, central);
  status_ = MakeLog(split);
  status_->setObjectName("statusLog");
  requests_ = MakeLog(split);
  requests_->setObjectName("requestLog");
  // Starts with no rows; SetDeviceRow adds them as rows are first written.
  devices_ = new QTableWidget(0, 2, split);
  devices_->setObjectName("deviceList");
  devices_->setHorizontalHeaderLabels({QStringLiteral("设备"), QStringLiteral("状态")});
  // "设备：" and an address: the column grows with its widest row, the status takes the rest.
  devices_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  devices_->horizontalHeader()->setStretchLastSection(true);
  devices_->verticalHeader()->hide();
  devices_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(split);
  setCentralWidget(central);

  QMenu* logs = menuBar()->addMenu(QStringLiteral("日志"));
  logs->addAction(QStringLiteral("今日日志"), [this] { presenter_->OnOpenLog(LogDay::Today); });
  logs->addAction(QStringLiteral("昨日日志"), [this] { presenter_->OnOpenLog(LogDay::Yesterday); });
  // Nothing writes a separate debug log: the debug entries open the daily log, which holds the
  // T- and R-files when DEBUG is on.
  logs->addAction(QStringLiteral("今日调试日志"), [this] { presenter_->OnOpenLog(LogDay::Today); });
  logs->addAction(QStringLiteral("昨日调试日志"),
                  [this] { presenter_->OnOpenLog(LogDay::Yesterday); });

  connect(showRequests_, &QCheckBox::toggled, this,
          [this](bool on) { presenter_->SetShowRequestLog(on); });
  connect(exit, &QPushButton::clicked, this, [this] { presenter_->OnExitClicked(); });
  connect(settings, &QPushButton::clicked, this, &MainWindow::settingsRequested);
  connect(padTools, &QPushButton::clicked, this, &MainWindow::padToolsRequested);

  // Without a system tray tray_ stays null, which SetCaption checks; any activation of the icon
  // brings back a window hidden by HideToTray.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this] {
      showNormal();
      activateWindow();
    });
    tray_->show();
  }
  resize(820, 600);
}

MainWindow::~MainWindow() = default;

void MainWindow::SetCaption(const std::string& caption) {
  setWindowTitle(Q(caption));
  if (tray_) tray_->setToolTip(Q(caption));
}

void MainWindow::ShowClock(const std::string& time) { clock_->setText(Q(time)); }

void MainWindow::AppendStatus(const std::string& line) { status_->appendPlainText(Q(line)); }

void MainWindow::AppendRequestLog(const std::string& line) { requests_->appendPlainText(Q(line)); }

void MainWindow::SetDeviceRow(int row, const std::string& device, const std::string& status) {
  // A row past the end grows the table to row + 1, so row 3 on an empty table gives four rows,
  // rows 0 to 2 empty until written; the table takes ownership of each new item, replacing the one
  // before.
  if (row >= devices_->rowCount()) devices_->setRowCount(row + 1);
  devices_->setItem(row, 0, new QTableWidgetItem(Q(device)));
  devices_->setItem(row, 1, new QTableWidgetItem(Q(status)));
}

void MainWindow::OpenFile(const std::filesystem::path& file) {
  // The path becomes a local-file URL that the desktop opens with its default program for that
  // file type.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void MainWindow::HideToTray() { hide(); }

void MainWindow::RequestShutdown() {
  // Set before the signal, so a close that shutdown triggers is accepted by closeEvent rather than
  // handed back to the presenter.
  quitting_ = true;
  emit shutdownRequested();
}

bool MainWindow::Confirm(const std::string& question) {
  // Only Yes counts as consent; No or dismissing the box gives false.
  return QMessageBox::question(this, windowTitle(), Q(question)) == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    event->accept();
    return;
  }
  // Ignoring the event keeps the window open; what a close means is left to the presenter.
  event->ignore();
  presenter_->OnCloseBox();
}

void MainWindow::showEvent(QShowEvent* event) {
  // The flag makes firstShown fire once, not each time the window comes back from the tray.
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    emit firstShown();
  }
}

}  // namespace orvanta::waiterhub::app
