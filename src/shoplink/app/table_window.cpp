/*
 * Builds the non-modal table window: a type tree and a RowGrid side by side in a splitter, under a
 * row of buttons, all wired to a TableWindowPresenter that owns the rows. Buttons and tree clicks
 * call into the presenter, and the presenter answers through the view methods below, which refill
 * the tree and grid. The grid's open cell editor is committed before Save and before Close.
 */
#include "table_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt_text.h"
#include "row_editor_window.h"
#include "row_grid.h"

namespace orvanta::shoplink::app {

TableWindow::TableWindow(store::Database& db, QWidget* parent)
    : QWidget(parent, Qt::Window), presenter_(*this, db) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q(ui::kTablesCaption));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvCate");
  tree_->setHeaderHidden(true);
  grid_ = new RowGrid(this);
  grid_->setObjectName("sgCaip");
  grid_->Attach(&presenter_.Grid());

  auto* buttons = new QHBoxLayout;
  // The slot is connected with this window as its context, so it never runs after the window is
  // gone; each button is parented to the window and freed with it.
  auto add = [&](const char* caption, const char* name, auto slot) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, slot);
    buttons->addWidget(button);
    return button;
  };
  add("新增(&N)", "addButton", [this] { presenter_.Grid().Add(); });
  add("修改(&M)", "modifyButton", [this] { presenter_.Grid().Modify(); });
  add("删除(&D)", "deleteButton", [this] { presenter_.Grid().DeleteCurrent(); });
  add("保存", "saveButton", [this] {
    grid_->CommitOpenEditor();
    presenter_.Grid().Save();
  });
  add("桌类(C)", "typesButton", [this] { presenter_.OpenTypes(); });
  add("区域(&S)", "areasButton", [this] { presenter_.OpenAreas(); });
  // The online table sync's button: its place is kept until the sync is built.
  add("上传", "uploadButton", [] {})->setEnabled(false);
  buttons->addStretch();

  auto* splitter = new QSplitter(this);
  splitter->addWidget(tree_);
  splitter->addWidget(grid_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 720});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(splitter);

  // The root item "全部桌类" carries no UserRole data, so its invalid variant becomes nullopt, which
  // selects every type; each child carries the type id set in TreeChanged.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    const QVariant id = item->data(0, Qt::UserRole);
    presenter_.SelectType(id.isValid() ? std::optional<std::string>(id.toString().toStdString())
                                       : std::nullopt);
  });

  // Open comes only after the widgets and connections exist.
  presenter_.Open();
  // Widths apply in column order: column 0 gets 56 pixels, column 2 gets 140.
  const int widths[] = {56, 70, 140, 110, 110, 60, 80, 90};
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnWidth(c, widths[c]);
  resize(960, 600);
}

void TableWindow::RowsChanged() { grid_->Refill(); }

void TableWindow::EditCell(std::size_t row, int column) { grid_->StartEditing(row, column); }

void TableWindow::ShowMessage(const std::string& text) { ShowAdminMessage(this, text); }

bool TableWindow::Confirm(const std::string& question) { return AskAdminQuestion(this, question); }

// Rebuilds the tree from scratch: clear drops the old items, then one root and one child per
// TypeNode.
void TableWindow::TreeChanged() {
  tree_->clear();
  auto* root = new QTreeWidgetItem(tree_, QStringList{Q(ui::kAllTableTypes)});
  for (const ui::TypeNode& node : presenter_.TypeNodes()) {
    auto* child = new QTreeWidgetItem(root, QStringList{Q(node.label)});
    child->setData(0, Qt::UserRole, Q(node.id));
  }
  tree_->expandAll();
}

// Modal: exec blocks until the editor closes, and the dialog is destroyed on return.
void TableWindow::ShowRowWindow(ui::RowTable& table) {
  RowEditorWindow window(table, this);
  window.exec();
}

// The event is always accepted; with WA_DeleteOnClose the window is then deleted, so the commit
// and Close must come first.
void TableWindow::closeEvent(QCloseEvent* event) {
  grid_->CommitOpenEditor();
  presenter_.Grid().Close();
  event->accept();
}

}  // namespace orvanta::shoplink::app
