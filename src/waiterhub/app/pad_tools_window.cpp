/*
 * Builds the pad menu designer dialog and keeps each tab's widgets in step with a presenter:
 * SuggestionPresenter for set meals, PictureTabPresenter for dish pictures and media, and
 * PadMenuPresenter for pad menus and their category order. Each edit goes to a presenter, any
 * message it returns is shown through Tell, and a Show* method then refills the affected grid from
 * the presenter's rows. The shared loading_ flag is set while a Show* method fills widgets, so the
 * change signals Qt raises during that filling are ignored instead of being sent back as edits.
 * The menu, loaded in the constructor, is shared by all three presenters; the category list is
 * shared by the first two.
 */
#include "pad_tools_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dish_chooser_dialog.h"
#include "pad_tools_views.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/codec.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::app {
namespace {

const QColor kHasFile(255, 255, 160);  // a cell that names a file: yellow

// Rows are selected whole and one at a time, so currentRow is the row that a button acts on;
// several grids put their own row numbers in column 0.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& headers) {
  auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(headers);
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// The flags leave out ItemIsEditable, so only the check box can change; toggling it raises
// cellChanged, which the content grid and the menu-dish grid handle.
QTableWidgetItem* CheckCell(bool checked) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// A file's name, its whole path in the tooltip.
QTableWidgetItem* FileCell(const std::string& path) {
  // An empty path gives an empty name and no colour or tooltip, so only cells that name a file
  // turn yellow.
  auto* item = ReadOnlyCell(std::filesystem::path(path).filename().string());
  if (!path.empty()) {
    item->setBackground(kHasFile);
    item->setToolTip(ToQ(path));
  }
  return item;
}

// The grid's `column` takes the room left; the others fit their contents.
void StretchColumn(QTableWidget* grid, int column) {
  // Stretching of the last section is turned off first; otherwise the last column would share the
  // spare width with the chosen one.
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

}  // namespace

PadToolsWindow::PadToolsWindow(std::filesystem::path programFolder,
                               const pictures::PictureCodec& codec, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(programFolder)),
      dialogs_(WindowDialogs::Standard(this)),
      categories_(catalogue::CatalogueSource{folder_}) {
  setWindowTitle(QStringLiteral("电子菜牌管理"));
  // If the menu cannot be read, a menu built from the variant alone is used, so the window still
  // opens and the presenters always receive a menu.
  try {
    menu_ = std::make_unique<catalogue::TMenuList>(
        catalogue::CatalogueSource{folder_, catalogue::Variant::Waiterhub}, "", "",
        catalogue::DateTime{0});
  } catch (const std::exception&) {
    menu_ = std::make_unique<catalogue::TMenuList>(catalogue::Variant::Waiterhub);
  }
  // The category list is loaded before the presenters that take it are built.
  categories_.refresh();
  // CateLevel is 0 when the settings file does not hold it; it goes only to the suggestion
  // presenter.
  const int cateLevel =
      settings::OpenSettingsFile(folder_).ReadInteger(settings::kSettingsSection, "CateLevel", 0);
  // The presenters hold menu_ and categories_ by reference; both are members of this window, so
  // they last as long as the presenters do.
  suggestions_ = std::make_unique<ui::SuggestionPresenter>(
      platform::ResolveName(folder_, "CaipPic"), *menu_, categories_, cateLevel);
  pictures_ = std::make_unique<ui::PictureTabPresenter>(folder_, *menu_, categories_, codec);
  padMenus_ = std::make_unique<ui::PadMenuPresenter>(folder_, *menu_);
  // The default builds a fresh chooser presenter on each call and runs a modal dialog; any result
  // other than Accepted is reported as nullopt.
  chooseDish = [this]() -> std::optional<std::string> {
    ui::DishChooserPresenter presenter(folder_, *menu_);
    DishChooserDialog chooser(presenter, this);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.Chosen();
  };

  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(MakeSuggestionTab(), QStringLiteral("智能配菜"));
  tabs_->addTab(MakePictureTab(), QStringLiteral("菜品图片"));
  tabs_->addTab(MakePadMenuTab(), QStringLiteral("多菜谱"));
  layout->addWidget(tabs_);
  // The grids are filled only after all three tabs exist, because the Show* methods write into
  // widgets that the Make* methods create.
  ShowSuggestions();
  ShowPictureRows();
  ShowPadMenus();
  resize(1100, 680);
  // A load problem is shown through a zero-delay timer, so the message box appears only once the
  // event loop runs, after the constructor has returned.
  if (const std::string problem = suggestions_->LoadProblem(); !problem.empty()) {
    QTimer::singleShot(0, this, [this, problem] {
      dialogs_.tell(ToQ("Wiz.dat 无法读取，保存时将另存为 Wiz.dat.bad：" + problem));
    });
  }
}

PadToolsWindow::~PadToolsWindow() = default;

void PadToolsWindow::Tell(const std::optional<std::string>& message) {
  // Presenter calls return an optional message; nullopt shows nothing.
  if (message) dialogs_.tell(ToQ(*message));
}

// --- 智能配菜 -----------------------------------------------------------------------------------

QWidget* PadToolsWindow::MakeSuggestionTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  suggestionGrid_ =
      Grid(tab, "AdvStringGrid2",
           {QStringLiteral("编号"), QStringLiteral("套餐名称"), QStringLiteral("人数")});
  StretchColumn(suggestionGrid_, 1);
  layout->addWidget(suggestionGrid_, 2);
  auto* right = new QVBoxLayout;
  contentGrid_ = Grid(tab, "AdvStringGrid1",
                      {QStringLiteral("xx"), QStringLiteral("类别"), QStringLiteral("编号"),
                       QStringLiteral("菜品名称"), QStringLiteral("单价"), QStringLiteral("单位"),
                       QStringLiteral("数量"), QStringLiteral("默认")});
  StretchColumn(contentGrid_, 3);
  right->addWidget(contentGrid_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("合计金额："), tab));
  total_ = new QLineEdit(tab);
  total_->setObjectName("Edit1");
  total_->setReadOnly(true);
  total_->setMaximumWidth(120);
  bottom->addWidget(total_);
  bottom->addStretch();
  // Adds a button to the bottom row and connects it to the given lambda; the reference capture is
  // used only while the tab is being built.
  auto button = [&](const char* caption, auto slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    connect(b, &QPushButton::clicked, this, slot);
    bottom->addWidget(b);
  };
  button("新建套餐", [this] {
    const auto name =
        dialogs_.askText(QStringLiteral("新建套餐"), QStringLiteral("请输入套餐名称"));
    if (!name) return;
    Tell(suggestions_->Add(FromQ(*name)));
    ShowSuggestions();
  });
  button("添加菜品", [this] {
    // A Current() below zero means that no suggestion is selected, and the dish buttons then do
    // nothing.
    if (suggestions_->Current() < 0) return;
    const auto dish = chooseDish();
    if (!dish) return;
    Tell(suggestions_->AddDish(*dish));
    ShowContent();
  });
  button("移去菜品", [this] {
    const int row = contentGrid_->currentRow();
    // Needs both a selected suggestion and a selected content row; the presenter supplies the
    // question text for that row.
    if (suggestions_->Current() < 0 || row < 0) return;
    if (!dialogs_.confirm(QStringLiteral("注意！！！"), ToQ(suggestions_->RemoveDishQuestion(row))))
      return;
    Tell(suggestions_->RemoveDish(row));
    ShowContent();
  });
  button("删除套餐", [this] {
    if (suggestions_->Current() < 0) return;
    if (!dialogs_.confirm(QStringLiteral("注意！！！"), ToQ(suggestions_->DeleteQuestion())))
      return;
    Tell(suggestions_->Delete());
    ShowSuggestions();
  });
  right->addLayout(bottom);
  layout->addLayout(right, 5);

  // Signals raised while ShowSuggestions refills the grid are skipped through loading_, so a
  // refill does not change the presenter's selection.
  connect(suggestionGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (loading_ || row < 0) return;
    suggestions_->Select(row);
    ShowContent();
  });
  // Column 0 holds read-only cells, so a user edit arrives only from column 1 (name) or column 2,
  // which is taken as the persons column.
  connect(suggestionGrid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (loading_) return;
    const std::string text = FromQ(suggestionGrid_->item(row, column)->text());
    Tell(column == 1 ? suggestions_->SetName(row, text) : suggestions_->SetPersons(row, text));
  });
  connect(contentGrid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (loading_) return;
    QTableWidgetItem* item = contentGrid_->item(row, column);
    // Only the quantity and default columns can be edited; all the other cells are read-only.
    if (column == 6) Tell(suggestions_->SetQuantity(row, FromQ(item->text())));
    if (column == 7) Tell(suggestions_->SetByDefault(row, item->checkState() == Qt::Checked));
    // ShowContent replaces every item, including the one whose change signal is still being
    // handled, so the redraw waits until control returns to the event loop; it also refreshes the
    // total.
    QTimer::singleShot(0, this, [this] { ShowContent(); });
  });
  return tab;
}

