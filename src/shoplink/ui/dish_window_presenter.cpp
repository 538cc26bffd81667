/*
 * Runs the dish window without a screen. It builds a two-level category tree from LEIB1, fills a
 * grid with the dishes of the chosen category, and shows the chosen dish's thumbnail, picture,
 * description and medium from its picture set in CaipPic. New and changed dishes go through a
 * modal DishDialogPresenter, and the grid is filled again after each save or delete. State shared
 * across calls: `tree_` with `top_`/`child_`/`categoryId_` for the tree, `rows_`/`row_` for the
 * grid (always ending in one empty row), and `loadingRow_` to silence description edits while the
 * panel is being filled.
 */
#include "shoplink/ui/dish_window_presenter.h"

#include <map>
#include <system_error>

#include "pictures/dish_picture_set.h"
#include "platform/files.h"
#include "shoplink/menu/categories.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/menu/input_checks.h"
#include "shoplink/store/schema.h"
#include "shoplink/ui/category_rows.h"
#include "shoplink/ui/field_checks.h"
#include "text/codec.h"

namespace orvanta::shoplink::ui {
namespace {

using pictures::DishPictureSet;

// A description longer than this is not the description of a dish: it is not loaded.
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;
// Any label containing this mark is drawn red. That covers the node made for an absent parent and
// also any stored category whose name or id happens to contain it.
constexpr char kMissingMark[] = "缺失";
// From this many dishes on, the grid looks each dish's files up in a listing of the picture folder
// instead of asking for five files of each dish (most of which do not exist).
constexpr std::size_t kListFolderFrom = 64;

// Name "热菜" with id "01" gives "热菜(01)"; an absent parent "05" gets "05(缺失)" built separately
// below.
std::string Label(const std::string& name, const std::string& id) { return name + "(" + id + ")"; }

}  // namespace

// Fifteen captions, one per DishColumn value before kDishColumnCount and in the same order, so a
// column added to one needs adding to the other.
const std::vector<std::string>& DishGridHeaders() {
  static const std::vector<std::string> kHeaders{"行号",     "编码", "品名", "单位",   "速查码",
                                                 "所属类别", "单价", "时价", "临时菜", "推荐",
                                                 "图片",     "声音", "堂食", "外卖",   "平台编号"};
  return kHeaders;
}

const std::vector<std::string>& DishUnitChoices() {
  // The first choice is empty so a unit cell can be left blank.
  static const std::vector<std::string> kUnits{"", "份", "例", "个", "瓶", "小份", "大份"};
  return kUnits;
}

// One pass over AllCategories, with `topIndex` mapping a top-level id to its place in `roots`. A
// child finds its parent only if that parent came earlier in the listing; otherwise the child
// lands under a red placeholder.
std::vector<CategoryNode> BuildCategoryTree(store::Database& db) {
  std::vector<CategoryNode> roots;
  std::map<std::string, std::size_t> topIndex;
  for (const menu::Category& category : menu::AllCategories(db)) {
    CategoryNode node;
    node.id = category.id;
    node.label = Label(category.name, category.id);
    node.red = node.label.find(kMissingMark) != std::string::npos;
    if (category.parentId.empty()) {
      topIndex[category.id] = roots.size();
      roots.push_back(std::move(node));
      continue;
    }
    auto parent = topIndex.find(category.parentId);
    if (parent == topIndex.end()) {
      // The parent is not stored: its children gather under a red node of their own.
      CategoryNode missing;
      missing.label = category.parentId + "(" + kMissingMark + ")";
      missing.red = true;
      // Registering the placeholder lets later children of the same absent parent join this node
      // instead of each making a new one.
      parent = topIndex.emplace(category.parentId, roots.size()).first;
      roots.push_back(std::move(missing));
    }
    roots[parent->second].children.push_back(std::move(node));
  }
  return roots;
}

// `pictureFolder_` is declared before `lastFolder_`, so the file dialog can start in the program
// folder (CaipPic's parent).
DishWindowPresenter::DishWindowPresenter(DishWindowView& view, store::LocalStore& store,
                                         std::filesystem::path programFolder,
                                         const pictures::PictureCodec& codec)
    : view_(view),
      store_(store),
      pictureFolder_(std::move(programFolder) / kPictureFolderName),
      codec_(codec),
      lastFolder_(pictureFolder_.parent_path()) {}

// Creates LEIB1 if it is missing, so the category reads below have a table to query.
void DishWindowPresenter::Open() {
  if (!store::TableExists(store_.Db(), "leib1")) {
    store_.Db().Execute(
        "CREATE TABLE LEIB1 (ID VARCHAR(2) PRIMARY KEY, Name VARCHAR(20), EName VARCHAR(20), "
        "ParentID VARCHAR(2))");
  }
  ReloadTree();
  // No category is chosen yet, so the grid holds only the trailing empty row.
  rows_.assign(1, DishGridRow{});
  view_.ShowRows(rows_);
}

void DishWindowPresenter::ReloadTree() {
  tree_ = BuildCategoryTree(store_.Db());
  // Indices are reset and found again because the rebuilt tree may have moved or lost the chosen
  // category; the last node whose id matches wins.
  top_ = child_ = -1;
  // The chosen category stays chosen when it is still there.
  for (std::size_t t = 0; t < tree_.size() && !categoryId_.empty(); ++t) {
    if (tree_[t].id == categoryId_) top_ = static_cast<int>(t);
    for (std::size_t c = 0; c < tree_[t].children.size(); ++c) {
      if (tree_[t].children[c].id == categoryId_) {
        top_ = static_cast<int>(t);
        child_ = static_cast<int>(c);
      }
    }
  }
  view_.ShowTree(tree_);
}

// Out-of-range indices are ignored; child -1 chooses the top node itself.
void DishWindowPresenter::OnNodeSelected(int top, int child) {
  if (top < 0 || top >= static_cast<int>(tree_.size())) return;
  const CategoryNode& topNode = tree_[static_cast<std::size_t>(top)];
  if (child >= static_cast<int>(topNode.children.size())) return;
  top_ = top;
  child_ = child;
  topName_ = topNode.label;
  // A top node leaves `subName_` empty, so its dishes show a blank "所属类别" cell.
  if (child < 0) {
    categoryId_ = topNode.id;
    subName_.clear();
  } else {
    const CategoryNode& node = topNode.children[static_cast<std::size_t>(child)];
    categoryId_ = node.id;
    subName_ = node.label;
  }
  Refill();
}

// Fills only `picture` and `medium`. With a listing, presence is decided from the folder's names
// instead of a file lookup per dish.
DishGridRow DishWindowPresenter::RowOf(const std::string& code,
                                       const pictures::FolderNames* listing) const {
  DishGridRow row;
  if (auto set = DishPictureSet::For(pictureFolder_, code)) {
    if (listing ? set->HasPicture(*listing) : set->HasPicture()) {
      row.picture = set->Picture().string();
    }
    if (auto medium = listing ? set->Medium(*listing) : set->Medium()) {
      row.medium = medium->string();
    }
  }
  return row;
}

// Rebuilds every row from the store, then clears the selection and the side panel, since old row
// indices no longer match.
void DishWindowPresenter::Refill() {
  rows_.clear();
  // A node that stands for a missing category holds no dishes of its own.
  if (!categoryId_.empty()) {
    std::vector<menu::DishRow> dishes = menu::DishRowsInCategory(store_.Db(), categoryId_);
    // A large category looks its files up in one listing of the folder.
    const pictures::FolderNames* listing = dishes.size() >= kListFolderFrom ? &Listing() : nullptr;
    rows_.reserve(dishes.size() + 1);
    for (menu::DishRow& dish : dishes) {
      DishGridRow row = RowOf(dish.id, listing);
      row.key = dish.id;
      row.code = std::move(dish.id);
      row.name = std::move(dish.name);
      row.unit = std::move(dish.unit);
      row.quickCode = std::move(dish.quickCode);
      row.category = subName_;
      row.price = dish.price.ToString();
      row.variablePrice = dish.variablePrice;
      row.freeName = dish.freeName;
      row.recommended = dish.recommended;
      row.dineIn = dish.online;
      row.takeout = dish.takeout;
      row.platformId = std::move(dish.platformId);
      rows_.push_back(std::move(row));
    }
  }
  // The trailing row has an empty key, so SelectedCode, OnModify and OnDelete pass over it.
  rows_.emplace_back();
  row_ = -1;
  view_.ShowRows(rows_);
  ClearPanel();
}

// Listing is cached and keyed by the folder's last write time.
const pictures::FolderNames& DishWindowPresenter::Listing() {
  std::error_code ec;
  const auto changed = std::filesystem::last_write_time(pictureFolder_, ec);
  if (!listed_ || ec || changed != listingTime_) {
    listing_ = pictures::ListPictureFolder(pictureFolder_);
    listingTime_ = changed;
    // After a failed time read `listed_` stays false, so the next call lists again even if the
    // stored time matches.
    listed_ = !ec;
  }
  return listing_;
}

// `loadingRow_` keeps OnDescriptionEdited from treating the cleared text as a user edit. That edit
// would remove the selected dish's description file.
void DishWindowPresenter::ClearPanel() {
  loadingRow_ = true;
  view_.ShowThumbnail({});
  view_.ShowPicture({});
  view_.ShowDescription("");
  view_.ShowMedium("");
  loadingRow_ = false;
}

// Nullopt covers no selection, a stale index and the trailing empty row.
std::optional<std::string> DishWindowPresenter::SelectedCode() const {
  if (row_ < 0 || row_ >= static_cast<int>(rows_.size())) return std::nullopt;
  const std::string& key = rows_[static_cast<std::size_t>(row_)].key;
  if (key.empty()) return std::nullopt;
  return key;
}

// The panel is cleared first, so a row without a code or picture set shows nothing left over from
// the previous row.
void DishWindowPresenter::OnRowSelected(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  row_ = row;
  ClearPanel();
  const auto code = SelectedCode();
  if (!code) return;
  auto set = DishPictureSet::For(pictureFolder_, *code);
  if (!set) return;
  const DishGridRow& values = rows_[static_cast<std::size_t>(row)];
  // The description is read as GBK bytes, capped at kMaxDescriptionBytes, and shown as UTF-8 while
  // edits are muted.
  loadingRow_ = true;
  if (auto description = platform::ReadFile(set->Description(), kMaxDescriptionBytes)) {
    view_.ShowDescription(text::GbkToUtf8(*description));
  }
  loadingRow_ = false;
  // The picture appears only when the grid row recorded one. ShowMedium runs even with an empty
  // path, which clears it.
  if (!values.picture.empty()) {
    view_.ShowThumbnail(set->Thumbnail());
    view_.ShowPicture(values.picture);
  }
  view_.ShowMedium(values.medium);
}

// Saves the description at once, on each edit of the selected dish.
void DishWindowPresenter::OnDescriptionEdited(const std::string& text) {
  if (loadingRow_) return;
  const auto code = SelectedCode();
  if (!code) return;
  auto set = DishPictureSet::For(pictureFolder_, *code);
  if (!set) return;
  if (auto problem = CheckGbkText("简介", text)) {
    view_.Inform(*problem);
    return;
  }
  try {
    // Empty text deletes the file, and its error is dropped, so an already missing file is not
    // reported.
    if (text.empty()) {
      std::error_code ec;
      std::filesystem::remove(set->Description(), ec);
    } else {
      // The text passed CheckGbkText above, so converting it to GBK loses nothing.
      std::filesystem::create_directories(pictureFolder_);
      platform::WriteFileAtomically(set->Description(), text::Utf8ToGbk(text));
    }
  } catch (const std::exception& e) {
    view_.Inform(std::string("简介未能保存：") + e.what());
  }
}

// A dish needs a leaf category: a child node, or a top node with no children.
void DishWindowPresenter::OnNew() {
  const bool hasChildren =
      top_ >= 0 && child_ < 0 && !tree_[static_cast<std::size_t>(top_)].children.empty();
  if (categoryId_.empty() || top_ < 0 || hasChildren) {
    view_.Inform(kChooseSubCategory);
    return;
  }
  catalogue::TProduct dish;
  // A new dish starts with only its category set; the dialog fills the rest.
  dish.SetText(catalogue::DishText::Category, categoryId_);
  DishDialogPresenter dialog(store_, dish, false, pictureFolder_);
  if (!view_.RunDishDialog(dialog)) return;
  Refill();
  view_.FocusGrid();
}

// The dish is loaded again by its key, so the dialog sees stored values and not what the grid
// shows.
void DishWindowPresenter::OnModify(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const std::string key = rows_[static_cast<std::size_t>(row)].key;
  if (key.empty()) return;
  auto dish = menu::LoadDish(store_.Db(), key);
  if (!dish) {
    view_.Inform("品项 [" + key + "] 已不存在。");
    Refill();
    return;
  }
  DishDialogPresenter dialog(store_, *dish, true, pictureFolder_);
  if (view_.RunDishDialog(dialog)) Refill();
}

// Every chosen row is deleted in one transaction; Commit is reached only after every delete
// returned.
void DishWindowPresenter::OnDelete(const std::vector<int>& rows) {
  if (rows.empty()) return;
  const std::string question = "确定要删除选中的 [" + std::to_string(rows.size()) + "] 个品项 么？";
  if (!view_.Confirm(kQuestionTitle, question)) return;
  try {
    store::Transaction transaction(store_.Db());
    for (int row : rows) {
      // Out-of-range indices and the empty trailing row are skipped, so the count in the question
      // can exceed the dishes deleted.
      if (row < 0 || row >= static_cast<int>(rows_.size())) continue;
      const std::string& key = rows_[static_cast<std::size_t>(row)].key;
      if (!key.empty()) menu::DeleteDish(store_.Db(), key);
    }
    transaction.Commit();
  } catch (const std::exception& e) {
    view_.Inform(menu::StoreFailureText(e));
    return;
  }
  Refill();
}

// The tree is reloaded after the modal window closes, because top categories may have been added,
// renamed or removed.
void DishWindowPresenter::OnTopCategories() {
  CategoryRows rows(store_.Db(), "");
  view_.ShowRowWindow(rows);
  ReloadTree();
}

void DishWindowPresenter::OnSubCategories() {
  if (top_ < 0) {
    view_.Inform(kChooseTopCategory);
    return;
  }
  // With a child chosen, the top node is chosen first (refilling the grid), so the window edits
  // that top node's children.
  if (child_ >= 0) OnNodeSelected(top_, -1);
  const CategoryNode& node = tree_[static_cast<std::size_t>(top_)];
  // A node standing for a missing category has no identifier to hold children.
  if (node.id.empty()) {
    view_.Inform(kChooseTopCategory);
    return;
  }
  CategoryRows rows(store_.Db(), node.id, node.label);
  view_.ShowRowWindow(rows);
  ReloadTree();
}

void DishWindowPresenter::OnImportPicture() {
  const auto code = SelectedCode();
  if (!code) return;
  auto set = DishPictureSet::For(pictureFolder_, *code);
  if (!set) return;
  auto file = view_.ChooseFile(kChoosePhoto, kPhotoFilter, lastFolder_);
  if (!file) return;
  // The folder is remembered even if the import then fails, so the next dialog opens there.
  lastFolder_ = file->parent_path();
  auto made = codec_.MakePictureAndThumbnail(*file, kPictureWidth, kThumbnailWidth);
  if (!made) {
    view_.Inform("图片无法读取，未导入：" + made.Reason());
    return;
  }
  try {
    std::filesystem::create_directories(pictureFolder_);
    set->WritePicture(made.Value().picture, made.Value().thumbnail);
  } catch (const std::exception& e) {
    view_.Inform(std::string("图片未能保存：") + e.what());
    return;
  }
  // `row_` is in range here because SelectedCode returned a code.
  DishGridRow& row = rows_[static_cast<std::size_t>(row_)];
  row.picture = set->Picture().string();
  view_.ShowRow(row_, row);
  view_.ShowThumbnail(set->Thumbnail());
  view_.ShowPicture(set->Picture());
}

// The thumbnail is remade from the picture path the grid row recorded, not from a new photo.
void DishWindowPresenter::OnRemakeThumbnail() {
  const auto code = SelectedCode();
  if (!code) return;
  auto set = DishPictureSet::For(pictureFolder_, *code);
  const std::string& picture = rows_[static_cast<std::size_t>(row_)].picture;
  if (!set || picture.empty()) return;
  auto thumbnail = codec_.MakeThumbnail(picture, kThumbnailWidth);
  if (!thumbnail) {
    view_.Inform("图片无法读取，缩略图未生成：" + thumbnail.Reason());
    return;
  }
  try {
    platform::WriteFileAtomically(set->Thumbnail(), thumbnail.Value());
  } catch (const std::exception& e) {
    view_.Inform(std::string("缩略图未能保存：") + e.what());
    return;
  }
  view_.ShowThumbnail(set->Thumbnail());
}

void DishWindowPresenter::OnImportMedium() {
  const auto code = SelectedCode();
  if (!code) return;
  auto set = DishPictureSet::For(pictureFolder_, *code);
  if (!set) return;
  auto file = view_.ChooseFile(kChooseMedium, kMediumFilter, lastFolder_);
  if (!file) return;
  lastFolder_ = file->parent_path();
  // The medium keeps the chosen file's extension, for example ".mp3".
  const std::filesystem::path target = set->MediumWithExtension(file->extension().string());
  // Copied beside its place and then renamed over any earlier copy: a copy cut short never takes
  // the medium's name.
  const std::filesystem::path partial = target.string() + ".partial";
  std::error_code ec;
  std::filesystem::create_directories(pictureFolder_, ec);
  std::filesystem::copy_file(*file, partial, std::filesystem::copy_options::overwrite_existing, ec);
  // The rename happens only after a complete copy, so the target name is never given to a partial
  // file.
  if (!ec) std::filesystem::rename(partial, target, ec);
  if (ec) {
    // Reusing `ec` discards any failure to remove the partial file; the message names the source
    // file.
    std::filesystem::remove(partial, ec);
    view_.Inform("媒体文件未能复制：" + file->string());
    return;
  }
  DishGridRow& row = rows_[static_cast<std::size_t>(row_)];
  row.medium = target.string();
  view_.ShowRow(row_, row);
  view_.ShowMedium(row.medium);
}

// Hands the chosen category id to the wired handler; does nothing while none is set.
void DishWindowPresenter::OnUploadMenu() {
  if (upload_.menu) upload_.menu(categoryId_);
}

void DishWindowPresenter::OnUploadPictures() {
  if (upload_.pictures) upload_.pictures(categoryId_);
}

}  // namespace orvanta::shoplink::ui
