/*
 * Builds the dish-maintenance window and passes each user action to DishWindowPresenter. The
 * presenter calls back through the DishWindowView methods (ShowTree, ShowRows, ShowPicture and so
 * on) to fill the widgets. The layout is a button bar above a splitter holding the category tree,
 * the dish grid and a side panel with a thumbnail, a medium path, a description and a picture tab.
 * store_ and codec_ are declared before presenter_, so they exist before the presenter gets
 * references to them and are destroyed after it. The constructor calls presenter_->Open() only
 * after every widget and connection is in place, because Open calls back into the Show methods.
 */
#include "dish_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dish_dialog_view.h"
#include "dish_grid_model.h"
#include "qt_text.h"
#include "row_editor_window.h"

namespace orvanta::shoplink::app {
namespace {

// Tree items carry data in these roles: the node's id, the index of its top-level node, and its
// index among that node's children (-1 for a top-level node).
constexpr int kIdRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;
constexpr int kChildRole = Qt::UserRole + 2;

QString QPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A picture to look at, decoded within the same bounds as a photo being imported; a file that
// does not decode, or claims too many pixels, shows nothing.
QPixmap BoundedPixmap(const std::filesystem::path& file) {
  // An empty path gives a null pixmap, which clears the label it is shown in.
  if (file.empty()) return {};
  QImageReader reader(QPath(file));
  // The decoder may allocate at most 256 megabytes for one image.
  reader.setAllocationLimit(256);
  const QSize size = reader.size();
  // The product is widened to long long so that, for example, a header claiming 50000 × 50000
  // pixels (2,500,000,000) is compared without int overflow.
  if (size.isValid() &&
      static_cast<long long>(size.width()) * size.height() > qtshell::QtPictureCodec::kMaxPixels) {
    return {};
  }
  // A file that fails to decode gives a null image, and so an empty pixmap.
  return QPixmap::fromImage(reader.read());
}

}  // namespace

DishWindow::DishWindow(const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(programFolder) {
  setWindowTitle(Q(ui::kDishWindowCaption));
  // Closing the window deletes it, and with it the presenter and this window's store connection.
  setAttribute(Qt::WA_DeleteOnClose);
  presenter_ = std::make_unique<ui::DishWindowPresenter>(*this, store_, programFolder, codec_);
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  // Creates a named button in the bar and connects its click with this window as context, so the
  // connection ends when the window is deleted.
  auto button = [this, bar](const char* name, const char* caption, auto handler) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, handler);
    bar->addWidget(b);
    return b;
  };
  button("btnNew", "新增(&N)", [this] { presenter_->OnNew(); });
  button("btnModify", "修改(&M)", [this] {
    // Modify acts on the row of the current cell; nothing happens when there is no current cell.
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) presenter_->OnModify(current.row());
  });
  // The selected rows arrive sorted in ascending order.
  button("btnDelete", "删除(&D)", [this] { presenter_->OnDelete(SelectedRows()); });
  bar->addSpacing(16);
  QPushButton* top = button("btnLeib1", "大类(C)", [this] { presenter_->OnTopCategories(); });
  // The caption carries no & mnemonic, so Alt+C is set here as an explicit shortcut.
  top->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
  button("btnLeib2", "小类(&S)", [this] { presenter_->OnSubCategories(); });
  bar->addSpacing(16);
  // The online store's buttons: enabled once the window is given where their work goes.
  uploadMenu_ = button("btnUploadMenu", "上传菜谱", [this] { presenter_->OnUploadMenu(); });
  uploadPictures_ =
      button("btnUploadPictures", "上传图片", [this] { presenter_->OnUploadPictures(); });
  // Both buttons stay disabled until SetOnlineUpload enables them.
  uploadMenu_->setEnabled(false);
  uploadPictures_->setEnabled(false);
  bar->addStretch();
  layout->addLayout(bar);

  auto* split = new QSplitter(Qt::Horizontal, this);
  tree_ = new QTreeWidget(split);
  tree_->setObjectName("tvCate");
  tree_->setHeaderHidden(true);
  // The presenter receives the two indexes stored on the item. A null item is skipped, and
  // ShowTree blocks this signal while it rebuilds the tree.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item)
      presenter_->OnNodeSelected(item->data(0, kTopRole).toInt(),
                                 item->data(0, kChildRole).toInt());
  });

  grid_ = new QTableView(split);
  grid_->setObjectName("sgCaip");
  // The model is parented to the grid, so it is deleted with the grid.
  model_ = new DishGridModel(grid_);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->verticalHeader()->hide();
  // One ButtonCellDelegate serves both the picture and medium columns, and the column number tells
  // the two clicks apart.
  grid_->setItemDelegateForColumn(ui::kColUnit, new UnitListDelegate(grid_));
  auto* buttons = new ButtonCellDelegate(grid_);
  grid_->setItemDelegateForColumn(ui::kColPicture, buttons);
  grid_->setItemDelegateForColumn(ui::kColMedium, buttons);
  connect(buttons, &ButtonCellDelegate::buttonClicked, this, [this](int row, int column) {
    // The row is selected and handed to the presenter before the import, so the import targets the
    // clicked row.
    grid_->selectRow(row);
    presenter_->OnRowSelected(row);
    if (column == ui::kColPicture) presenter_->OnImportPicture();
    if (column == ui::kColMedium) presenter_->OnImportMedium();
  });
  // Widths are given in column order, one entry per column.
  const int widths[ui::kDishColumnCount] = {56, 64, 150, 56,  72, 104, 64, 46,
                                            58, 46, 112, 112, 46, 46,  80};
  for (int c = 0; c < ui::kDishColumnCount; ++c) grid_->setColumnWidth(c, widths[c]);
  connect(grid_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { presenter_->OnModify(index.row()); });

  auto* side = new QWidget(split);
  auto* sideLayout = new QVBoxLayout(side);
  thumbnail_ = new QLabel(side);
  thumbnail_->setObjectName("imgThumbnail");
  thumbnail_->setFixedSize(ui::kThumbnailWidth, 180);
  thumbnail_->setFrameShape(QFrame::Box);
  thumbnail_->setAlignment(Qt::AlignCenter);
  sideLayout->addWidget(thumbnail_);
  auto* sideButtons = new QHBoxLayout;
  auto* media = new QPushButton(QStringLiteral("导入媒体"), side);
  media->setObjectName("btnMedia");
  connect(media, &QPushButton::clicked, this, [this] { presenter_->OnImportMedium(); });
  auto* remake = new QPushButton(QStringLiteral("缩略图"), side);
  remake->setObjectName("btnThumbnail");
  connect(remake, &QPushButton::clicked, this, [this] { presenter_->OnRemakeThumbnail(); });
  sideButtons->addWidget(media);
  sideButtons->addWidget(remake);
  sideLayout->addLayout(sideButtons);
  mediumPath_ = new QLineEdit(side);
  mediumPath_->setObjectName("Edit2");
  mediumPath_->setReadOnly(true);
  sideLayout->addWidget(mediumPath_);
  sideLayout->addWidget(new QLabel(QStringLiteral("简介"), side));
  memo_ = new QPlainTextEdit(side);
  memo_->setObjectName("mMemo");
  memo_->setMaximumHeight(120);
  // textChanged also fires when ShowDescription calls setPlainText, so the presenter hears back
  // the text it has just shown.
  connect(memo_, &QPlainTextEdit::textChanged, this,
          [this] { presenter_->OnDescriptionEdited(Utf8(memo_->toPlainText())); });
  sideLayout->addWidget(memo_);
  pictureTabs_ = new QTabWidget(side);
  picture_ = new QLabel;
  picture_->setObjectName("imgPicture");
  picture_->setAlignment(Qt::AlignCenter);
  // The filter is handled in eventFilter below.
  picture_->installEventFilter(this);  // a double click imports a photo
  pictureTabs_->addTab(picture_, QStringLiteral("图片1"));
  pictureTabs_->addTab(new QLabel, QStringLiteral("图片2"));
  // The second picture tab exists but is hidden.
  pictureTabs_->setTabVisible(1, false);
  sideLayout->addWidget(pictureTabs_, 1);
  side->setFixedWidth(ui::kThumbnailWidth + 24);

  split->setStretchFactor(1, 1);
  // The grid takes any extra width; the tree and side panel start at these sizes.
  split->setSizes({190, 1100, ui::kThumbnailWidth + 24});
  layout->addWidget(split, 1);

  // Every change of the current row, by mouse or keyboard, reaches the presenter; an invalid index
  // is ignored.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) presenter_->OnRowSelected(current.row());
          });
  presenter_->Open();
  resize(sizeHint());
}

