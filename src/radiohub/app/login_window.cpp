/*
 * Runs the login dialog as a thin shell over ui::LoginPresenter, which holds the state. Each
 * action (Confirm, AnswerArrived, a timer tick) calls into the presenter and then Update, which
 * sets the 确定 button from ConfirmEnabled and acts on CurrentState. While the state is kWaiting, a
 * 50 ms timer ticks the presenter. kAccepted closes the dialog as accepted. kRefused shows the
 * presenter's message and acknowledges it.
 */
#include "login_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace orvanta::radiohub::app {

LoginWindow::LoginWindow(ui::LoginPresenter& presenter, QWidget* parent, ShowMessage show)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      presenter_(presenter),
      show_(std::move(show)) {
  setWindowTitle(QStringLiteral("请登录："));
  if (!show_) {
    show_ = [this](const QString& caption, const QString& text) {
      QMessageBox::warning(this, caption, text);
    };
  }
  // The validator admits only 0 to 4 digits, so the field can never hold a letter. The length
  // limit comes from the presenter.
  operator_ = new QLineEdit(this);
  operator_->setMaxLength(int(ui::LoginPresenter::kOperatorChars));
  operator_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
  password_ = new QLineEdit(this);
  password_->setMaxLength(int(ui::LoginPresenter::kPasswordChars));
  password_->setEchoMode(QLineEdit::Password);
  confirm_ = new QPushButton(QStringLiteral("确定"), this);
  exit_ = new QPushButton(QStringLiteral("退出"), this);
  // With auto-default off, Enter in a field only fires that field's returnPressed connection.
  // Without it, Enter in the operator field would also press 确定.
  confirm_->setAutoDefault(false);
  exit_->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
  grid->addWidget(operator_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
  grid->addWidget(password_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(confirm_);
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The timer is started only by Update on kWaiting and stopped on kAccepted or kRefused, so it
  // ticks only while an answer is awaited.
  wait_ = new QTimer(this);
  wait_->setInterval(50);
  connect(wait_, &QTimer::timeout, this, [this] {
    presenter_.Tick();
    Update();
  });
  connect(operator_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
  connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::Confirm);
  connect(confirm_, &QPushButton::clicked, this, &LoginWindow::Confirm);
  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginWindow::Confirm() {
  // Enter in the password field bypasses the disabled button, so the presenter's rule is checked
  // here as well.
  if (!presenter_.ConfirmEnabled()) return;
  presenter_.Confirm(operator_->text().toStdString(), password_->text().toStdString());
  Update();
}

void LoginWindow::AnswerArrived() {
  presenter_.OnAnswer();
  Update();
}

void LoginWindow::Update() {
  using State = ui::LoginPresenter::State;
  confirm_->setEnabled(presenter_.ConfirmEnabled());
  switch (presenter_.CurrentState()) {
    case State::kWaiting:
      // A timer that is already running is left alone, so a repeated Update does not restart its
      // 50 ms interval.
      if (!wait_->isActive()) wait_->start();
      break;
    case State::kAccepted:
      wait_->stop();
      accept();
      break;
    case State::kRefused:
      // The timer stops before the message box opens. The box runs its own event loop, and a tick
      // there would call Update while the state is still kRefused and open a second box.
      wait_->stop();
      show_(QString::fromUtf8(ui::LoginPresenter::MessageCaption()),
            QString::fromStdString(presenter_.Message()));
      presenter_.Acknowledge();
      // This comes after Acknowledge and overrides the ConfirmEnabled value set above, so a
      // refused login can be retried at once.
      confirm_->setEnabled(true);
      break;
    case State::kEditing:
      break;
  }
}

void LoginWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // Alt+F4 and the frame do not close the login
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
  // QDialog's own Escape handling would reject the dialog, so Escape is dropped before it gets
  // there.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

}  // namespace orvanta::radiohub::app
