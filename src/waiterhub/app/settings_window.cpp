/*
 * Builds the settings dialog from plain Qt widgets, fills them from SettingsPresenter, and passes
 * the edited values back to it on OK. The constructor lays out the widgets and connects the
 * signals, then calls Fill. Fill copies in the presenter's form and device list with filling_ set,
 * so the cellChanged and toggled handlers ignore these programmatic changes. OnCellChanged marks
 * edited device rows in a hidden column and keeps one empty row at the bottom. The autostart box
 * takes effect the moment it is toggled. Everything else waits for accept, which sends Form and
 * Rows to Save, shows each message and then closes.
 */
#include "settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "pad_tools_views.h"

namespace orvanta::waiterhub::app {
namespace {

// Columns of the device grid: number, "机器号", "名称", the hidden change mark.
enum Column { kNumber, kUid, kName, kChanged };

// An edit between two captions: "闲置 [60] 秒返回主界面".
QWidget* Between(const QString& before, QLineEdit* edit, const QString& after, QWidget* parent) {
  // Returns a zero-margin row with the edit between its two captions. The edit is placed inside
  // that row and capped at 60 pixels wide, and the trailing stretch keeps the three pieces packed
  // to the left.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(before, box));
  edit->setMaximumWidth(60);
  row->addWidget(edit);
  row->addWidget(new QLabel(after, box));
  row->addStretch();
  return box;
}

}  // namespace

// dialogs_ holds Qt dialogs parented to this window. Dialogs() returns it by reference, so a
// caller can replace its functions after construction.
SettingsWindow::SettingsWindow(ui::SettingsPresenter& presenter, std::function<void()> openPadTools,
                               QWidget* parent)
    : QDialog(parent),
      presenter_(presenter),
      openPadTools_(std::move(openPadTools)),
      dialogs_(WindowDialogs::Standard(this)) {
  setWindowTitle(QStringLiteral("系统设置"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // The left column takes three parts of the width and the right column two.
  layout->addLayout(left, 3);
  layout->addLayout(right, 2);

  auto* basic = new QGroupBox(QStringLiteral("基本设置"), this);
  auto* form = new QFormLayout(basic);
  idle_ = new QLineEdit(basic);
  idle_->setObjectName("IdleToBack");
  billTime_ = new QLineEdit(basic);
  billTime_->setObjectName("BillTimeOut");
  form->addRow(Between(QStringLiteral("闲置"), idle_, QStringLiteral("秒返回主界面"), basic));
  form->addRow(Between(QStringLiteral("上菜时间倒计时"), billTime_, QStringLiteral("分钟"), basic));
  printer_ = new QComboBox(basic);
  printer_->setObjectName("DefaultPrinter");
  form->addRow(QStringLiteral("打印机："), printer_);
  selfOrder_ = new QComboBox(basic);
  selfOrder_->addItems(
      {QStringLiteral("1.先刷卡"), QStringLiteral("2.后结算"), QStringLiteral("3.收银台结算")});
  form->addRow(QStringLiteral("自助模式"), selfOrder_);
  cateLevel_ = new QComboBox(basic);
  cateLevel_->addItems({QStringLiteral("一层分类（按明细类）"),
                        QStringLiteral("一层分类（按一级类）"), QStringLiteral("多级分类")});
  form->addRow(QStringLiteral("设置菜品类别："), cateLevel_);
  left->addWidget(basic);

  auto* ali = new QGroupBox(QStringLiteral("支付宝账号设置"), this);
  auto* aliForm = new QFormLayout(ali);
  aliId_ = new QLineEdit(ali);
  aliKey_ = new QLineEdit(ali);
  aliKey_->setEchoMode(QLineEdit::Password);
  aliKey_->setObjectName("AliShopKey");
  aliForm->addRow(QStringLiteral("商户号："), aliId_);
  aliForm->addRow(QStringLiteral("密钥："), aliKey_);
  left->addWidget(ali);

  auto* wx = new QGroupBox(QStringLiteral("微信支付账号设置"), this);
  auto* wxForm = new QFormLayout(wx);
  wxId_ = new QLineEdit(wx);
  wxKey_ = new QLineEdit(wx);
  wxKey_->setEchoMode(QLineEdit::Password);
  wxKey_->setObjectName("WXShopKey");
  wxApp_ = new QLineEdit(wx);
  wxForm->addRow(QStringLiteral("商户号："), wxId_);
  wxForm->addRow(QStringLiteral("密钥："), wxKey_);
  wxForm->addRow(QStringLiteral("APPID："), wxApp_);
  left->addWidget(wx);

  auto* options = new QGroupBox(QStringLiteral("选项"), this);
  auto* grid = new QGridLayout(options);
  // Creates one check box in the options grid at the given cell and sets its object name to the
  // key (for example "DEBUG"). The new pointer is stored through the reference into the matching
  // member.
  auto check = [&](QCheckBox*& box, const char* caption, const char* key, int row, int column) {
    box = new QCheckBox(QString::fromUtf8(caption), options);
    box->setObjectName(key);
    grid->addWidget(box, row, column);
  };
  check(debug_, "输出调试日志", "DEBUG", 0, 0);
  check(delSend_, "退单直接发送", "DelSend", 0, 1);
  check(sendClose_, "发送后退出", "SendClose", 1, 0);
  check(longSocket_, "保持TCP连接", "LongSocket", 1, 1);
  longSocket_->setEnabled(false);  // shown only: every save removes the key
  check(onlyOneUser_, "禁止一个用户重复登录多个PDA", "OnlyOneUser", 2, 0);
  check(newZengs_, "赠送新协议", "NewZengs", 3, 0);
  check(newAddDish_, "下单(DC)新协议", "NewAddDish", 3, 1);
  check(manual_, "直接打印：", "MANUAL", 4, 0);
  check(keyDcp_, "客户清单由厨房打印", "KEYDCP", 4, 1);
  // Both radio buttons have the options box as their parent, so Qt's auto-exclusivity makes them a
  // single choice. Fill checks exactly one of them, and Form reads only hd_.
  hd_ = new QRadioButton(QStringLiteral("HD版(包含之前)"), options);
  pro_ = new QRadioButton(QStringLiteral("PRO版(繁体版等)"), options);
  grid->addWidget(hd_, 5, 0);
  grid->addWidget(pro_, 5, 1);
  check(autostart_, "开机启动", "autostart", 6, 0);
  left->addWidget(options);
  left->addStretch();

  auto* deviceBox = new QGroupBox(QStringLiteral("设备列表"), this);
  auto* deviceLayout = new QVBoxLayout(deviceBox);
  // There is one column per Column value. The kChanged column is hidden and holds "1" for each row
  // the user has edited.
  devices_ = new QTableWidget(0, 4, deviceBox);
  devices_->setObjectName("devices");
  devices_->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("机器号"), QStringLiteral("名称"), QString()});
  devices_->setColumnHidden(kChanged, true);
  devices_->verticalHeader()->hide();
  devices_->horizontalHeader()->setSectionResizeMode(kNumber, QHeaderView::ResizeToContents);
  devices_->horizontalHeader()->setSectionResizeMode(kUid, QHeaderView::Stretch);
  devices_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  deviceLayout->addWidget(devices_);
  right->addWidget(deviceBox);

  auto* pictures = new QPushButton(QStringLiteral("图片导入"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pictures);
  bottom->addStretch();
  bottom->addWidget(buttons);
  right->addLayout(bottom);

  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsWindow::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SettingsWindow::reject);
  // The picture import button does nothing when no callback was given.
  connect(pictures, &QPushButton::clicked, this, [this] {
    if (openPadTools_) openPadTools_();
  });
  connect(devices_, &QTableWidget::cellChanged, this, &SettingsWindow::OnCellChanged);
  // Autostart is applied on toggle, not on OK. When the presenter returns a message, it is shown
  // and the box is flipped back. filling_ is set during the flip so this handler does not run
  // again for the revert.
  connect(autostart_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    if (auto message = presenter_.SetAutostart(on)) {
      dialogs_.tell(ToQ(*message));
      filling_ = true;
      autostart_->setChecked(!on);
      filling_ = false;
    }
  });
  // Fill runs after every connect, so the signals it causes do fire. They are ignored only because
  // filling_ is true while Fill runs.
  Fill();
  resize(900, 600);
}

