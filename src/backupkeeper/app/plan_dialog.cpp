/*
 * Builds the two-tab plan dialog and forwards every user action to PlanDialogPresenter, which
 * answers through the PlanDialogView methods below. The first tab holds the database list and plan
 * name; the second holds the folder, the old-file deletion and the daily time. The presenter is
 * attached after construction: the button and list lambdas reach it through presenter_, and the
 * event filter checks for it before use. Changes the presenter makes to the list itself are pushed
 * with signals blocked, so only the user's ticks come back as Ticked. OK hands the presenter a
 * PlanInput snapshot, and the dialog closes with accept only when the presenter calls CloseDialog.
 */
#include "plan_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "message_boxes.h"
#include "qt_text.h"

namespace orvanta::backupkeeper::app {

PlanDialog::PlanDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(ui::kPlanDialogCaption));
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_);

  auto* listPage = new QWidget(pages_);
  auto* listLayout = new QVBoxLayout(listPage);
  databases_ = new QListWidget(listPage);
  listLayout->addWidget(databases_);
  auto* listButtons = new QHBoxLayout;
  auto* refresh = new QPushButton(Q("刷新"), listPage);
  auto* tickAll = new QPushButton(Q("全选"), listPage);
  auto* untickAll = new QPushButton(Q("反选"), listPage);
  listButtons->addWidget(refresh);
  listButtons->addWidget(tickAll);
  listButtons->addWidget(untickAll);
  listButtons->addStretch();
  listLayout->addLayout(listButtons);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(Q("备份计划名："), listPage));
  planName_ = new QLineEdit(listPage);
  nameRow->addWidget(planName_);
  listLayout->addLayout(nameRow);
  pages_->addTab(listPage, Q("数据库列表"));

  auto* setPage = new QWidget(pages_);
  auto* grid = new QGridLayout(setPage);
  grid->addWidget(new QLabel(Q("备份路径："), setPage), 0, 0);
  folder_ = new QLineEdit(setPage);
  folder_->setMinimumWidth(260);
  grid->addWidget(folder_, 0, 1, 1, 5);
  auto* choose = new QPushButton(Q("……"), setPage);
  grid->addWidget(choose, 0, 6);
  auto* warning = new QLabel(Q("注意：请不要选择根目录进行备份，可能会导致备份失效。"), setPage);
  warning->setStyleSheet("color: red");
  grid->addWidget(warning, 1, 0, 1, 7);
  // Shown for the layout only; it is disabled and never read into the plan input.
  auto* subfolders = new QCheckBox(Q("为每个数据库创建一个子目录"), setPage);
  subfolders->setEnabled(false);
  grid->addWidget(subfolders, 2, 0, 1, 7);
  deleteOlder_ = new QCheckBox(Q("删除"), setPage);
  grid->addWidget(deleteOlder_, 3, 0);
  days_ = new QLineEdit(Q("30"), setPage);
  // Accepts up to five digits, or none, so the field can be empty while it is being edited;
  // whether the number is usable is left to the presenter's checks.
  days_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), days_));
  days_->setMaximumWidth(60);
  grid->addWidget(days_, 3, 1);
  grid->addWidget(new QLabel(Q("天以前的数据库备份文件"), setPage), 3, 2, 1, 5);
  grid->addWidget(new QLabel(Q("备份文件扩展名"), setPage), 4, 0);
  // Fixed and disabled; Input does not read it.
  auto* extension = new QLineEdit(Q("bat"), setPage);
  extension->setEnabled(false);
  extension->setMaximumWidth(60);
  grid->addWidget(extension, 4, 1);
  grid->addWidget(new QLabel(Q("备份于每天"), setPage), 5, 0);
  const char* units[] = {"时", "分", "秒"};
  auto* timeRow = new QHBoxLayout;
  // Index i is both the position in time_ and the TimeField value, so time_[0] holds hours,
  // time_[1] minutes and time_[2] seconds, as Input and TimeEdit expect.
  for (int i = 0; i < 3; ++i) {
    time_[i] = new QLineEdit(setPage);
    time_[i]->setMaxLength(2);
    time_[i]->setMaximumWidth(40);
    time_[i]->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), time_[i]));
    // Routes key presses and focus loss of each time field through eventFilter, so the presenter
    // can refuse characters and check a field once it is left.
    time_[i]->installEventFilter(this);
    timeRow->addWidget(time_[i]);
    timeRow->addWidget(new QLabel(Q(units[i]), setPage));
  }
  timeRow->addStretch();
  grid->addLayout(timeRow, 5, 1, 1, 6);
  grid->setRowStretch(6, 1);
  pages_->addTab(setPage, Q("备份计划设置"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(Q("确定"), this);
  auto* close = new QPushButton(Q("关闭"), this);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(460, 360);

  // These lambdas use presenter_ without a null check, so Attach has to be called before the
  // dialog is shown.
  connect(refresh, &QPushButton::clicked, this, [this] { presenter_->RefreshDatabases(); });
  connect(tickAll, &QPushButton::clicked, this, [this] { presenter_->TickAll(); });
  connect(untickAll, &QPushButton::clicked, this, [this] { presenter_->UntickAll(); });
  // Fires only for user edits, because ShowDatabases and SetTicked block the list's signals; the
  // row number is the index into the names the presenter supplied.
  connect(databases_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    presenter_->Ticked(static_cast<std::size_t>(databases_->row(item)),
                       item->checkState() == Qt::Checked);
  });
  connect(choose, &QPushButton::clicked, this, [this] { presenter_->ChooseFolder(); });
  connect(deleteOlder_, &QCheckBox::toggled, this,
          [this](bool on) { presenter_->DeleteOlderToggled(on); });
  // OK does not close the dialog by itself; the presenter decides, and calls CloseDialog only once
  // the input is accepted.
  connect(ok, &QPushButton::clicked, this, [this] { presenter_->Confirm(Input()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void PlanDialog::Attach(ui::PlanDialogPresenter* presenter) { presenter_ = presenter; }

// Each event is matched against all three time fields; an event on any other object, or any event
// before a presenter is attached, passes straight to the base class.
bool PlanDialog::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 3; ++i) {
    if (watched != time_[i] || presenter_ == nullptr) continue;
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      // Keys with no text, such as arrows or Backspace, always pass; a typed character is
      // swallowed, by returning true, when TimeKey refuses it.
      if (!text.isEmpty() && !presenter_->TimeKey(text.at(0).unicode())) return true;
    } else if (event->type() == QEvent::FocusOut) {
      // Reports the field's text as it stands when focus leaves, which lets the presenter clear it
      // through ClearTimeField.
      presenter_->TimeFieldLeft(static_cast<plans::TimeField>(i), U(time_[i]->text()));
    }
  }
  return QDialog::eventFilter(watched, event);
}

plans::PlanInput PlanDialog::Input() const {
  plans::PlanInput input;
  // Name and folder are trimmed; the time and day fields are passed as typed, so an empty field
  // reaches the checks as an empty string.
  input.name = U(planName_->text().trimmed());
  input.folder = U(folder_->text().trimmed());
  input.hours = U(time_[0]->text());
  input.minutes = U(time_[1]->text());
  input.seconds = U(time_[2]->text());
  input.deleteOlder = deleteOlder_->isChecked();
  input.days = U(days_->text());
  return input;
}

void PlanDialog::Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) {
  ShowBox(this, text, caption, icon);
}