void PadToolsWindow::ShowSuggestions() {
  loading_ = true;
  const auto rows = suggestions_->Suggestions();
  suggestionGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < suggestionGrid_->rowCount(); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    suggestionGrid_->setItem(r, 0, ReadOnlyCell(row.id));
    suggestionGrid_->setItem(r, 1, new QTableWidgetItem(ToQ(row.name)));
    suggestionGrid_->setItem(r, 2, new QTableWidgetItem(ToQ(row.persons)));
  }
  // selectRow runs while loading_ is still set, so selecting the presenter's current row again
  // does not call Select a second time.
  if (suggestions_->Current() >= 0) suggestionGrid_->selectRow(suggestions_->Current());
  loading_ = false;
  // ShowContent sets loading_ itself, so it is called only after the flag has been cleared here.
  ShowContent();
}

void PadToolsWindow::ShowContent() {
  loading_ = true;
  const auto rows = suggestions_->Content();
  contentGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < contentGrid_->rowCount(); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    // Column 0 numbers the rows from 1 and holds no presenter value.
    contentGrid_->setItem(r, 0, ReadOnlyCell(std::to_string(r + 1)));
    contentGrid_->setItem(r, 1, ReadOnlyCell(row.category));
    contentGrid_->setItem(r, 2, ReadOnlyCell(row.dishId));
    contentGrid_->setItem(r, 3, ReadOnlyCell(row.dishName));
    contentGrid_->setItem(r, 4, ReadOnlyCell(row.price));
    contentGrid_->setItem(r, 5, ReadOnlyCell(row.unit));
    contentGrid_->setItem(r, 6, new QTableWidgetItem(ToQ(row.quantity)));
    contentGrid_->setItem(r, 7, CheckCell(row.byDefault));
  }
  total_->setText(ToQ(suggestions_->Total()));
  loading_ = false;
}