void SettingsWindow::Fill() {
  filling_ = true;
  // loaded_ keeps the whole presenter form, including fields that have no editable widget here.
  loaded_ = presenter_.Form();
  idle_->setText(ToQ(loaded_.idleToBack));
  billTime_->setText(ToQ(loaded_.billTimeOut));
  // Printers are appended, which is correct because Fill runs once, from the constructor. findText
  // gives -1 when the saved printer is not among them, and that leaves the combo box with no
  // selection.
  for (const auto& name : loaded_.printers) printer_->addItem(ToQ(name));
  printer_->setCurrentIndex(printer_->findText(ToQ(loaded_.printer)));
  aliId_->setText(ToQ(loaded_.aliShopId));
  aliKey_->setText(ToQ(loaded_.aliShopKey));
  wxId_->setText(ToQ(loaded_.wxShopId));
  wxKey_->setText(ToQ(loaded_.wxShopKey));
  wxApp_->setText(ToQ(loaded_.wxAppId));
  selfOrder_->setCurrentIndex(loaded_.selfOrderDish);
  cateLevel_->setCurrentIndex(loaded_.cateLevel);
  debug_->setChecked(loaded_.debug);
  delSend_->setChecked(loaded_.delSend);
  sendClose_->setChecked(loaded_.sendClose);
  longSocket_->setChecked(loaded_.longSocket);
  onlyOneUser_->setChecked(loaded_.onlyOneUser);
  newZengs_->setChecked(loaded_.newZengs);
  newAddDish_->setChecked(loaded_.newAddDish);
  manual_->setChecked(loaded_.manual);
  keyDcp_->setChecked(loaded_.keyDcp);
  (loaded_.oldVersion ? hd_ : pro_)->setChecked(true);
  autostart_->setChecked(loaded_.autostart);
  const auto rows = presenter_.Devices();
  // The grid gets one row more than the presenter's devices, and the extra row is filled from an
  // empty DeviceRow. For example, 3 devices give 4 rows: rows 0 to 2 hold data and row 3 is blank,
  // ready for a new device.
  devices_->setRowCount(static_cast<int>(rows.size()) + 1);
  for (int r = 0; r < devices_->rowCount(); ++r) {
    const bool data = r < static_cast<int>(rows.size());
    const ui::DeviceRow row = data ? rows[static_cast<std::size_t>(r)] : ui::DeviceRow{};
    auto* number = new QTableWidgetItem(ToQ(row.number));
    // Only the number column is made read-only; the machine number and name can be edited.
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    devices_->setItem(r, kNumber, number);
    devices_->setItem(r, kUid, new QTableWidgetItem(ToQ(row.uid)));
    devices_->setItem(r, kName, new QTableWidgetItem(ToQ(row.name)));
    // Every row starts with an empty change mark, so Rows reports it as unchanged until
    // OnCellChanged sets the mark.
    devices_->setItem(r, kChanged, new QTableWidgetItem(QString()));
  }
  filling_ = false;
}

