/*
 * Shows one incoming order for review through OrderDetailPresenter in a modal dialog that stays on
 * top. A two-column property table sits above the order lines, followed by a table choice, an
 * operator box, and approve and refuse buttons. The property table is refilled from the presenter
 * after each table choice. Approve closes the dialog with kApproveResult only when the presenter
 * decides kApproved; Refuse always closes it with kRefuseResult. ResultOf maps the exec code to
 * ui::DialogResult.
 */
#include "order_detail_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt_text.h"

namespace orvanta::shoplink::app {
namespace {

// Cells are enabled and selectable but carry no editable flag.
QTableWidgetItem* DialogCell(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

OrderDetailDialog::OrderDetailDialog(ui::OrderDetailPresenter& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
  setWindowTitle(Q(ui::kDetailCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);

  // The table has a name column and a value column, with both headers hidden.
  properties_ = new QTableWidget(0, 2, this);
  properties_->setObjectName("properties");
  properties_->horizontalHeader()->hide();
  properties_->verticalHeader()->hide();
  properties_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  properties_->horizontalHeader()->setStretchLastSection(true);
  properties_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  properties_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows are filled before their height is measured below.
  ShowProperties();
  // Every property in view without scrolling.
  properties_->setMinimumHeight(properties_->verticalHeader()->length() +
                                2 * properties_->frameWidth());

  lines_ = new QTableWidget(0, 3, this);
  lines_->setObjectName("lines");
  lines_->setHorizontalHeaderLabels({"菜品", "数量", "单价"});
  lines_->verticalHeader()->hide();
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  lines_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lines_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  const auto& rows = presenter_.Lines();
  lines_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ui::ReviewLine& line = rows[static_cast<std::size_t>(r)];
    lines_->setItem(r, 0, DialogCell(line.dish));
    QTableWidgetItem* quantity = DialogCell(line.quantity);
    // A sold-out quantity is drawn in red.
    if (line.soldOut) quantity->setForeground(Qt::red);
    lines_->setItem(r, 1, quantity);
    lines_->setItem(r, 2, DialogCell(line.price));
  }

  tables_ = new QComboBox(this);
  tables_->setObjectName("tableChoice");
  tables_->setMinimumContentsLength(10);
  for (const std::string& name : presenter_.TableNames()) tables_->addItem(Q(name));
  // No table is preselected, so an approval before a choice comes back as kNeedTable.
  tables_->setCurrentIndex(-1);
  // activated fires only on a user's choice, not on setCurrentIndex. The index is a position in
  // TableNames, and the properties are shown again afterwards.
  connect(tables_, &QComboBox::activated, this, [this](int index) {
    presenter_.ChooseTable(index);
    ShowProperties();
  });
  operator_ = new QLineEdit(Q(presenter_.InitialOperator()), this);
  operator_->setObjectName("operatorBox");
  // The operator box starts with the presenter's value and holds at most 20 characters.
  operator_->setMaxLength(20);

  approve_ = new QPushButton(Q(ui::kApproveButton), this);
  approve_->setObjectName("approveButton");
  // Approve's enabled state is read from the presenter once, here.
  approve_->setEnabled(presenter_.ApproveEnabled());
  auto* refuse = new QPushButton(Q(ui::kRefuseButton), this);
  refuse->setObjectName("refuseButton");
  connect(approve_, &QPushButton::clicked, this, &OrderDetailDialog::OnApprove);
  connect(refuse, &QPushButton::clicked, this, &OrderDetailDialog::OnRefuse);

  auto* choices = new QFormLayout;
  choices->addRow(Q(ui::kTableChoice), tables_);
  choices->addRow(Q(ui::kOperatorBox), operator_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(approve_);
  buttons->addWidget(refuse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(properties_);
  layout->addWidget(lines_, 1);
  layout->addLayout(choices);
  layout->addLayout(buttons);

  resize(480, 640);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The dialog is centred on the primary screen's available area; without a screen it stays
    // where it was placed.
    move(screen->availableGeometry().center() - rect().center());
  }
  tables_->setFocus();
}

void OrderDetailDialog::ShowProperties() {
  const auto& properties = presenter_.Properties();
  properties_->setRowCount(static_cast<int>(properties.size()));
  for (int r = 0; r < static_cast<int>(properties.size()); ++r) {
    properties_->setItem(r, 0, DialogCell(properties[static_cast<std::size_t>(r)].name));
    properties_->setItem(r, 1, DialogCell(properties[static_cast<std::size_t>(r)].value));
  }
}

void OrderDetailDialog::OnApprove() {
  // The operator's text is passed as UTF-8.
  switch (presenter_.Approve(operator_->text().toStdString())) {
    case ui::Decision::kApproved:
      done(kApproveResult);
      return;
    // The dialog stays open and focus returns to the table choice.
    case ui::Decision::kNeedTable:
      QMessageBox::warning(this, Q(ui::kDetailCaption), Q(ui::kChooseTable));
      tables_->setFocus();
      return;
    case ui::Decision::kSoldOut:
      QMessageBox::warning(this, Q(ui::kDetailCaption), Q(ui::kSoldOutRefusal));
      return;
    // A refusal leaves the dialog open without a message.
    case ui::Decision::kRefused:
      return;
  }
}

void OrderDetailDialog::OnRefuse() {
  // Refuse always closes the dialog, whatever the presenter does with it.
  presenter_.Refuse(operator_->text().toStdString());
  done(kRefuseResult);
}

ui::DialogResult OrderDetailDialog::ResultOf(int code) {
  if (code == kApproveResult) return ui::DialogResult::kApprove;
  if (code == kRefuseResult) return ui::DialogResult::kRefuse;
  // Any other code, such as a rejected or closed dialog, counts as kClosed.
  return ui::DialogResult::kClosed;
}

}  // namespace orvanta::shoplink::app