// --- 菜品图片 -----------------------------------------------------------------------------------

QWidget* PadToolsWindow::MakePictureTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("选择菜品类别："), tab));
  category_ = new QComboBox(tab);
  category_->setObjectName("cbCate");
  // The combo box index is what pictures_->Rows receives, so the items must keep the order in
  // which CategoryChoices returns them.
  for (const auto& choice : pictures_->CategoryChoices()) category_->addItem(ToQ(choice));
  top->addWidget(category_);
  auto* featured = new QPushButton(QStringLiteral("特色菜"), tab);
  auto* fresh = new QPushButton(QStringLiteral("新品"), tab);
  top->addWidget(featured);
  top->addWidget(fresh);
  top->addStretch();
  top->addWidget(new QLabel(QStringLiteral("照片宽度："), tab));
  pictureWidth_ = new QLineEdit(ToQ(pictures_->PictureWidthText()), tab);
  pictureWidth_->setObjectName("edtX");
  pictureWidth_->setMaximumWidth(60);
  top->addWidget(pictureWidth_);
  top->addWidget(new QLabel(QStringLiteral("缩略图宽度："), tab));
  thumbnailWidth_ = new QLineEdit(ToQ(pictures_->ThumbnailWidthText()), tab);
  thumbnailWidth_->setObjectName("edtY");
  thumbnailWidth_->setMaximumWidth(60);
  top->addWidget(thumbnailWidth_);
  left->addLayout(top);
  // Column 0 shows the position, 1 the dish code that CurrentPid reads, 5 and 6 the picture and
  // medium file cells that a double-click imports into, and 7 a delete button on rows that have a
  // picture.
  dishGrid_ =
      Grid(tab, "gd",
           {QString(), QStringLiteral("编码"), QStringLiteral("菜品名称"), QStringLiteral("单位"),
            QStringLiteral("介绍"), QStringLiteral("图片"), QStringLiteral("语音"), QString()});
  dishGrid_->setWordWrap(false);
  StretchColumn(dishGrid_, 2);
  left->addWidget(dishGrid_);
  layout->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  auto* pictureBox = new QGroupBox(QStringLiteral("菜品图片"), tab);
  auto* pictureLayout = new QGridLayout(pictureBox);
  picture_ = new QLabel(pictureBox);
  picture_->setObjectName("picture");
  picture_->setMinimumSize(300, 200);
  picture_->setAlignment(Qt::AlignCenter);
  encrypted_ = new QLabel(QStringLiteral("已加密"), pictureBox);
  encrypted_->setObjectName("encrypted");
  encrypted_->setStyleSheet("color: red; font-weight: bold");
  encrypted_->hide();
  thumbnail_ = new QLabel(pictureBox);
  thumbnail_->setObjectName("thumbnail");
  thumbnail_->setMinimumSize(100, 70);
  pictureLayout->addWidget(picture_, 0, 0, 1, 2);
  pictureLayout->addWidget(encrypted_, 1, 0);
  pictureLayout->addWidget(thumbnail_, 1, 1);
  right->addWidget(pictureBox);
  auto* fields = new QGridLayout;
  english_ = new QLineEdit(tab);
  english_->setObjectName("edtECaipname");
  memo_ = new QPlainTextEdit(tab);
  memo_->setObjectName("mMemo");
  memo_->setMaximumHeight(90);
  medium_ = new QLineEdit(tab);
  medium_->setObjectName("Edit2");
  medium_->setReadOnly(true);
  fields->addWidget(new QLabel(QStringLiteral("英文名："), tab), 0, 0);
  fields->addWidget(english_, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("简介："), tab), 1, 0, Qt::AlignTop);
  fields->addWidget(memo_, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("语音："), tab), 2, 0);
  fields->addWidget(medium_, 2, 1);
  right->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  auto* media = new QPushButton(QStringLiteral("导入媒体"), tab);
  auto* remake = new QPushButton(QStringLiteral("缩略图"), tab);
  auto* import = new QPushButton(QStringLiteral("导入图片"), tab);
  buttons->addWidget(import);
  buttons->addWidget(media);
  buttons->addWidget(remake);
  right->addLayout(buttons);
  layout->addLayout(right, 2);

  connect(category_, &QComboBox::currentIndexChanged, this, [this] { ShowPictureRows(); });
  connect(featured, &QPushButton::clicked, this, [this] { ShowPictureRows(); });
  connect(fresh, &QPushButton::clicked, this, [this] { ShowPictureRows(); });
  // No connection to the front desk's database lists its featured and new dishes.
  featured->setEnabled(false);
  fresh->setEnabled(false);
  // textEdited is raised only by typing, not by setText, so each keystroke sends the width text to
  // the presenter while filling the field sends nothing.
  connect(pictureWidth_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Tell(pictures_->SetPictureWidthText(FromQ(text))); });
  connect(thumbnailWidth_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Tell(pictures_->SetThumbnailWidthText(FromQ(text))); });
  // ShowDish receives the new current row; row -1 and the empty last row both give empty details.
  connect(dishGrid_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowDish(row); });
  connect(english_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!loading_ && !CurrentPid().empty())
      Tell(pictures_->SetEnglishName(CurrentPid(), FromQ(text)));
  });
  // textChanged also fires on setPlainText, so the loading_ check stops ShowDish from writing
  // loaded text back. Line breaks are stored as CR LF, the reverse of the conversion in ShowDish.
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (loading_ || CurrentPid().empty()) return;
    QString text = memo_->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    Tell(pictures_->SetDescription(CurrentPid(), FromQ(text)));
  });
  connect(import, &QPushButton::clicked, this, [this] { ImportPicture(); });
  connect(media, &QPushButton::clicked, this, [this] { ImportMedium(); });
  connect(remake, &QPushButton::clicked, this, [this] {
    if (CurrentPid().empty()) return;
    // A failed remake shows its reason, and the dish panel is redrawn either way to show whatever
    // thumbnail now exists.
    if (auto made = pictures_->RemakeThumbnail(CurrentPid(), FromQ(thumbnailWidth_->text()));
        !made) {
      dialogs_.tell(ToQ(made.Reason()));
    }
    ShowDish(dishGrid_->currentRow());
  });
  connect(dishGrid_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (column == 5) ImportPicture();
    if (column == 6) ImportMedium();
  });
  return tab;
}

