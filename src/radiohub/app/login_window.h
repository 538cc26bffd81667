#pragma once
// The login window "请登录：" over the Qt-free LoginPresenter: operator (digits, at most 4; Enter
// moves on), password (at most 8, shown as '*'; Enter confirms), "确定" and "退出". The window
// cannot be closed from its frame or with Escape; "退出" rejects it (the main window then hides).
#include <QDialog>
#include <functional>

#include "radiohub/ui/login_presenter.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace orvanta::radiohub::app {

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  // `showMessage(caption, text)` shows a message box (a test may catch it instead).
  using ShowMessage = std::function<void(const QString& caption, const QString& text)>;
  LoginWindow(ui::LoginPresenter& presenter, QWidget* parent = nullptr, ShowMessage show = {});

  // Message 1283: the front desk has answered.
  void AnswerArrived();

  QLineEdit* OperatorField() const { return operator_; }
  QLineEdit* PasswordField() const { return password_; }
  QPushButton* ConfirmButton() const { return confirm_; }
  QPushButton* ExitButton() const { return exit_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Confirm();
  void Update();

  ui::LoginPresenter& presenter_;
  ShowMessage show_;
  QLineEdit* operator_;
  QLineEdit* password_;
  QPushButton* confirm_;
  QPushButton* exit_;
  QTimer* wait_;
};

}  // namespace orvanta::radiohub::app