void SettingsWindow::OnCellChanged(int row, int column) {
  // Returns at once for changes made by Fill, by this method itself, or to the mark column.
  if (filling_ || column == kChanged) return;
  // setText and setItem below emit cellChanged again. filling_ makes those nested calls return
  // immediately.
  filling_ = true;
  devices_->item(row, kChanged)->setText(QStringLiteral("1"));
  // An edit in the last, blank row turns it into a new device and appends a fresh blank row. This
  // keeps exactly one empty row at the bottom.
  if (row == devices_->rowCount() - 1) {
    const int added = devices_->rowCount();
    devices_->insertRow(added);
    // The new row's number cell stays empty and read-only, like the blank row that Fill creates.
    auto* number = new QTableWidgetItem(QString());
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    devices_->setItem(added, kNumber, number);
    for (int c : {kUid, kName, kChanged}) devices_->setItem(added, c, new QTableWidgetItem());
  }
  filling_ = false;
}

ui::SettingsForm SettingsWindow::Form() const {
  // Starting from loaded_ carries fields this method never reads, such as longSocket and
  // autostart, through unchanged.
  ui::SettingsForm form = loaded_;
  form.idleToBack = FromQ(idle_->text());
  form.billTimeOut = FromQ(billTime_->text());
  form.printer = FromQ(printer_->currentText());
  form.aliShopId = FromQ(aliId_->text());
  form.aliShopKey = FromQ(aliKey_->text());
  form.wxShopId = FromQ(wxId_->text());
  form.wxShopKey = FromQ(wxKey_->text());
  form.wxAppId = FromQ(wxApp_->text());
  // currentIndex is -1 when nothing is selected. selfOrderDish is clamped to 0 in that case, while
  // cateLevel passes -1 through.
  form.selfOrderDish = std::max(0, selfOrder_->currentIndex());
  form.cateLevel = cateLevel_->currentIndex();
  form.debug = debug_->isChecked();
  form.delSend = delSend_->isChecked();
  form.sendClose = sendClose_->isChecked();
  form.onlyOneUser = onlyOneUser_->isChecked();
  form.newZengs = newZengs_->isChecked();
  form.newAddDish = newAddDish_->isChecked();
  form.manual = manual_->isChecked();
  form.keyDcp = keyDcp_->isChecked();
  // oldVersion is true exactly when the HD button is checked.
  form.oldVersion = hd_->isChecked();
  return form;
}

std::vector<ui::DeviceRow> SettingsWindow::Rows() const {
  std::vector<ui::DeviceRow> rows;
  for (int r = 0; r < devices_->rowCount(); ++r) {
    auto text = [&](int c) {
      // A cell with no item reads as an empty string.
      return devices_->item(r, c) ? FromQ(devices_->item(r, c)->text()) : "";
    };
    // A row counts as changed when its hidden mark is non-empty. Every row is returned, including
    // the trailing blank one.
    rows.push_back(ui::DeviceRow{text(kNumber), text(kUid), text(kName), !text(kChanged).empty()});
  }
  return rows;
}

void SettingsWindow::accept() {
  // Each message from Save is shown in turn, and the dialog then closes with Accepted whatever the
  // messages said.
  for (const std::string& message : presenter_.Save(Form(), Rows())) dialogs_.tell(ToQ(message));
  QDialog::accept();
}

}  // namespace orvanta::waiterhub::app