// Empty when no row is current, and also for the trailing row, whose code cell holds no text.
std::string PadToolsWindow::CurrentPid() const {
  const int row = dishGrid_->currentRow();
  if (row < 0 || !dishGrid_->item(row, 1)) return {};
  return FromQ(dishGrid_->item(row, 1)->text());
}

void PadToolsWindow::ShowPictureRows() {
  loading_ = true;
  const auto rows = pictures_->Rows(category_->currentIndex());
  dishGrid_->setRowCount(static_cast<int>(rows.size()) + 1);  // ends with an empty row
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    dishGrid_->setItem(r, 0, ReadOnlyCell(std::to_string(row.position)));
    dishGrid_->setItem(r, 1, ReadOnlyCell(row.pid));
    dishGrid_->setItem(r, 2, ReadOnlyCell(row.name));
    dishGrid_->setItem(r, 3, ReadOnlyCell(row.unit));
    dishGrid_->setItem(r, 4, ReadOnlyCell(""));
    dishGrid_->setItem(r, 5, FileCell(row.picture));
    dishGrid_->setItem(r, 6, FileCell(row.medium));
    // Any old delete button is removed before the row is refilled, so a row whose picture has gone
    // loses its button.
    dishGrid_->removeCellWidget(r, 7);
    if (!row.picture.empty()) {
      auto* remove = new QPushButton(QStringLiteral("删除"), dishGrid_);
      // The code is copied into the lambda, because rows is a local vector that no longer exists
      // when the button is clicked.
      const std::string pid = row.pid;
      connect(remove, &QPushButton::clicked, this, [this, pid] {
        if (auto done = pictures_->DeletePicture(pid); !done) dialogs_.tell(ToQ(done.Reason()));
        ShowPictureRows();
      });
      dishGrid_->setCellWidget(r, 7, remove);
    }
  }
  // The trailing row gets an empty read-only cell in every column, so it cannot be edited and
  // CurrentPid reads it as empty.
  for (int c = 0; c < dishGrid_->columnCount(); ++c) {
    dishGrid_->setItem(static_cast<int>(rows.size()), c, ReadOnlyCell(""));
  }
  loading_ = false;
}

