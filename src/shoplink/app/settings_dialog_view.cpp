/*
 * Builds the settings dialog's fields, fills them from the presenter's Open() form and reads them
 * back through Form(). Save passes the form to the presenter and closes only if that does not
 * throw. Every other way of closing goes through reject, which tells the presenter to cancel
 * before the dialog closes.
 */
#include "settings_dialog_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"

namespace orvanta::shoplink::app {
namespace {

// Longer than any store id, key or printer name; a pasted page of text is cut here.
constexpr int kMaxFieldLength = 256;

}  // namespace

SettingsDialogView::SettingsDialogView(settings::SettingsDialogPresenter& presenter,
                                       QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
  setWindowTitle(Q(settings::kDialogCaption));
  auto* layout = new QVBoxLayout(this);

  auto* wx = new QGroupBox(QStringLiteral("微信设置"), this);
  auto* wxForm = new QFormLayout(wx);
  appKey_ = new QLineEdit(wx);
  appKey_->setObjectName("edtiwxAppKey");
  storeId_ = new QLineEdit(wx);
  storeId_->setObjectName("edtiwxShopid");
  // kMaxFieldLength caps both typed and pasted text in these two boxes.
  for (QLineEdit* edit : {appKey_, storeId_}) edit->setMaxLength(kMaxFieldLength);
  wxForm->addRow(QStringLiteral("ApiKey"), appKey_);
  wxForm->addRow(QStringLiteral("门店编号"), storeId_);
  layout->addWidget(wx);

  orderKT_ = new QCheckBox(QStringLiteral("下单前发送开台（KT）指令"), this);
  orderKT_->setObjectName("cbOrderKT");
  layout->addWidget(orderKT_);

  auto* print = new QGroupBox(QStringLiteral("订单打印"), this);
  auto* printLayout = new QVBoxLayout(print);
  auto* hint =
      new QLabel(QStringLiteral("如果后台不支持，可以在这边直接指定打印机输出账单"), print);
  hint->setWordWrap(true);
  printLayout->addWidget(hint);
  printer_ = new QComboBox(print);
  printer_->setObjectName("cbDefaultPrinter");
  // Editable, so a printer that is not in the list can be typed in.
  printer_->setEditable(true);
  printLayout->addWidget(printer_);
  localPrint_ = new QCheckBox(QStringLiteral("自动打印："), print);
  localPrint_->setObjectName("cbLocalPrint");
  printLayout->addWidget(localPrint_);
  layout->addWidget(print);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("保存"), this);
  save->setObjectName("btnSave");
  save->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("btnCancel");
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &SettingsDialogView::Save);
  connect(cancel, &QPushButton::clicked, this, &SettingsDialogView::reject);

  // The form is read once, after all fields exist.
  const settings::SettingsForm form = presenter_.Open();
  appKey_->setText(Q(form.appKey));
  storeId_->setText(Q(form.storeId));
  orderKT_->setChecked(form.orderKT);
  localPrint_->setChecked(form.localPrint);
  for (const std::string& name : form.printers) printer_->addItem(Q(name));
  printer_->lineEdit()->setMaxLength(kMaxFieldLength);
  // Set after the items are added, so the saved name shows even when it is not among
  // form.printers.
  printer_->setEditText(Q(form.defaultPrinter));
}

settings::SettingsForm SettingsDialogView::Form() const {
  // The printers list is left empty; only the five edited values are filled in.
  settings::SettingsForm form;
  form.appKey = Utf8(appKey_->text());
  form.storeId = Utf8(storeId_->text());
  form.orderKT = orderKT_->isChecked();
  // For the editable printer box, currentText is whatever the line edit holds, typed or picked.
  form.defaultPrinter = Utf8(printer_->currentText());
  form.localPrint = localPrint_->isChecked();
  return form;
}

void SettingsDialogView::Save() {
  try {
    presenter_.Save(Form());
  } catch (const std::exception& e) {
    // The settings stay as they were; the dialog stays open so nothing typed is lost.
    QMessageBox::warning(this, windowTitle(), QStringLiteral("设置未能保存：") + Q(e.what()));
    return;
  }
  accept();
}

// Reached from 取消, Escape and the window's close box, and the presenter is told Cancel first; a
// successful Save closes through accept, so Cancel is not called then.
void SettingsDialogView::reject() {
  presenter_.Cancel();
  QDialog::reject();
}

}  // namespace orvanta::shoplink::app
