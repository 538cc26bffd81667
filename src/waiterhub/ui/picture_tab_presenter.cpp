/*
 * Handles the picture tab of the dish designer and the shared picture import. A dish's files sit
 * in a DishPictureSet under the program folder's CaipPic, found by its GBK code. English names and
 * memos are kept in the dish extensions profile, and picture widths in the REVUDAD section of
 * radaru.ini. Failures come back as a message, an optional string or a failed Loaded, instead of
 * an exception. The category choices are fixed at construction: choice 0 means all dishes, and
 * choice n is the nth category that has dishes on the menu.
 */
#include "waiterhub/ui/picture_tab_presenter.h"

#include <exception>
#include <system_error>

#include "catalogue/dish_extensions.h"
#include "pictures/dish_picture_set.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/settings/gateway_settings.h"
#include "waiterhub/ui/view_text.h"

namespace orvanta::waiterhub::ui {
namespace {

using platform::Loaded;

// A description file larger than this is not shown.
constexpr std::size_t kMaxDescriptionBytes = std::size_t{64} * 1024;

std::string PathText(const std::filesystem::path& path) { return path.string(); }

// Turns For's refusal of a code that cannot name a file into a failure message, so callers can
// pass Reason() on unchanged.
Loaded<pictures::DishPictureSet> SetOf(const std::filesystem::path& caipPic, std::string_view id) {
  std::optional<pictures::DishPictureSet> set = pictures::DishPictureSet::For(caipPic, id);
  if (!set)
    return Loaded<pictures::DishPictureSet>::Failed("菜品编码不能用作文件名：" + ViewText(id));
  return *set;
}

// A medium's extension as it is named in CaipPic: "." and 1 to 8 letters or digits, in lower case
// (the lookup of a dish's medium knows .wav, .avi, .mp3 and .mp4 so).
std::optional<std::string> MediumExtension(const std::filesystem::path& source) {
  const std::string extension = source.extension().string();
  // The size includes the dot, so 2 to 9 means 1 to 8 characters after it: .MP4 becomes .mp4,
  // x.tar.gz yields .gz, and a file without an extension is refused.
  if (extension.size() < 2 || extension.size() > 9) return std::nullopt;
  std::string lower = ".";
  for (char c : extension.substr(1)) {
    // ASCII ranges are tested directly, so bytes of a GBK name never pass.
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return std::nullopt;
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower;
}

}  // namespace

int PictureWidthOr(std::string_view text, int fallback) {
  // Text that is not a number reads as -1 and falls back: "800" gives 800, while "abc", "0" or
  // anything above kMaxPictureWidth gives the fallback.
  const int width = text::IntDef(text, -1);
  return (width >= 1 && width <= kMaxPictureWidth) ? width : fallback;
}

PictureWidths ReadPictureWidths(const std::filesystem::path& programFolder) {
  const platform::IniFile ini = settings::OpenSettingsFile(programFolder);
  // A missing key is read as the text 1024 or 266 and goes through the same range check; text that
  // fails the check falls to 583 and 260.
  return PictureWidths{
      PictureWidthOr(ini.ReadString(settings::kSettingsSection, "PICSIZE", "1024"), 583),
      PictureWidthOr(ini.ReadString(settings::kSettingsSection, "SMALLPIC", "266"), 260)};
}

Loaded<> ImportDishPicture(const std::filesystem::path& caipPic, std::string_view dishId,
                           const std::filesystem::path& source, const pictures::PictureCodec& codec,
                           PictureWidths widths) {
  // The set is checked first, so a code that cannot name a file fails before the source is
  // decoded.
  auto set = SetOf(caipPic, dishId);
  if (!set) return Loaded<>::Failed(set.Reason());
  auto bytes = codec.MakePictureAndThumbnail(source, widths.picture, widths.thumbnail);
  if (!bytes)
    return Loaded<>::Failed("照片无法读取：" + PathText(source) + " (" + bytes.Reason() + ")");
  try {
    // Picture and thumbnail are both made from the source and handed to the set in one call.
    set.Value().WritePicture(bytes.Value().picture, bytes.Value().thumbnail);
  } catch (const std::exception& e) {
    return Loaded<>::Failed(std::string("图片无法保存：") + e.what());
  }
  return Loaded<>::Ok();
}

PictureTabPresenter::PictureTabPresenter(std::filesystem::path programFolder,
                                         const catalogue::TProductList& menu,
                                         const catalogue::TCategoryList& categories,
                                         const pictures::PictureCodec& codec)
    : folder_(std::move(programFolder)), menu_(menu), categories_(categories), codec_(codec) {
  // Only categories with at least one dish on the menu become choices, in category-list order.
  for (int i = 0; i < categories_.Count(); ++i) {
    if (categories_[i].hasCaip(menu_)) choiceIds_.push_back(categories_[i].ID);
  }
}

std::filesystem::path PictureTabPresenter::CaipPic() const {
  return platform::ResolveName(folder_, "CaipPic");
}

std::vector<std::string> PictureTabPresenter::CategoryChoices() const {
  std::vector<std::string> choices{"<全部>"};
  for (const std::string& id : choiceIds_) {
    choices.push_back(ViewText(categories_[categories_.IndexOf(id)].Name));
  }
  return choices;
}

std::vector<PictureRow> PictureTabPresenter::Rows(int choice) const {
  // Choices out of range, including 0 and negatives, show every dish; choice 2 shows the second
  // category in choiceIds_.
  const bool all = choice <= 0 || choice > static_cast<int>(choiceIds_.size());
  const std::string category =
      all ? std::string() : choiceIds_[static_cast<std::size_t>(choice - 1)];
  std::vector<PictureRow> rows;
  for (int i = 0; i < menu_.Count(); ++i) {
    const catalogue::TProduct& dish = menu_[i];
    if (!all && dish.Category() != category) continue;
    PictureRow row{i, ViewText(dish.PID()), ViewText(dish.Name1()), ViewText(dish.Units()), {}, {}};
    // A dish whose code cannot name a file still gets a row, just without picture or medium.
    if (auto set = pictures::DishPictureSet::For(CaipPic(), dish.PID())) {
      if (set->HasPicture()) row.picture = PathText(set->Picture());
      if (auto medium = set->Medium()) row.medium = PathText(*medium);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

DishDetails PictureTabPresenter::Select(const std::string& pid) const {
  DishDetails details;
  const std::string id = FileText(pid);
  // The extension is read by code before the set is checked, so the English name shows even for a
  // code that For refuses.
  const catalogue::DishExtension extension =
      catalogue::ReadDishExtension(catalogue::OpenDishExtensions(folder_), id);
  details.english = ViewText(extension.eng);
  auto set = pictures::DishPictureSet::For(CaipPic(), id);
  if (!set) return details;
  details.description = ViewText(extension.memo);
  // The profile's memo is preferred; the description file is read only when the memo is empty, and
  // when ReadFile yields nothing the description stays empty.
  if (extension.memo.empty()) {
    details.description =
        ViewText(platform::ReadFile(set->Description(), kMaxDescriptionBytes).value_or(""));
  }
  if (set->HasPicture()) {
    details.picture = PathText(set->Picture());
    details.thumbnail = PathText(set->Thumbnail());
    details.encrypted = !codec_.Decodes(set->Picture());
  }
  if (auto medium = set->Medium()) details.medium = PathText(*medium);
  return details;
}

std::string PictureTabPresenter::PictureWidthText() const {
  // The stored text is shown as it is, valid or not; only the setters check it.
  return ViewText(settings::OpenSettingsFile(folder_).ReadString(settings::kSettingsSection,
                                                                 "PICSIZE", "1024"));
}

std::string PictureTabPresenter::ThumbnailWidthText() const {
  return ViewText(settings::OpenSettingsFile(folder_).ReadString(settings::kSettingsSection,
                                                                 "SMALLPIC", "266"));
}

std::optional<std::string> PictureTabPresenter::SetPictureWidthText(const std::string& text) {
  try {
    // Text that fails the check is saved as 1024 instead of being rejected: "abc" writes
    // PICSIZE=1024.
    settings::OpenSettingsFile(folder_).WriteString(settings::kSettingsSection, "PICSIZE",
                                                    std::to_string(PictureWidthOr(text, 1024)));
  } catch (const std::exception& e) {
    return "设置没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> PictureTabPresenter::SetThumbnailWidthText(const std::string& text) {
  try {
    // Here the fallback is 260, so "abc" writes SMALLPIC=260.
    settings::OpenSettingsFile(folder_).WriteString(settings::kSettingsSection, "SMALLPIC",
                                                    std::to_string(PictureWidthOr(text, 260)));
  } catch (const std::exception& e) {
    return "设置没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> PictureTabPresenter::SetEnglishName(const std::string& pid,
                                                               const std::string& english) {
  const std::string id = FileText(pid);
  // A code that is not file-safe is ignored: nothing is saved and no message comes back.
  if (!pictures::IsSafeDishId(id)) return std::nullopt;
  try {
    platform::IniFile ini = catalogue::OpenDishExtensions(folder_);
    catalogue::DishExtension extension = catalogue::ReadDishExtension(ini, id);
    extension.eng = FileText(english);
    catalogue::WriteDishExtension(ini, id, extension);
  } catch (const std::exception& e) {
    return "英文名没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> PictureTabPresenter::SetDescription(const std::string& pid,
                                                               const std::string& description) {
  auto set = SetOf(CaipPic(), FileText(pid));
  if (!set) return set.Reason();
  const std::string gbk = FileText(description);
  try {
    // An empty description deletes the file; a failed delete is ignored and the memo is still
    // cleared.
    if (gbk.empty()) {
      std::error_code ec;
      std::filesystem::remove(set.Value().Description(), ec);
    } else {
      platform::WriteFileAtomically(set.Value().Description(), gbk);
    }
    // The file keeps its line breaks, while the memo written below is flattened to one line, and
    // Select shows the memo first.
    platform::IniFile ini = catalogue::OpenDishExtensions(folder_);
    catalogue::DishExtension extension = catalogue::ReadDishExtension(ini, set.Value().Id());
    // On one line: each CR LF becomes one blank.
    std::string memo = gbk;
    // The search resumes at the replaced position, so "a\r\n\r\nb" becomes "a  b" with two blanks;
    // a lone LF is kept.
    for (std::size_t at = memo.find("\r\n"); at != std::string::npos; at = memo.find("\r\n", at)) {
      memo.replace(at, 2, " ");
    }
    extension.memo = memo;
    catalogue::WriteDishExtension(ini, set.Value().Id(), extension);
  } catch (const std::exception& e) {
    return "简介没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

Loaded<> PictureTabPresenter::ImportPicture(const std::string& pid,
                                            const std::filesystem::path& source,
                                            const std::string& widthText,
                                            const std::string& thumbnailWidthText) {
  // Unlike the width setters, text that fails the check falls to 583 and 260 here.
  return ImportDishPicture(
      CaipPic(), FileText(pid), source, codec_,
      PictureWidths{PictureWidthOr(widthText, 583), PictureWidthOr(thumbnailWidthText, 260)});
}

Loaded<> PictureTabPresenter::RemakeThumbnail(const std::string& pid,
                                              const std::string& thumbnailWidthText) {
  auto set = SetOf(CaipPic(), FileText(pid));
  if (!set) return Loaded<>::Failed(set.Reason());
  if (!set.Value().HasPicture()) return Loaded<>::Failed("没有图片：" + pid);
  // The thumbnail is remade from the stored picture, at the newly given width.
  auto thumbnail =
      codec_.MakeThumbnail(set.Value().Picture(), PictureWidthOr(thumbnailWidthText, 260));
  if (!thumbnail) return Loaded<>::Failed("图片无法读取：" + thumbnail.Reason());
  try {
    platform::WriteFileAtomically(set.Value().Thumbnail(), thumbnail.Value());
  } catch (const std::exception& e) {
    return Loaded<>::Failed(std::string("缩略图无法保存：") + e.what());
  }
  return Loaded<>::Ok();
}

Loaded<> PictureTabPresenter::DeletePicture(const std::string& pid) {
  auto set = SetOf(CaipPic(), FileText(pid));
  if (!set) return Loaded<>::Failed(set.Reason());
  try {
    set.Value().MarkPictureDeleted();
  } catch (const std::exception& e) {
    return Loaded<>::Failed(std::string("图片无法删除：") + e.what());
  }
  return Loaded<>::Ok();
}

Loaded<std::string> PictureTabPresenter::ImportMedium(const std::string& pid,
                                                      const std::filesystem::path& source) {
  using Result = Loaded<std::string>;
  auto set = SetOf(CaipPic(), FileText(pid));
  if (!set) return Result::Failed(set.Reason());
  const std::optional<std::string> extension = MediumExtension(source);
  if (!extension) return Result::Failed("不支持的媒体文件：" + PathText(source));
  // The target is built from the lower-case extension, so a.MP4 is stored as the dish's .mp4
  // medium.
  const std::filesystem::path target = set.Value().MediumWithExtension(*extension);
  std::filesystem::path partial = target;
  partial += ".part";
  std::error_code ec;
  // copy_file overwrites ec, so a failed create_directories is not reported on its own; only the
  // copy's outcome decides.
  std::filesystem::create_directories(target.parent_path(), ec);
  // Copied beside the target and renamed over it: a device fetching the medium meanwhile gets the
  // old copy or the new one.
  std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (!ec) std::filesystem::rename(partial, target, ec);
  if (ec) {
    std::error_code ignored;
    // The partial copy is removed after any failure, so no .part file is left behind.
    std::filesystem::remove(partial, ignored);
    return Result::Failed("媒体文件无法复制：" + PathText(source) + " (" + ec.message() + ")");
  }
  // On success the medium's path comes back for the view.
  return PathText(target);
}

}  // namespace orvanta::waiterhub::ui
