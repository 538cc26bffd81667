#pragma once
// The files of one dish in the picture folder (CaipPic), named after the dish's code:
//   <id>.bmp   the picture (JPEG data despite the extension)
//   <id>s.bmp  a second picture
//   <id>t.bmp  the thumbnail (a BMP)
//   <id>m.txt  the description
//   <id>.wav/.avi/.mp3/.mp4 (or another extension) the medium
// waiterhub's pad menu designer and shoplink's dish window both keep them; devices fetch them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvanta::pictures {

// A picture file of this size or less counts as no picture (a deleted one holds "NULL" and a zero).
inline constexpr std::uintmax_t kNoPictureSize = 10;

// The names of the files in a picture folder, read in one listing.
using FolderNames = std::unordered_set<std::string>;
// Empty when the folder cannot be read.
FolderNames ListPictureFolder(const std::filesystem::path& folder);

// Whether `id` can name files inside the folder: not empty, no folder separator, no "..", no
// control character. A dish code that cannot has no picture set.
bool IsSafeDishId(std::string_view id);

class DishPictureSet {
 public:
  // nullopt when `id` is not a safe file name (see IsSafeDishId).
  static std::optional<DishPictureSet> For(std::filesystem::path folder, std::string_view id);

  const std::string& Id() const { return id_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Picture() const;
  std::filesystem::path SecondPicture() const;
  std::filesystem::path Thumbnail() const;
  std::filesystem::path Description() const;
  // `<id>` + extension (".wav", ...), for a medium imported from a file with that extension.
  std::filesystem::path MediumWithExtension(std::string_view extension) const;

  // The picture file holds more than kNoPictureSize bytes.
  bool HasPicture() const;
  // `<id>`.wav when it exists, otherwise whichever of .avi, .mp3, .mp4 exists (the last of them).
  std::optional<std::filesystem::path> Medium() const;
  // The same two, the files looked up in the folder's listing instead of one by one (a grid of
  // thousands of dishes: one listing costs a few system calls, each dish's lookups six).
  bool HasPicture(const FolderNames& listing) const;
  std::optional<std::filesystem::path> Medium(const FolderNames& listing) const;

  // Writes the picture and the thumbnail, each replaced whole. Throws std::runtime_error.
  void WritePicture(std::string_view jpeg, std::string_view thumbnailBmp) const;
  // A deleted picture: the picture and the thumbnail each hold "NULL" and a zero byte.
  void MarkPictureDeleted() const;
  // The set follows a changed dish code: `target`'s picture, second picture, thumbnail and
  // description are deleted, then ours are renamed to `target`'s names. Media keep their names.
  // Throws std::runtime_error when a file cannot be moved (the ones before it are moved).
  void MoveTo(const DishPictureSet& target) const;

 private:
  DishPictureSet(std::filesystem::path folder, std::string id)
      : folder_(std::move(folder)), id_(std::move(id)) {}
  std::filesystem::path Named(std::string_view suffix) const;
  template <typename Exists>
  std::optional<std::filesystem::path> FindMedium(Exists exists) const;

  std::filesystem::path folder_;
  std::string id_;
};

}  // namespace orvanta::pictures
