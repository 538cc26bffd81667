#pragma once
// The tab "菜品图片" of the pad menu designer: each dish's picture set in CaipPic (picture,
// thumbnail, medium), its English name and description, and the widths PICSIZE and SMALLPIC.
// Texts and paths to and from the view are UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/category.h"
#include "catalogue/product.h"
#include "pictures/picture_codec.h"
#include "platform/loaded.h"

namespace orvanta::waiterhub::ui {

// The widths pictures are made at: PICSIZE (583 when it is no width) and SMALLPIC (260).
struct PictureWidths {
  int picture = 1024;
  int thumbnail = 266;
};
// A width field's value: a whole number of 1 to kMaxPictureWidth pixels, else `fallback`.
inline constexpr int kMaxPictureWidth = 4096;
int PictureWidthOr(std::string_view text, int fallback);
// The widths as the window's fields show them from radaru.ini.
PictureWidths ReadPictureWidths(const std::filesystem::path& programFolder);

// Makes the dish's picture and thumbnail from the photo `source` and writes both whole: what the
// window's import and "waiterhub-admin pictures import" do. Failed with the reason (a photo that
// does not decode, an id that names no file in CaipPic, a failed write); the earlier files stay.
platform::Loaded<> ImportDishPicture(const std::filesystem::path& caipPic, std::string_view dishId,
                                     const std::filesystem::path& source,
                                     const pictures::PictureCodec& codec, PictureWidths widths);

struct PictureRow {
  int position = 0;  // in the menu
  std::string pid, name, unit;
  std::string picture;  // the picture's path when the dish has one (shown yellow, with "删除")
  std::string medium;   // the medium's path
};

struct DishDetails {
  std::string english, description;
  std::string picture, thumbnail;  // paths; empty without a picture
  bool encrypted = false;          // "已加密": the picture does not decode
  std::string medium;
};

class PictureTabPresenter {
 public:
  PictureTabPresenter(std::filesystem::path programFolder, const catalogue::TProductList& menu,
                      const catalogue::TCategoryList& categories,
                      const pictures::PictureCodec& codec);

  // "<全部>" and the categories that have a dish, in list order.
  std::vector<std::string> CategoryChoices() const;
  // The dishes of a choice (0: all), in menu order.
  std::vector<PictureRow> Rows(int choice) const;
  DishDetails Select(const std::string& pid) const;

  std::string PictureWidthText() const;    // "照片宽度："
  std::string ThumbnailWidthText() const;  // "缩略图宽度："
  // Each change writes PICSIZE (1024 when it is no width) or SMALLPIC (260).
  std::optional<std::string> SetPictureWidthText(const std::string& text);
  std::optional<std::string> SetThumbnailWidthText(const std::string& text);

  std::optional<std::string> SetEnglishName(const std::string& pid, const std::string& english);
  std::optional<std::string> SetDescription(const std::string& pid, const std::string& text);

  // The import from a photo with the widths typed in the fields.
  platform::Loaded<> ImportPicture(const std::string& pid, const std::filesystem::path& source,
                                   const std::string& widthText,
                                   const std::string& thumbnailWidthText);
  // "缩略图": the thumbnail made again from the picture.
  platform::Loaded<> RemakeThumbnail(const std::string& pid, const std::string& thumbnailWidthText);
  // "删除": the picture and thumbnail hold "NULL" and a zero byte.
  platform::Loaded<> DeletePicture(const std::string& pid);
  // "导入媒体": the copy's path.
  platform::Loaded<std::string> ImportMedium(const std::string& pid,
                                             const std::filesystem::path& source);

 private:
  std::filesystem::path CaipPic() const;

  std::filesystem::path folder_;
  const catalogue::TProductList& menu_;
  const catalogue::TCategoryList& categories_;
  const pictures::PictureCodec& codec_;
  std::vector<std::string> choiceIds_;  // behind CategoryChoices, from index 1
};

}  // namespace orvanta::waiterhub::ui