DishWindow::~DishWindow() = default;

void DishWindow::SetOnlineUpload(ui::OnlineUpload upload) {
  presenter_->SetOnlineUpload(std::move(upload));
  // Whether the buttons are enabled comes from the presenter's UploadAvailable after it takes the
  // upload.
  uploadMenu_->setEnabled(presenter_->UploadAvailable());
  uploadPictures_->setEnabled(presenter_->UploadAvailable());
}

void DishWindow::ShowTree(const std::vector<ui::CategoryNode>& roots) {
  // Signals stay blocked until the end of this function, so clearing and refilling the tree
  // reports no transient current item to the presenter.
  const QSignalBlocker block(tree_);
  tree_->clear();
  auto item = [](const ui::CategoryNode& node, int top, int child) {
    auto* it = new QTreeWidgetItem({Q(node.label)});
    it->setData(0, kIdRole, Q(node.id));
    it->setData(0, kTopRole, top);
    it->setData(0, kChildRole, child);
    if (node.red) it->setForeground(0, QBrush(Qt::red));
    return it;
  };
  for (int t = 0; t < static_cast<int>(roots.size()); ++t) {
    const ui::CategoryNode& node = roots[static_cast<std::size_t>(t)];
    // For example, the third child of the second root is stored with top 1 and child 2.
    QTreeWidgetItem* top = item(node, t, -1);
    for (int c = 0; c < static_cast<int>(node.children.size()); ++c) {
      top->addChild(item(node.children[static_cast<std::size_t>(c)], t, c));
    }
    tree_->addTopLevelItem(top);
  }
  tree_->expandAll();
}

