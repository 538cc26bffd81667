#pragma once
// The dish window "品项资料维护" without a screen: the category tree, the dish grid of the chosen
// category, the side panel of the chosen dish (thumbnail, picture, description, medium), the dish
// dialog for new and changed dishes, deleting dishes, the category windows, and a dish's picture
// set in CaipPic (picture and thumbnail from a photo, the thumbnail made again, the medium copied).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pictures/dish_picture_set.h"
#include "pictures/picture_codec.h"
#include "shoplink/store/local_store.h"
#include "shoplink/ui/dish_dialog_presenter.h"
#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kDishWindowCaption[] = "品项资料维护";
inline constexpr char kChooseSubCategory[] = "请选择小类新增菜品！";
inline constexpr char kChooseTopCategory[] = "请选择大类";
inline constexpr char kChoosePhoto[] = "选择照片";
inline constexpr char kPhotoFilter[] = "jpg File (*.jpg)";
inline constexpr char kChooseMedium[] = "选择媒体文件";
inline constexpr char kMediumFilter[] = "媒体文件 (*.avi *.wav *.mpg *.mp3 *.mp4)";
inline constexpr char kPictureFolderName[] = "CaipPic";
inline constexpr int kPictureWidth = 1024;
inline constexpr int kThumbnailWidth = 240;

// The grid's columns, in order.
enum DishColumn {
  kColRowKey,      // "行号": the code the row was loaded with
  kColCode,        // "编码"
  kColName,        // "品名"
  kColUnit,        // "单位" (a list)
  kColQuickCode,   // "速查码"
  kColCategory,    // "所属类别"
  kColPrice,       // "单价"
  kColVarPrice,    // "时价" (check box)
  kColVarName,     // "临时菜" (check box)
  kColRecommend,   // "推荐" (check box)
  kColPicture,     // "图片" (button)
  kColMedium,      // "声音" (button)
  kColDineIn,      // "堂食" (check box)
  kColTakeout,     // "外卖" (check box)
  kColPlatformId,  // "平台编号"
  kDishColumnCount
};
const std::vector<std::string>& DishGridHeaders();
// What the "单位" cells offer.
const std::vector<std::string>& DishUnitChoices();

struct CategoryNode {
  std::string id;     // empty for a node standing for a missing category
  std::string label;  // name + "(" + id + ")"
  bool red = false;   // the label says "缺失"
  std::vector<CategoryNode> children;
};

struct DishGridRow {
  std::string key;  // "行号"; empty in the row that waits at the end
  std::string code, name, unit, quickCode, category, price;
  bool variablePrice = false, freeName = false, recommended = false, dineIn = false,
       takeout = false;
  std::string picture;  // the picture's path when there is one (the cell is yellow)
  std::string medium;   // the medium's path when there is one (yellow)
  std::string platformId;
};

class DishWindowView {
 public:
  virtual ~DishWindowView() = default;
  virtual void ShowTree(const std::vector<CategoryNode>& roots) = 0;
  virtual void ShowRows(const std::vector<DishGridRow>& rows) = 0;
  virtual void ShowRow(int row, const DishGridRow& values) = 0;
  // An empty path clears the image.
  virtual void ShowThumbnail(const std::filesystem::path& file) = 0;
  virtual void ShowPicture(const std::filesystem::path& file) = 0;
  virtual void ShowDescription(const std::string& text) = 0;
  virtual void ShowMedium(const std::string& path) = 0;
  virtual void Inform(const std::string& text) = 0;
  // OK/Cancel; true for OK.
  virtual bool Confirm(const std::string& caption, const std::string& question) = 0;
  virtual std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                          const std::string& filter,
                                                          const std::filesystem::path& folder) = 0;
  // The dish dialog, modally; true when it saved.
  virtual bool RunDishDialog(DishDialogPresenter& dialog) = 0;
  // The category window ("类别大类设置", "小类设置 - …") over its rows, modally.
  virtual void ShowRowWindow(RowTable& categories) = 0;
  virtual void FocusGrid() = 0;
};

// Where the online buttons ("上传菜谱", "上传图片") hand their work; empty until the online store
// is wired, and their buttons stay disabled.
struct OnlineUpload {
  std::function<void(const std::string& categoryId)> menu;
  std::function<void(const std::string& categoryId)> pictures;
};

class DishWindowPresenter {
 public:
  // `programFolder` holds CaipPic; `codec` makes pictures and thumbnails from photos.
  DishWindowPresenter(DishWindowView& view, store::LocalStore& store,
                      std::filesystem::path programFolder, const pictures::PictureCodec& codec);

  // Opening: LEIB1 made when missing, the tree loaded, the grid empty.
  void Open();
  void ReloadTree();

  // A tree node chosen: `top` the top-level node's index, `child` the child's (-1: the top node).
  void OnNodeSelected(int top, int child);
  void OnRowSelected(int row);
  void OnDescriptionEdited(const std::string& text);
  void OnNew();
  void OnModify(int row);
  void OnDelete(const std::vector<int>& rows);
  void OnTopCategories();
  void OnSubCategories();
  void OnImportPicture();
  void OnRemakeThumbnail();
  void OnImportMedium();

  void SetOnlineUpload(OnlineUpload upload) { upload_ = std::move(upload); }
  bool UploadAvailable() const { return upload_.menu && upload_.pictures; }
  void OnUploadMenu();
  void OnUploadPictures();

  const std::vector<CategoryNode>& Tree() const { return tree_; }
  const std::vector<DishGridRow>& Rows() const { return rows_; }
  const std::string& SelectedCategory() const { return categoryId_; }
  int SelectedRow() const { return row_; }
  const std::filesystem::path& PictureFolder() const { return pictureFolder_; }

 private:
  void Refill();
  DishGridRow RowOf(const std::string& code, const pictures::FolderNames* listing) const;
  // The selected row's code when it has one.
  std::optional<std::string> SelectedCode() const;
  void ClearPanel();
  // The picture folder's listing, read again only when the folder changed since (its time of
  // last change, which every file added, removed or renamed in it moves).
  const pictures::FolderNames& Listing();

  DishWindowView& view_;
  store::LocalStore& store_;
  std::filesystem::path pictureFolder_;
  const pictures::PictureCodec& codec_;
  OnlineUpload upload_;
  std::vector<CategoryNode> tree_;
  std::vector<DishGridRow> rows_;
  int top_ = -1;
  int child_ = -1;
  std::string categoryId_;
  std::string topName_;
  std::string subName_;
  int row_ = -1;
  bool loadingRow_ = false;
  std::filesystem::path lastFolder_;
  pictures::FolderNames listing_;
  std::filesystem::file_time_type listingTime_{};
  bool listed_ = false;
};

// The category tree of LEIB1 rows (each top-level category before its children): a child whose
// parent is not there goes under a red node "<parent>(缺失)".
std::vector<CategoryNode> BuildCategoryTree(store::Database& db);

}  // namespace orvanta::shoplink::ui
