/*
 * Builds the order manager widget: a two-row tool bar, a grid of new orders, and a stored-order
 * view that holds the stored grid, a detail panel, the line grid and a contact memo. The two views
 * sit in the same layout spot, and ShowNewOrderView and ShowStoredView keep just one of them
 * visible. Clicks, stored-grid selection and the single-shot reload timer are forwarded to
 * OrderManagerPresenter. The presenter calls back through the OrderManagerView overrides, and each
 * Set* override rewrites one grid or group of boxes in full. The presenter is built only after
 * every widget these overrides touch exists.
 */
#include "order_manager_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "order_detail_dialog.h"
#include "qt_text.h"

namespace orvanta::shoplink::app {
namespace {

// The one date format for both date boxes, the search's order date and ResetSearch's parse, so all
// three read and write the same text.
constexpr char kDateFormat[] = "yyyy-MM-dd";

// Every grid cell is made here: enabled and selectable but without Qt::ItemIsEditable, so its text
// cannot be changed in place even apart from the grid's NoEditTriggers; the grid owns the item
// once setItem takes it.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// A read-only grid whose column 0 is the hidden key or row number.
QTableWidget* Grid(const char* name, const QStringList& headers, QWidget* parent) {
  // Starts with no rows and one column per header; the Set* methods set the row count later.
  auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(headers);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  return grid;
}

// Columns wide enough for their headers and contents.
void FitColumns(QTableWidget* grid) {
  // Sizes every column to its contents first, then caps any column at 320 pixels: a 500-pixel
  // address column becomes 320, while a 60-pixel one stays as it is.
  grid->resizeColumnsToContents();
  for (int c = 0; c < grid->columnCount(); ++c) {
    if (grid->columnWidth(c) > 320) grid->setColumnWidth(c, 320);
  }
}

QLineEdit* ReadOnlyBox(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  return box;
}

}  // namespace

OrderManagerWindow::OrderManagerWindow(ui::OrderManagerContext context, QWidget* parent)
    : QWidget(parent) {
  // The tool bar: the two views, the search fields, "查询" and "退出".
  auto* unprocessed = new QPushButton(Q(ui::kUnprocessedButton), this);
  unprocessed->setObjectName("unprocessedButton");
  auto* processed = new QPushButton(Q(ui::kProcessedButton), this);
  processed->setObjectName("processedButton");
  phone_ = new QLineEdit(this);
  phone_->setObjectName("phoneBox");
  // Phone numbers are cut at 20 characters, and the text goes to OnSearch as typed.
  phone_->setMaxLength(20);
  phone_->setMinimumWidth(110);
  orderDate_ = new QDateEdit(this);
  orderDate_->setObjectName("orderDate");
  orderDate_->setDisplayFormat(kDateFormat);
  orderDate_->setCalendarPopup(true);
  diningDate_ = new QDateEdit(this);
  diningDate_->setObjectName("diningDate");
  diningDate_->setDisplayFormat(kDateFormat);
  diningDate_->setCalendarPopup(true);
  type_ = new QComboBox(this);
  type_->setObjectName("typeChoice");
  // An empty first entry comes ahead of the two order types.
  type_->addItems({"", Q(service::kTypeDineIn), Q(service::kTypeTakeaway)});
  auto* search = new QPushButton(Q(ui::kSearchButton), this);
  search->setObjectName("searchButton");
  auto* exit = new QPushButton(Q(ui::kExitButton), this);
  exit->setObjectName("exitButton");

  // Two rows, so that every field stays whole in the main window's default width: the views and
  // "退出", then the search.
  auto* views = new QHBoxLayout;
  views->addWidget(unprocessed);
  views->addWidget(processed);
  views->addStretch(1);
  views->addWidget(exit);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("手机号"), this));
  bar->addWidget(phone_);
  bar->addWidget(new QLabel(QStringLiteral("订单日期"), this));
  bar->addWidget(orderDate_);
  bar->addWidget(new QLabel(QStringLiteral("就餐日期"), this));
  bar->addWidget(diningDate_);
  bar->addWidget(new QLabel(QStringLiteral("类型"), this));
  bar->addWidget(type_);
  bar->addWidget(search);
  bar->addStretch(1);

  // Eleven columns: the hidden row number, eight texts, then the accept and cancel buttons in
  // columns 9 and 10; because the last column is a button, stretching the last section is turned
  // off.
  newOrders_ =
      Grid("newOrderGrid",
           {"", "订单编号", "客人", "电话", "类型", "地址", "时间", "台号", "备注", "", ""}, this);
  newOrders_->setColumnHidden(0, true);
  newOrders_->horizontalHeader()->setStretchLastSection(false);

  // Column 0 holds the order's uid and is hidden; the presenter is told only the row index.
  stored_ = Grid(
      "storedOrderGrid",
      {"", "订单号", "订单时间", "客人", "电话", "类型", "就餐时间", "台号", "人数", "总价"}, this);
  stored_->setColumnHidden(0, true);
  // Unlike in the two order grids, column 0 here is the visible line number.
  lines_ = Grid("lineGrid", {"行号", "编码", "品名", "数量", "单价", "单位", "其他要求"}, this);
  contacts_ = new QPlainTextEdit(this);
  contacts_->setObjectName("contactMemo");
  contacts_->setReadOnly(true);
  // Once there are more than 1000 lines, the oldest are dropped from the top.
  contacts_->setMaximumBlockCount(1000);

  auto* top = new QSplitter(Qt::Horizontal, this);
  top->addWidget(stored_);
  top->addWidget(BuildDetailPanel());
  top->setStretchFactor(0, 1);
  // The panel gets no stretch, so widening the window widens only the stored grid.
  top->setStretchFactor(1, 0);
  top->setSizes({660, 240});  // the grid's columns whole, the panel's boxes beside it
  auto* bottom = new QSplitter(Qt::Horizontal, this);
  bottom->addWidget(lines_);
  bottom->addWidget(contacts_);
  // The line grid takes three quarters of any extra width and the contact memo one quarter.
  bottom->setStretchFactor(0, 3);
  bottom->setStretchFactor(1, 1);
  auto* storedSplit = new QSplitter(Qt::Vertical, this);
  storedSplit->addWidget(top);
  storedSplit->addWidget(bottom);
  storedView_ = storedSplit;

  status_ = new QLabel(this);
  status_->setObjectName("statusLine");
  status_->setStyleSheet("color: #b00000");
  // Plain text, so a status that holds '<' or '&' is shown as typed rather than read as markup.
  status_->setTextFormat(Qt::PlainText);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(views);
  layout->addLayout(bar);
  // Both views stretch alike in the same place; the stored view is the one seen first, because
  // newOrders_ is hidden just below.
  layout->addWidget(newOrders_, 1);
  layout->addWidget(storedView_, 1);
  layout->addWidget(status_);
  newOrders_->hide();

  timer_ = new QTimer(this);
  timer_->setObjectName("reloadTimer");
  // Single shot: each StartReloadTimer call gives one timeout, and starting the timer again while
  // it runs restarts the count.
  timer_->setSingleShot(true);

  // Made only after every widget the view methods reach exists, because the presenter is handed
  // this view from the start.
  presenter_ = std::make_unique<ui::OrderManagerPresenter>(*this, std::move(context));

  connect(timer_, &QTimer::timeout, this, [this] { presenter_->OnReloadTimer(); });
  connect(unprocessed, &QPushButton::clicked, this, [this] { presenter_->OnNewOrderView(); });
  connect(processed, &QPushButton::clicked, this, [this] { presenter_->OnStoredView(); });
  connect(search, &QPushButton::clicked, this, [this] {
    // The order date goes out as text in kDateFormat, together with the phone box's text as typed.
    presenter_->OnSearch(orderDate_->date().toString(kDateFormat).toStdString(),
                         phone_->text().toStdString());
  });
  connect(exit, &QPushButton::clicked, this, [this] { emit closeRequested(); });
  // Only the new row is passed on; Qt gives -1 when the grid loses its current cell, and the
  // presenter receives that value as it is.
  connect(stored_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { presenter_->OnStoredSelected(row); });
  connect(stored_, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { presenter_->OnStoredDoubleClicked(row); });
  resize(1000, 640);
}