void PadToolsWindow::ShowDish(int row) {
  // The panel is cleared first, so a row without a picture, or a picture that fails to load,
  // leaves no earlier image behind.
  picture_->clear();
  thumbnail_->clear();
  encrypted_->hide();
  loading_ = true;
  const std::string pid =
      (row >= 0 && dishGrid_->item(row, 1)) ? FromQ(dishGrid_->item(row, 1)->text()) : "";
  // With no code, default DishDetails empties the text fields.
  const ui::DishDetails details = pid.empty() ? ui::DishDetails{} : pictures_->Select(pid);
  english_->setText(ToQ(details.english));
  QString memo = ToQ(details.description);
  // Stored descriptions use CR LF; the editor gets plain LF, and the memo handler converts the
  // text back.
  memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo_->setPlainText(memo);
  medium_->setText(ToQ(details.medium));
  if (!details.picture.empty()) {
    // The thumbnail is read as BMP and the picture as JPEG; a thumbnail that fails to load is not
    // shown.
    QPixmap thumb(ToQ(details.thumbnail), "BMP");
    if (!thumb.isNull())
      thumbnail_->setPixmap(thumb.scaled(thumbnail_->size(), Qt::KeepAspectRatio));
    // An encrypted picture is not loaded, and only the red marker appears; the thumbnail above is
    // still shown.
    if (details.encrypted) {
      encrypted_->show();
    } else {
      QPixmap picture(ToQ(details.picture), "JPEG");
      picture_->setPixmap(
          picture.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
  }
  loading_ = false;
}

void PadToolsWindow::ImportPicture() {
  const std::string pid = CurrentPid();
  if (pid.empty()) return;
  // lastFile_ opens the dialog at the last file chosen; ImportMedium shares it.
  const QString file = dialogs_.chooseFile(QStringLiteral("选择照片"),
                                           QStringLiteral("jpg File (*.jpg)"), lastFile_);
  if (file.isEmpty()) return;
  lastFile_ = file;
  // The width fields are passed as the raw text typed into them.
  const auto imported = pictures_->ImportPicture(pid, FromQ(file), FromQ(pictureWidth_->text()),
                                                 FromQ(thumbnailWidth_->text()));
  if (!imported) dialogs_.tell(ToQ(imported.Reason()));
  // The current row is read before ShowPictureRows rebuilds the grid and is then restored.
  // ShowDish is called directly, because setting the same cell again raises no change signal, and
  // the panel must show the new picture even after a failure.
  const int row = dishGrid_->currentRow();
  ShowPictureRows();
  dishGrid_->setCurrentCell(row, 1);
  ShowDish(row);
}

void PadToolsWindow::ImportMedium() {
  const std::string pid = CurrentPid();
  if (pid.empty()) return;
  const QString file =
      dialogs_.chooseFile(QStringLiteral("选择媒体文件"),
                          QStringLiteral("媒体文件 (*.avi *.wav *.mpg *.mp3 *.mp4)"), lastFile_);
  if (file.isEmpty()) return;
  lastFile_ = file;
  const auto copied = pictures_->ImportMedium(pid, FromQ(file));
  if (!copied) {
    dialogs_.tell(ToQ(copied.Reason()));
    return;
  }
  // On success only the medium field and this row's file cell are updated, without rebuilding the
  // grid; CurrentPid was not empty, so the current row is valid.
  medium_->setText(ToQ(copied.Value()));
  const int row = dishGrid_->currentRow();
  dishGrid_->setItem(row, 6, FileCell(copied.Value()));
}

// --- 多菜谱 -------------------------------------------------------------------------------------

QWidget* PadToolsWindow::MakePadMenuTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout;
  // Column 0 numbers the rows, column 1 holds the menu code that selection and removal read, and
  // column 3 holds the dish count that ShowMenuCount rewrites.
  menuGrid_ =
      Grid(tab, "sgCaipu",
           {QString(), QStringLiteral("编码"), QStringLiteral("菜谱名称"), QStringLiteral("菜品")});
  StretchColumn(menuGrid_, 2);
  left->addWidget(menuGrid_);
  auto* group = new QGroupBox(QStringLiteral("请输入菜谱编号和名称"), tab);
  auto* groupLayout = new QGridLayout(group);
  menuId_ = new QLineEdit(group);
  menuId_->setObjectName("edtCaipuid");
  // The id field takes at most 4 characters, as its label says.
  menuId_->setMaxLength(4);
  menuName_ = new QLineEdit(group);
  menuName_->setObjectName("edtCaipuMC");
  groupLayout->addWidget(new QLabel(QStringLiteral("菜谱编号（4位）："), group), 0, 0);
  groupLayout->addWidget(menuId_, 0, 1);
  groupLayout->addWidget(new QLabel(QStringLiteral("菜谱名称（10位）："), group), 1, 0);
  groupLayout->addWidget(menuName_, 1, 1);
  auto* add = new QPushButton(QStringLiteral("新增"), group);
  auto* remove = new QPushButton(QStringLiteral("删除"), group);
  groupLayout->addWidget(add, 2, 0);
  groupLayout->addWidget(remove, 2, 1);
  left->addWidget(group);
  layout->addLayout(left, 2);

  auto* middle = new QVBoxLayout;
  menuDishGrid_ = Grid(tab, "sgCaip",
                       {QString(), QStringLiteral("编码"), QStringLiteral("菜品名称"),
                        QStringLiteral("单位"), QStringLiteral("选中")});
  StretchColumn(menuDishGrid_, 2);
  middle->addWidget(menuDishGrid_);
  auto* all = new QHBoxLayout;
  auto* selectAll = new QPushButton(QStringLiteral("全选"), tab);
  auto* clearAll = new QPushButton(QStringLiteral("全消"), tab);
  all->addWidget(selectAll);
  all->addWidget(clearAll);
  all->addStretch();
  middle->addLayout(all);
  layout->addLayout(middle, 3);

  auto* right = new QVBoxLayout;
  tree_ = new QTreeWidget(tab);
  tree_->setObjectName("tvCate");
  tree_->setHeaderHidden(true);
  right->addWidget(tree_);
  auto* moves = new QHBoxLayout;
  auto* up = new QPushButton(QStringLiteral("上移"), tab);
  auto* down = new QPushButton(QStringLiteral("下移"), tab);
  auto* save = new QPushButton(QStringLiteral("保存"), tab);
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addWidget(save);
  right->addLayout(moves);
  layout->addLayout(right, 2);

  connect(add, &QPushButton::clicked, this, [this] {
    // Any message from Add is shown, and the list is rebuilt either way.
    Tell(padMenus_->Add(FromQ(menuId_->text()), FromQ(menuName_->text())));
    ShowPadMenus();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = menuGrid_->currentRow();
    if (row < 0) return;
    if (!dialogs_.confirm(QStringLiteral("提示"), ToQ(ui::PadMenuPresenter::RemoveQuestion())))
      return;
    // The menu is removed by the code in column 1 of the current row.
    Tell(padMenus_->Remove(FromQ(menuGrid_->item(row, 1)->text())));
    ShowPadMenus();
  });
  connect(menuGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // Skipped while ShowPadMenus refills the grid; ShowPadMenus calls ShowPadMenuDishes itself.
    if (loading_ || row < 0) return;
    padMenus_->Select(FromQ(menuGrid_->item(row, 1)->text()));
    ShowPadMenuDishes();
  });
  connect(menuDishGrid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    // Only the check column sends changes. Afterwards just the count cell of the current menu is
    // rewritten, because ShowPadMenus would also rebuild the dish grid that is being edited.
    if (loading_ || column != 4) return;
    Tell(padMenus_->SetChosen(FromQ(menuDishGrid_->item(row, 1)->text()),
                              menuDishGrid_->item(row, 4)->checkState() == Qt::Checked));
    ShowMenuCount();
  });
  connect(selectAll, &QPushButton::clicked, this, [this] {
    // Select all and clear all rebuild the dish grid to show the new checks, then update the
    // count.
    Tell(padMenus_->ChooseAll(true));
    ShowPadMenuDishes();
    ShowMenuCount();
  });
  connect(clearAll, &QPushButton::clicked, this, [this] {
    Tell(padMenus_->ChooseAll(false));
    ShowPadMenuDishes();
    ShowMenuCount();
  });
  // The current tree item is turned into a path, the presenter moves that node and returns its new
  // path, and ItemAt finds it in the rebuilt tree so it stays selected. With no current item,
  // PathOf gives an empty path, which is the root.
  auto move = [this](bool upwards) {
    const padmenu::NodePath path = PathOf(tree_->currentItem());
    const padmenu::NodePath moved = upwards ? padMenus_->MoveUp(path) : padMenus_->MoveDown(path);
    ShowCategoryTree(tree_, padMenus_->Tree());
    tree_->setCurrentItem(ItemAt(tree_, moved));
  };
  // Each button's lambda holds its own copy of move, which captures only this.
  connect(up, &QPushButton::clicked, this, [move] { move(true); });
  connect(down, &QPushButton::clicked, this, [move] { move(false); });
  connect(save, &QPushButton::clicked, this, [this] { Tell(padMenus_->SaveTree()); });
  return tab;
}

