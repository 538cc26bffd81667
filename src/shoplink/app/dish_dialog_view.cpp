/*
 * Builds the dish dialog's widgets, fills them from the presenter and hands the edited fields and
 * grid rows back to it on save. Fields and grids are read straight from the widgets at save time;
 * the view keeps no copy of its own. The presenter is attached last and reports back through
 * Inform and FocusCode. The dialog closes with accept only when the presenter's Save succeeds.
 */
#include "dish_dialog_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt_text.h"

namespace orvanta::shoplink::app {
namespace {

// Far longer than any field the store keeps; a pasted page is cut here.
constexpr int kMaxDishFieldLength = 200;

// Makes a grid with one column per header and no rows, whose last column stretches and whose rows
// are 24 pixels high.
QTableWidget* Grid(const QStringList& headers, QWidget* parent) {
  auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  grid->setHorizontalHeaderLabels(headers);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->setDefaultSectionSize(24);
  // A row typed into the last, empty row gets a new empty row after it.
  QObject::connect(grid, &QTableWidget::cellChanged, grid, [grid](int row, int) {
    if (row == grid->rowCount() - 1) grid->insertRow(grid->rowCount());
  });
  return grid;
}

// A cell that was never given an item reads as an empty string, so partly typed rows still give
// one string per column.
QString Cell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// Each call puts new items into the row; the grid takes ownership of them.
void SetRow(QTableWidget* grid, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

}  // namespace

DishDialogView::DishDialogView(ui::DishDialogPresenter& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
  setWindowTitle(Q(presenter_.Caption()));
  auto* layout = new QVBoxLayout(this);

  auto* fields = new QGridLayout;
  // Every line edit is made the same way: named for lookup and capped at 200 characters.
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(kMaxDishFieldLength);
    return e;
  };
  code_ = edit("edtID");
  name_ = edit("edtName");
  unit_ = edit("edtUnit");
  quickCode_ = edit("edtQCode");
  price_ = edit("edtPrice");
  englishName_ = edit("edtEName");
  // The fields sit in a four-column grid of label and edit pairs, two pairs per row; the
  // description spans the three columns right of its label.
  fields->addWidget(new QLabel(QStringLiteral("编号"), this), 0, 0);
  fields->addWidget(code_, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("菜品名称"), this), 0, 2);
  fields->addWidget(name_, 0, 3);
  fields->addWidget(new QLabel(QStringLiteral("单位"), this), 1, 0);
  fields->addWidget(unit_, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("速查码"), this), 1, 2);
  fields->addWidget(quickCode_, 1, 3);
  fields->addWidget(new QLabel(QStringLiteral("单价"), this), 2, 0);
  fields->addWidget(price_, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("英文名称"), this), 2, 2);
  fields->addWidget(englishName_, 2, 3);
  fields->addWidget(new QLabel(QStringLiteral("简介"), this), 3, 0, Qt::AlignTop);
  description_ = new QPlainTextEdit(this);
  description_->setObjectName("mmDesc");
  description_->setFixedHeight(64);
  fields->addWidget(description_, 3, 1, 1, 3);
  layout->addLayout(fields);

  auto* flags = new QHBoxLayout;
  auto check = [this, flags](const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(name);
    flags->addWidget(box);
    return box;
  };
  freeName_ = check("cbCustom", "临时菜");
  variablePrice_ = check("cbVarPrice", "可变价");
  tasteRequired_ = check("cbMultiZuof", "做法必选");
  weighed_ = check("cbVarQty", "需要称重");
  online_ = check("cbOnline", "上传网店");
  flags->addStretch();
  layout->addLayout(flags);

  auto* grids = new QHBoxLayout;
  auto* unitBox = new QGroupBox(QStringLiteral("其他单位"), this);
  auto* unitLayout = new QVBoxLayout(unitBox);
  units_ = Grid({QStringLiteral("单位"), QStringLiteral("价格")}, unitBox);
  units_->setObjectName("sgUnits");
  unitLayout->addWidget(units_);
  auto* tasteBox = new QGroupBox(QStringLiteral("注意事项"), this);
  auto* tasteLayout = new QVBoxLayout(tasteBox);
  tastes_ = Grid({QStringLiteral("编号"), QStringLiteral("做法"), QStringLiteral("加价"),
                  QStringLiteral("类型")},
                 tasteBox);
  tastes_->setObjectName("sgZuof");
  tastes_->setColumnWidth(0, 52);
  tastes_->setColumnWidth(1, 112);
  tastes_->setColumnWidth(2, 60);
  tasteLayout->addWidget(tastes_);
  // The taste grid gets three parts of the width to the unit grid's two, and the pair takes the
  // dialog's extra height.
  grids->addWidget(unitBox, 2);
  grids->addWidget(tasteBox, 3);
  layout->addLayout(grids, 1);

  // The picture and video buttons of the dialog have no work of their own: pictures and media
  // are kept from the dish window's side panel.
  auto* buttons = new QHBoxLayout;
  for (const char* caption : {"图片导入", "图片清除", "视频导入", "视频清除"}) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setEnabled(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
  save->setObjectName("btnSave");
  auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  cancel->setObjectName("btnCancel");
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The widgets are filled before any handler below is connected.
  const ui::DishFields& f = presenter_.Fields();
  code_->setText(Q(f.code));
  name_->setText(Q(f.name));
  unit_->setText(Q(f.unit));
  quickCode_->setText(Q(f.quickCode));
  price_->setText(Q(f.price));
  englishName_->setText(Q(f.englishName));
  description_->setPlainText(Q(f.description));
  freeName_->setChecked(f.freeName);
  variablePrice_->setChecked(f.variablePrice);
  tasteRequired_->setChecked(f.tasteRequired);
  weighed_->setChecked(f.weighed);
  online_->setChecked(f.online);
  {
    // Filling the grids is no typing: no row is added behind the last.
    const QSignalBlocker blockUnits(units_);
    const QSignalBlocker blockTastes(tastes_);
    const auto& units = presenter_.Units();
    // setRowCount gives exactly one row per entry, with no empty row after the last.
    units_->setRowCount(static_cast<int>(units.size()));
    for (std::size_t r = 0; r < units.size(); ++r) {
      SetRow(units_, static_cast<int>(r), {Q(units[r].name), Q(units[r].price)});
    }
    const auto& tastes = presenter_.Tastes();
    tastes_->setRowCount(static_cast<int>(tastes.size()));
    for (std::size_t r = 0; r < tastes.size(); ++r) {
      SetRow(tastes_, static_cast<int>(r),
             {Q(tastes[r].id), Q(tastes[r].name), Q(tastes[r].addon), Q(tastes[r].type)});
    }
  }

  // editingFinished also fires when focus leaves the box; OnCodeLeft is called only when the
  // presenter's Modify returns false.
  connect(code_, &QLineEdit::editingFinished, this, [this] {
    if (!presenter_.Modify()) presenter_.OnCodeLeft(Utf8(code_->text()));
  });
  // textEdited fires only for typing, not for setText, so filling the name at start keeps the
  // stored quick code; each keystroke replaces it with what QuickCodeOf derives.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& name) {
    quickCode_->setText(Q(ui::DishDialogPresenter::QuickCodeOf(Utf8(name))));
  });
  connect(save, &QPushButton::clicked, this, &DishDialogView::Save);
  connect(cancel, &QPushButton::clicked, this, &DishDialogView::reject);
  // Attach comes after the widgets are built and filled, so calls back through Inform or FocusCode
  // find a complete dialog.
  presenter_.Attach(this);
  resize(640, 520);
}