OrderManagerWindow::~OrderManagerWindow() = default;

QWidget* OrderManagerWindow::BuildDetailPanel() {
  auto* panel = new QGroupBox(this);
  panel->setObjectName("detailPanel");
  panel->setMaximumWidth(260);
  detailOrderDate_ = ReadOnlyBox("detailOrderDate", panel);
  detailDiningDate_ = ReadOnlyBox("detailDiningDate", panel);
  detailCustomer_ = ReadOnlyBox("detailCustomer", panel);
  detailTable_ = ReadOnlyBox("detailTable", panel);
  detailGuests_ = ReadOnlyBox("detailGuests", panel);
  detailMemo_ = new QPlainTextEdit(panel);
  detailMemo_->setObjectName("detailMemo");
  detailMemo_->setReadOnly(true);
  auto* print = new QPushButton(Q(ui::kPrintButton), panel);
  print->setObjectName("printButton");
  // presenter_ is still empty when this connection is made; it is dereferenced only on a click,
  // after the constructor has set it.
  connect(print, &QPushButton::clicked, this, [this] { presenter_->OnPrint(); });

  auto* form = new QFormLayout(panel);
  form->addRow(QStringLiteral("订单日期"), detailOrderDate_);
  form->addRow(QStringLiteral("就餐日期"), detailDiningDate_);
  form->addRow(QStringLiteral("客人"), detailCustomer_);
  form->addRow(QStringLiteral("台号"), detailTable_);
  form->addRow(QStringLiteral("人数"), detailGuests_);
  // Boxes the store has nothing for: they stay empty.
  form->addRow(QStringLiteral("类型"), ReadOnlyBox("detailType", panel));
  form->addRow(QStringLiteral("来源"), ReadOnlyBox("detailSource", panel));
  form->addRow(QStringLiteral("支付方式"), ReadOnlyBox("detailPayment", panel));
  form->addRow(QStringLiteral("送餐地址"), ReadOnlyBox("detailAddress", panel));
  form->addRow(QStringLiteral("备注"), detailMemo_);
  form->addRow(print);
  return panel;
}

void OrderManagerWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void OrderManagerWindow::ShowNewOrderView() {
  // Hiding one view before showing the other keeps just one of them visible in the shared place.
  storedView_->hide();
  newOrders_->show();
}

void OrderManagerWindow::ShowStoredView() {
  newOrders_->hide();
  storedView_->show();
}

void OrderManagerWindow::ResetSearch(const std::string& today) {
  // today is parsed with kDateFormat, both date boxes are set to it, and the phone box is cleared.
  const QDate date = QDate::fromString(Q(today), kDateFormat);
  orderDate_->setDate(date);
  diningDate_->setDate(date);
  phone_->clear();
}

void OrderManagerWindow::SetNewOrders(const std::vector<service::NewOrderRow>& rows) {
  // The row count is set first, so every row index below exists; each fill rewrites every row, and
  // setCellWidget replaces any button left from an earlier fill.
  newOrders_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const service::NewOrderRow& row = rows[static_cast<std::size_t>(r)];
    // Column 0 gets the 1-based row number, so the first row shows 1.
    newOrders_->setItem(r, 0, Cell(std::to_string(r + 1)));
    int c = 1;
    // Eight texts go into columns 1 to 8 in this order.
    for (const std::string* text : {&row.id, &row.customer, &row.phone, &row.type, &row.address,
                                    &row.time, &row.guests, &row.memo}) {
      newOrders_->setItem(r, c++, Cell(*text));
    }
    auto* accept = new QPushButton(Q(ui::kAcceptButton), newOrders_);
    accept->setObjectName("acceptButton");
    // The lambda keeps the row index r, so the third row's button calls OnAccept(2).
    connect(accept, &QPushButton::clicked, this, [this, r] { presenter_->OnAccept(r); });
    newOrders_->setCellWidget(r, 9, accept);
    // "取消" has no action of its own: refusing goes through the detail dialog.
    auto* cancel = new QPushButton(Q(ui::kCancelButton), newOrders_);
    cancel->setObjectName("cancelButton");
    cancel->setEnabled(false);
    newOrders_->setCellWidget(r, 10, cancel);
  }
  FitColumns(newOrders_);
}