void PadToolsWindow::ShowPadMenus() {
  loading_ = true;
  const auto rows = padMenus_->Menus();
  menuGrid_->setRowCount(static_cast<int>(rows.size()));
  int selected = -1;
  for (int r = 0; r < menuGrid_->rowCount(); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    menuGrid_->setItem(r, 0, ReadOnlyCell(std::to_string(r + 1)));
    menuGrid_->setItem(r, 1, ReadOnlyCell(row.id));
    menuGrid_->setItem(r, 2, ReadOnlyCell(row.name));
    menuGrid_->setItem(r, 3, ReadOnlyCell(row.dishes));
    // The presenter's selected id is GBK and is converted to UTF-8 before it is compared with the
    // row id; the matching row is selected again after the refill.
    if (ToQ(row.id) == ToQ(text::GbkToUtf8(padMenus_->Selected()))) selected = r;
  }
  // selectRow runs while loading_ is set, so it does not call Select again.
  if (selected >= 0) menuGrid_->selectRow(selected);
  loading_ = false;
  ShowPadMenuDishes();
}

void PadToolsWindow::ShowMenuCount() {
  const int row = menuGrid_->currentRow();
  // Only the count cell of the current menu row is rewritten from the presenter's count; with no
  // current row nothing changes.
  if (row >= 0) menuGrid_->item(row, 3)->setText(QString::number(padMenus_->DishCount()));
}

void PadToolsWindow::ShowPadMenuDishes() {
  loading_ = true;
  const auto rows = padMenus_->Dishes();
  menuDishGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < menuDishGrid_->rowCount(); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    menuDishGrid_->setItem(r, 0, ReadOnlyCell(std::to_string(r + 1)));
    menuDishGrid_->setItem(r, 1, ReadOnlyCell(row.pid));
    menuDishGrid_->setItem(r, 2, ReadOnlyCell(row.name));
    menuDishGrid_->setItem(r, 3, ReadOnlyCell(row.unit));
    menuDishGrid_->setItem(r, 4, CheckCell(row.chosen));
  }
  // The category tree is rebuilt together with the dish list, so it follows the presenter's state
  // after each selection, choose-all or clear-all.
  ShowCategoryTree(tree_, padMenus_->Tree());
  loading_ = false;
}

}  // namespace orvanta::waiterhub::app
