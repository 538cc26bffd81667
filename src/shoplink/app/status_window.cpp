/*
 * A small frameless tool window that stays on top and shows a status label. It offers a menu
 * button, a right-click menu, an application-wide Ctrl+Alt+X shortcut and a repeating poll timer,
 * and each of these forwards to presenter_ when it is set. The presenter drives the window back
 * through SetLabel, SetDetail, the timer calls, Flash and Confirm. The window can be dragged with
 * the left button and snaps into place through ui::Snapped on release. A close request goes to the
 * presenter unless ending_ is set.
 */
#include "status_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "qt_text.h"

namespace orvanta::shoplink::app {

StatusWindow::StatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(ui::kStatusWindowSize.width, ui::kStatusWindowSize.height);
  // Alpha on a 0-255 scale becomes Qt's 0-1 opacity, so 204 gives 0.8.
  setWindowOpacity(ui::kStatusWindowAlpha / 255.0);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 0, 0);
  label_ = new QLabel(this);
  label_->setObjectName("statusLabel");
  label_->setToolTip(Q(ui::kStatusHint));
  // Double clicks on the label are caught by eventFilter below.
  label_->installEventFilter(this);
  layout->addWidget(label_, 1);

  menu_ = new QMenu(this);
  // Each action does nothing while presenter_ is null.
  menu_->addAction(Q(ui::kMenuOrders), this, [this] {
    if (presenter_) presenter_->OnOrderHistory();
  });
  menu_->addAction(Q(ui::kMenuSettings), this, [this] {
    if (presenter_) presenter_->OnSettings();
  });
  menu_->addAction(Q(ui::kMenuExit), this, [this] {
    if (presenter_) presenter_->OnCloseRequested();
  });
  auto* button = new QToolButton(this);
  button->setObjectName("menuButton");
  button->setText(Q(ui::kMenuButton));
  button->setMenu(menu_);
  button->setPopupMode(QToolButton::InstantPopup);
  layout->addWidget(button);

  // A hot key for the whole desktop is the window system's business; here it works while one of
  // shoplink's windows has the focus.
  auto* hotKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+X")), this);
  hotKey->setContext(Qt::ApplicationShortcut);
  connect(hotKey, &QShortcut::activated, this, [this] {
    if (presenter_) presenter_->OnOrderHistory();
  });

  // Not single shot, so it keeps firing at the interval StartTimer gives until StopTimer.
  timer_ = new QTimer(this);
  timer_->setObjectName("pollTimer");
  connect(timer_, &QTimer::timeout, this, [this] {
    if (presenter_) presenter_->OnTimer();
  });

  // Placed by ui::StartPosition from the primary screen's width, then offset by that screen's
  // origin; with no primary screen, the window stays where Qt puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const ui::Point at = ui::StartPosition(screen->geometry().width());
    move(screen->geometry().x() + at.x, screen->geometry().y() + at.y);
  }
}

StatusWindow::~StatusWindow() = default;

void StatusWindow::SetLabel(const std::string& text) { label_->setText(Q(text)); }

void StatusWindow::SetDetail(const std::string& text) {
  // The detail comes first, then a line break, then the fixed hint; an empty detail leaves just
  // the hint.
  label_->setToolTip(text.empty() ? Q(ui::kStatusHint) : Q(text) + "\n" + Q(ui::kStatusHint));
}

void StatusWindow::StartTimer(std::chrono::milliseconds interval) {
  timer_->start(static_cast<int>(interval.count()));
}

void StatusWindow::StopTimer() { timer_->stop(); }

void StatusWindow::Flash(bool on) {
  // Only switching on has an effect: QApplication::alert asks for attention for 3000 ms, and
  // Flash(false) does nothing.
  if (on) QApplication::alert(this, 3000);
}

bool StatusWindow::Confirm(const std::string& caption, const std::string& question) {
  // No is the default button, and the result is true only for Yes.
  return QMessageBox::question(this, Q(caption), Q(question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void StatusWindow::closeEvent(QCloseEvent* event) {
  // The window closes at once when ending_ is set or when there is no presenter.
  if (ending_ || presenter_ == nullptr) {
    event->accept();
    return;
  }
  // On yes the program ends in order and closes this window itself.
  event->ignore();
  presenter_->OnCloseRequested();
}

// Opens the same menu as the tool button, at the pointer.
void StatusWindow::contextMenuEvent(QContextMenuEvent* event) { menu_->popup(event->globalPos()); }

void StatusWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // Double clicks on the label never reach this handler, because eventFilter takes them.
  if (event->button() == Qt::LeftButton && presenter_) presenter_->OnSettings();
}

void StatusWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // The offset from the frame's corner to the pointer keeps the grab point under the pointer:
  // press 10 px right of the left edge, and that edge stays 10 px left of the pointer while
  // dragging.
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void StatusWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void StatusWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  // Snapped works relative to the screen the window is on: for a screen at x 1920 and a window at
  // x 1950 it gets 30, and its answer is shifted back by 1920.
  QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const ui::Point at = ui::Snapped({x() - area.x(), y() - area.y()}, ui::kStatusWindowSize,
                                   ui::Size{area.width(), area.height()});
  move(area.x() + at.x, area.y() + at.y);
}

bool StatusWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonDblClick) {
    if (presenter_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      presenter_->OnLabelDoubleClicked();
    }
    // Returns true for every double click on the label, left or not, so none reaches the window's
    // own handler; all other events pass on.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta::shoplink::app