void OrderManagerWindow::SetStoredOrders(const std::vector<service::StoredOrderRow>& rows) {
  // Signals stay blocked for the whole fill, so changing rows does not fire currentCellChanged and
  // with it OnStoredSelected; the blocker lifts when the function returns.
  const QSignalBlocker quiet(stored_);
  stored_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const service::StoredOrderRow& row = rows[static_cast<std::size_t>(r)];
    // The hidden key column gets the uid as decimal text.
    stored_->setItem(r, 0, Cell(std::to_string(row.uid)));
    int c = 1;
    for (const std::string* text :
         {&row.orderId, &row.orderTime, &row.customer, &row.phone, &row.type, &row.orderTime,
          &row.table, &row.guests, &row.total}) {
      stored_->setItem(r, c++, Cell(*text));
    }
  }
  FitColumns(stored_);
}

void OrderManagerWindow::SetLines(const std::vector<service::OrderLineRow>& rows) {
  // Rows are rewritten in full, with the line number in column 0 and six texts after it.
  lines_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const service::OrderLineRow& row = rows[static_cast<std::size_t>(r)];
    lines_->setItem(r, 0, Cell(std::to_string(row.number)));
    int c = 1;
    for (const std::string* text :
         {&row.code, &row.name, &row.quantity, &row.price, &row.unit, &row.requirement}) {
      lines_->setItem(r, c++, Cell(*text));
    }
  }
  FitColumns(lines_);
}

void OrderManagerWindow::SetContacts(const std::vector<std::string>& lines) {
  // Cleared first so each call shows only the given lines, one paragraph per line.
  contacts_->clear();
  for (const std::string& line : lines) contacts_->appendPlainText(Q(line));
}

void OrderManagerWindow::SetDetail(const ui::StoredOrderDetail& detail) {
  detailOrderDate_->setText(Q(detail.orderDate));
  detailDiningDate_->setText(Q(detail.diningDate));
  detailCustomer_->setText(Q(detail.customer));
  detailTable_->setText(Q(detail.table));
  detailGuests_->setText(Q(detail.guests));
  detailMemo_->setPlainText(Q(detail.memo));
}

void OrderManagerWindow::SetStatus(const std::string& text) { status_->setText(Q(text)); }

void OrderManagerWindow::ShowError(const std::string& text) {
  // The box is titled with the caption that SetCaption set.
  QMessageBox::critical(this, windowTitle(), Q(text));
}

ui::DialogResult OrderManagerWindow::ShowOrderDetail(ui::OrderDetailPresenter& dialog) {
  // Modal: exec runs its own event loop until the dialog closes, and its code goes through
  // ResultOf; the dialog lives on the stack and is gone once this returns.
  OrderDetailDialog view(dialog, this);
  return OrderDetailDialog::ResultOf(view.exec());
}

void OrderManagerWindow::StartReloadTimer(std::chrono::milliseconds interval) {
  timer_->start(static_cast<int>(interval.count()));
}

void OrderManagerWindow::StopReloadTimer() { timer_->stop(); }

}  // namespace orvanta::shoplink::app