// SetRows takes its vector by value, so the presenter's rows are copied into the model.
void DishWindow::ShowRows(const std::vector<ui::DishGridRow>& rows) { model_->SetRows(rows); }

void DishWindow::ShowRow(int row, const ui::DishGridRow& values) { model_->SetRow(row, values); }

void DishWindow::ShowThumbnail(const std::filesystem::path& file) {
  thumbnail_->setPixmap(BoundedPixmap(file));
}

void DishWindow::ShowPicture(const std::filesystem::path& file) {
  const QPixmap pixmap = BoundedPixmap(file);
  // A non-null picture is scaled to the thumbnail width with its aspect ratio kept; a null one
  // clears the label.
  picture_->setPixmap(pixmap.isNull()
                          ? pixmap
                          : pixmap.scaledToWidth(ui::kThumbnailWidth, Qt::SmoothTransformation));
}

void DishWindow::ShowDescription(const std::string& text) { memo_->setPlainText(Q(text)); }

void DishWindow::ShowMedium(const std::string& path) { mediumPath_->setText(Q(path)); }

void DishWindow::Inform(const std::string& text) {
  QMessageBox::information(this, windowTitle(), Q(text));
}

bool DishWindow::Confirm(const std::string& caption, const std::string& question) {
  // Cancel is the default button, and only Ok returns true.
  return QMessageBox::question(this, Q(caption), Q(question), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::filesystem::path> DishWindow::ChooseFile(const std::string& caption,
                                                            const std::string& filter,
                                                            const std::filesystem::path& folder) {
  const QString file = QFileDialog::getOpenFileName(this, Q(caption), QPath(folder), Q(filter));
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

bool DishWindow::RunDishDialog(ui::DishDialogPresenter& dialog) {
  // The dialog lives on the stack and runs modally; only Accepted counts as true.
  DishDialogView view(dialog, this);
  return view.exec() == QDialog::Accepted;
}

void DishWindow::ShowRowWindow(ui::RowTable& categories) {
  // The category table is edited in a modal window, and its result is ignored.
  RowEditorWindow window(categories, this);
  window.exec();
}

void DishWindow::FocusGrid() { grid_->setFocus(); }

bool DishWindow::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the picture is consumed, so it does nothing else.
  if (watched == picture_ && event->type() == QEvent::MouseButtonDblClick) {
    presenter_->OnImportPicture();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<int> DishWindow::SelectedRows() const {
  std::vector<int> rows;
  // With whole-row selection each selected row appears once; for example, selecting row 5 and then
  // row 2 gives {2, 5}.
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace orvanta::shoplink::app