void DishDialogView::Inform(const std::string& text) {
  QMessageBox::information(this, windowTitle(), Q(text));
}

void DishDialogView::FocusCode() {
  code_->setFocus();
  code_->selectAll();
}

ui::DishFields DishDialogView::Fields() const {
  ui::DishFields f;
  f.code = Utf8(code_->text());
  f.name = Utf8(name_->text());
  f.unit = Utf8(unit_->text());
  f.quickCode = Utf8(quickCode_->text());
  f.price = Utf8(price_->text());
  f.englishName = Utf8(englishName_->text());
  f.description = Utf8(description_->toPlainText());
  f.freeName = freeName_->isChecked();
  f.variablePrice = variablePrice_->isChecked();
  f.tasteRequired = tasteRequired_->isChecked();
  f.weighed = weighed_->isChecked();
  f.online = online_->isChecked();
  return f;
}

void DishDialogView::Save() {
  std::vector<ui::UnitRow> units;
  // Every row is passed, blank ones and the trailing empty row included, with empty strings for
  // missing cells; the presenter decides what to keep.
  for (int r = 0; r < units_->rowCount(); ++r) {
    units.push_back({Utf8(Cell(units_, r, 0)), Utf8(Cell(units_, r, 1))});
  }
  std::vector<ui::TasteRow> tastes;
  for (int r = 0; r < tastes_->rowCount(); ++r) {
    tastes.push_back({Utf8(Cell(tastes_, r, 0)), Utf8(Cell(tastes_, r, 1)),
                      Utf8(Cell(tastes_, r, 2)), Utf8(Cell(tastes_, r, 3))});
  }
  // On a false result the dialog stays open with the user's edits.
  if (presenter_.Save(Fields(), units, tastes)) accept();
}

}  // namespace orvanta::shoplink::app
