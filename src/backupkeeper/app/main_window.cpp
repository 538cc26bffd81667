/*
 * Builds the backupkeeper main window and forwards every user action to the attached presenter: a
 * read-only plan table, a log pane, the cloud copy tick box and folder, autostart buttons, a
 * password field, and a clock with a server-state label. The presenter drives the window back
 * through ShowPlans, ShowLog, AppendLog, ShowServerState, ShowCloudCopy, Inform and Confirm.
 * Attach has to come before the first click, since the connected lambdas and ShowPlans call
 * presenter_ without checking it; only closeEvent allows a null presenter. Where a system tray
 * exists, minimizing hides the window behind a tray icon, and clicking the icon brings the window
 * back.
 */
#include "main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "message_boxes.h"
#include "qt_text.h"

namespace orvanta::backupkeeper::app {
namespace {

// The explicit parent makes Qt delete the button along with the window; the button is returned so
// the caller can connect its click.
QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, const char* text) {
  auto* button = new QPushButton(Q(text), parent);
  layout->addWidget(button);
  return button;
}

}  // namespace

MainWindow::MainWindow() {
  setWindowTitle(Q(ui::kMainCaption));
  auto* layout = new QVBoxLayout(this);

  auto* notice = new QLabel(Q(ui::kNotice), this);
  notice->setStyleSheet("color: red");
  notice->setWordWrap(true);
  layout->addWidget(notice);

  auto* listRow = new QHBoxLayout;
  // The table starts with no rows; ShowPlans sets the row count each time the presenter sends a
  // list.
  plans_ = new QTableWidget(0, static_cast<int>(ui::kColumns.size()), this);
  QStringList headers;
  for (std::string_view column : ui::kColumns) headers << Q(column);
  plans_->setHorizontalHeaderLabels(headers);
  for (std::size_t i = 0; i < ui::kColumnWidths.size(); ++i) {
    plans_->setColumnWidth(static_cast<int>(i), ui::kColumnWidths[i]);
  }
  // The last column takes what the window has to spare, so a creation time stays on one line.
  plans_->horizontalHeader()->setStretchLastSection(true);
  plans_->setWordWrap(false);
  plans_->verticalHeader()->setVisible(false);
  plans_->setSelectionBehavior(QAbstractItemView::SelectRows);
  plans_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Whole rows, one at a time and never edited in place, so the selection handler below sees at
  // most one selected row.
  plans_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  plans_->setMinimumWidth(640);
  listRow->addWidget(plans_, 1);
  auto* planButtons = new QVBoxLayout;
  auto* add = AddButton(this, planButtons, "添加备份计划");
  auto* view = AddButton(this, planButtons, "查看备份计划");
  auto* remove = AddButton(this, planButtons, "删除备份计划");
  auto* refresh = AddButton(this, planButtons, "刷新");
  planButtons->addStretch();
  listRow->addLayout(planButtons);
  layout->addLayout(listRow, 3);

  auto* logRow = new QHBoxLayout;
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);
  // Past 5000 lines the oldest lines are dropped from the top, so a long-running window keeps
  // bounded memory.
  log_->setMaximumBlockCount(5000);
  logRow->addWidget(log_, 1);
  auto* logButtons = new QVBoxLayout;
  auto* clearLog = AddButton(this, logButtons, "清除日志");
  auto* loadLog = AddButton(this, logButtons, "加载历史日志");
  logButtons->addStretch();
  logRow->addLayout(logButtons);
  layout->addLayout(logRow, 2);

  auto* cloudRow = new QHBoxLayout;
  cloud_ = new QCheckBox(Q("云盘路径："), this);
  cloudRow->addWidget(cloud_);
  cloudFolder_ = new QLineEdit(this);
  cloudRow->addWidget(cloudFolder_, 1);
  auto* chooseCloud = AddButton(this, cloudRow, "选择路径");
  layout->addLayout(cloudRow);

  auto* bottomRow = new QHBoxLayout;
  auto* autostartOn = AddButton(this, bottomRow, "开启开机自启");
  auto* autostartOff = AddButton(this, bottomRow, "关闭开机自启");
  bottomRow->addStretch();
  bottomRow->addWidget(new QLabel(Q("特殊密码："), this));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaximumWidth(120);
  bottomRow->addWidget(password_);
  auto* quit = AddButton(this, bottomRow, "退出");
  layout->addLayout(bottomRow);

  auto* statusRow = new QHBoxLayout;
  clockLabel_ = new QLabel(this);
  statusRow->addWidget(clockLabel_);
  serverState_ = new QLabel(this);
  statusRow->addWidget(serverState_, 1);
  layout->addLayout(statusRow);

  auto* clock = new QTimer(this);
  connect(clock, &QTimer::timeout, this, [this] {
    clockLabel_->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
  });
  clock->start(1000);
  // Set once now as well, so the label is not blank during the first second before the timer
  // fires.
  clockLabel_->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));

  connect(add, &QPushButton::clicked, this, [this] { presenter_->AddPlan(); });
  connect(view, &QPushButton::clicked, this, [this] { presenter_->ViewPlan(); });
  connect(remove, &QPushButton::clicked, this, [this] { presenter_->DeletePlan(); });
  connect(refresh, &QPushButton::clicked, this, [this] { presenter_->Refresh(); });
  connect(clearLog, &QPushButton::clicked, this, [this] { presenter_->ClearLog(); });
  connect(loadLog, &QPushButton::clicked, this, [this] { presenter_->LoadLog(); });
  // Both the tick box and the folder field send the tick state together with the folder text, so
  // the presenter always gets the pair whichever one changed.
  connect(cloud_, &QCheckBox::toggled, this,
          [this](bool on) { presenter_->CloudCopyToggled(on, U(cloudFolder_->text())); });
  connect(cloudFolder_, &QLineEdit::editingFinished, this,
          [this] { presenter_->CloudCopyToggled(cloud_->isChecked(), U(cloudFolder_->text())); });
  connect(chooseCloud, &QPushButton::clicked, this,
          [this] { presenter_->ChooseCloudFolder(cloud_->isChecked()); });
  connect(autostartOn, &QPushButton::clicked, this, [this] { presenter_->AutostartOn(); });
  connect(autostartOff, &QPushButton::clicked, this, [this] { presenter_->AutostartOff(); });
  // Enter in the password field only asks to close; closeEvent decides whether the typed password
  // is enough.
  connect(password_, &QLineEdit::returnPressed, this, &QWidget::close);
  connect(quit, &QPushButton::clicked, this, &QWidget::close);
  connect(plans_, &QTableWidget::itemSelectionChanged, this, [this] {
    const auto rows = plans_->selectionModel()->selectedRows();
    // Sends nullopt when the selection is cleared, otherwise the row index, for example 2 when the
    // third plan is picked.
    presenter_->Select(rows.isEmpty() ? std::nullopt
                                      : std::optional<std::size_t>(rows.front().row()));
  });

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveHDIcon), this);
    tray_->setToolTip("backupkeeper");
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              // Only a plain click restores the window; the icon is hidden because the window is
              // showing again.
              if (reason != QSystemTrayIcon::Trigger) return;
              tray_->hide();
              showNormal();
              activateWindow();
            });
  }
  resize(820, 600);
}