bool PlanDialog::Confirm(const std::string& text, const std::string& caption) {
  return AskOkCancel(this, text, caption);
}

void PlanDialog::ShowDatabases(const std::vector<std::string>& names) {
  // Blocks itemChanged while the list is rebuilt, otherwise each setCheckState below would report
  // a tick back to the presenter.
  const QSignalBlocker blocker(databases_);
  databases_->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(Q(name), databases_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void PlanDialog::SetTicked(std::size_t index, bool ticked) {
  const QSignalBlocker blocker(databases_);
  // An index outside the list finds no item and is ignored.
  if (auto* item = databases_->item(static_cast<int>(index))) {
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void PlanDialog::SetPlanName(const std::string& name) { planName_->setText(Q(name)); }
void PlanDialog::SetFolder(const std::string& folder) { folder_->setText(Q(folder)); }

void PlanDialog::SetTime(const std::string& hours, const std::string& minutes,
                         const std::string& seconds) {
  time_[0]->setText(Q(hours));
  time_[1]->setText(Q(minutes));
  time_[2]->setText(Q(seconds));
}

void PlanDialog::ClearTimeField(plans::TimeField field) { TimeEdit(field)->clear(); }
void PlanDialog::SetDaysEnabled(bool enabled) { days_->setEnabled(enabled); }

std::optional<std::string> PlanDialog::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, Q("路径选择"));
  // A cancelled chooser returns an empty string, which is reported as no choice.
  if (folder.isEmpty()) return std::nullopt;
  return U(folder);
}

// Accept, unlike the Close button's reject, marks the dialog as completed when exec returns.
void PlanDialog::CloseDialog() { accept(); }

}  // namespace orvanta::backupkeeper::app