void MainWindow::Attach(ui::PlanListPresenter* presenter) { presenter_ = presenter; }

void MainWindow::SetPlanDialogRunner(std::function<std::optional<std::string>()> runner) {
  planDialogRunner_ = std::move(runner);
}

void MainWindow::CloseForShutdown() {
  // Set before close() so that closeEvent accepts without asking the presenter for the password.
  shuttingDown_ = true;
  close();
}

// Looks a button up by its exact caption, for example Q("刷新") for the refresh button; returns the
// first match, or nullptr when none has that text.
QPushButton* MainWindow::Button(const QString& text) const {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close goes through during shutdown, when no presenter is attached, or when the presenter
  // accepts the password text; in every other case it is ignored and the window stays open.
  if (shuttingDown_ || presenter_ == nullptr || presenter_->MayClose(U(password_->text()))) {
    if (tray_ != nullptr) tray_->hide();
    event->accept();
    return;
  }
  event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || tray_ == nullptr) return;
  if (isMinimized()) {
    tray_->show();
    // Deferred through a zero-delay timer, so the hide runs only once this state-change event has
    // been handled and control is back in the event loop.
    QTimer::singleShot(0, this, &QWidget::hide);
  }
}

void MainWindow::Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) {
  ShowBox(this, text, caption, icon);
}

bool MainWindow::Confirm(const std::string& text, const std::string& caption) {
  return AskOkCancel(this, text, caption);
}

void MainWindow::ShowPlans(const std::vector<ui::PlanRow>& rows) {
  // Blocks itemSelectionChanged while rows are rebuilt, so the presenter gets no selection change
  // for half-built rows; it is told once at the end instead, with Select(nullopt).
  const QSignalBlocker blocker(plans_);
  plans_->clearSelection();
  plans_->setRowCount(static_cast<int>(rows.size()));
  const QColor tooltip = QToolTip::palette().color(QPalette::ToolTipBase);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ui::PlanRow& row = rows[static_cast<std::size_t>(r)];
    // Red-styled rows are red on the tooltip background colour; every other row is dark green on
    // white.
    const bool red = row.style == ui::RowStyle::kRedOnTooltip;
    for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
      auto* item = new QTableWidgetItem(Q(row.cells[static_cast<std::size_t>(c)]));
      item->setForeground(red ? QColor(Qt::red) : QColor(Qt::darkGreen));
      item->setBackground(red ? tooltip : QColor(Qt::white));
      plans_->setItem(r, c, item);
    }
  }
  presenter_->Select(std::nullopt);
}

void MainWindow::ShowLog(const std::vector<std::string>& lines) {
  log_->clear();
  for (const std::string& line : lines) log_->appendPlainText(Q(line));
}

void MainWindow::AppendLog(const std::string& line) { log_->appendPlainText(Q(line)); }

void MainWindow::ShowServerState(const std::string& text) { serverState_->setText(Q(text)); }

void MainWindow::ShowCloudCopy(bool ticked, const std::string& folder) {
  // Without the blocker, setChecked would emit toggled and call CloudCopyToggled, feeding the
  // presenter's own update back to it.
  const QSignalBlocker blocker(cloud_);
  cloud_->setChecked(ticked);
  cloudFolder_->setText(Q(folder));
}

std::optional<std::string> MainWindow::RunPlanDialog() {
  // With no runner set, the result is the same as a cancelled dialog.
  if (!planDialogRunner_) return std::nullopt;
  return planDialogRunner_();
}

std::optional<std::string> MainWindow::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, Q("路径选择"));
  // An empty path means the folder dialog was cancelled, reported as nullopt.
  if (folder.isEmpty()) return std::nullopt;
  return U(folder);
}

}  // namespace orvanta::backupkeeper::app
