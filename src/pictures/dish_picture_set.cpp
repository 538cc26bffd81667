/*
 * Maps a dish code to the paths of its files in a picture folder and reads, writes, marks deleted
 * or renames them. A set is only made through For, which refuses codes that could name files
 * outside the folder. Every path is the folder joined with the code plus a fixed suffix. Existence
 * is checked either file by file or against a listing read once with readdir.
 */
#include "pictures/dish_picture_set.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace orvanta::pictures {
namespace {

// Five bytes, "NULL" and a zero, which is within kNoPictureSize, so a marked picture reads as
// none.
constexpr std::string_view kDeletedPicture{"NULL\0", 5};

}  // namespace

bool IsSafeDishId(std::string_view id) {
  // Any "..", also inside a code such as "a..b", is refused.
  if (id.empty() || id == "." || id.find("..") != std::string_view::npos) return false;
  for (char c : id) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so GBK dish codes are accepted.
    if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\') return false;
  }
  return true;
}

std::optional<DishPictureSet> DishPictureSet::For(std::filesystem::path folder,
                                                  std::string_view id) {
  if (!IsSafeDishId(id)) return std::nullopt;
  return DishPictureSet(std::move(folder), std::string(id));
}

std::filesystem::path DishPictureSet::Named(std::string_view suffix) const {
  std::string name = id_;
  name += suffix;
  return folder_ / name;
}

std::filesystem::path DishPictureSet::Picture() const { return Named(".bmp"); }
std::filesystem::path DishPictureSet::SecondPicture() const { return Named("s.bmp"); }
std::filesystem::path DishPictureSet::Thumbnail() const { return Named("t.bmp"); }
std::filesystem::path DishPictureSet::Description() const { return Named("m.txt"); }

std::filesystem::path DishPictureSet::MediumWithExtension(std::string_view extension) const {
  return Named(extension);
}

bool DishPictureSet::HasPicture() const {
  // One stat for the kind and the size: grids ask this for thousands of dishes at once.
  struct stat info;
  if (::stat(Picture().c_str(), &info) != 0) return false;
  // More than 10 bytes: the 5-byte deleted marker and an empty file count as no picture.
  return S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kNoPictureSize;
}

template <typename Exists>
std::optional<std::filesystem::path> DishPictureSet::FindMedium(Exists exists) const {
  // A .wav wins outright; among the others each hit overwrites the last, so with .avi and .mp4
  // both present .mp4 is returned.
  if (exists(".wav")) return Named(".wav");
  std::optional<std::filesystem::path> found;
  for (std::string_view extension : {".avi", ".mp3", ".mp4"}) {
    if (exists(extension)) found = Named(extension);
  }
  return found;
}

std::optional<std::filesystem::path> DishPictureSet::Medium() const {
  return FindMedium([this](std::string_view extension) {
    std::error_code ec;
    return std::filesystem::exists(Named(extension), ec);
  });
}

std::optional<std::filesystem::path> DishPictureSet::Medium(const FolderNames& listing) const {
  return FindMedium([this, &listing](std::string_view extension) {
    std::string name = id_;
    name += extension;
    return listing.contains(name);
  });
}

bool DishPictureSet::HasPicture(const FolderNames& listing) const {
  // The listing only shows presence; the stat still checks kind and size, and is spent only on
  // listed dishes.
  return listing.contains(id_ + ".bmp") && HasPicture();
}

FolderNames ListPictureFolder(const std::filesystem::path& folder) {
  FolderNames names;
  // readdir itself: a directory_iterator builds a whole path for each of tens of thousands of
  // entries.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  names.reserve(4096);
  while (const dirent* entry = ::readdir(dir)) names.emplace(entry->d_name);
  ::closedir(dir);
  return names;
}

void DishPictureSet::WritePicture(std::string_view jpeg, std::string_view thumbnailBmp) const {
  // Each file is replaced whole, but not the pair together: a failure on the picture leaves the
  // new thumbnail with the old picture.
  platform::WriteFileAtomically(Thumbnail(), thumbnailBmp);
  platform::WriteFileAtomically(Picture(), jpeg);
}

void DishPictureSet::MarkPictureDeleted() const {
  platform::WriteFileAtomically(Picture(), kDeletedPicture);
  platform::WriteFileAtomically(Thumbnail(), kDeletedPicture);
}

void DishPictureSet::MoveTo(const DishPictureSet& target) const {
  // Moving a set onto itself would delete its own files in the removal pass below.
  if (target.folder_ == folder_ && target.id_ == id_) return;
  using Part = std::filesystem::path (DishPictureSet::*)() const;
  constexpr std::array<Part, 4> kParts{&DishPictureSet::Picture, &DishPictureSet::SecondPicture,
                                       &DishPictureSet::Thumbnail, &DishPictureSet::Description};
  std::error_code ec;
  // Target files go first, errors ignored, so a part the source lacks leaves no stale file under
  // the target's name.
  for (Part part : kParts) std::filesystem::remove((target.*part)(), ec);
  for (Part part : kParts) {
    auto from = (this->*part)();
    // A part that does not exist, or cannot be checked, is skipped; rename then sets the error
    // code afresh.
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, (target.*part)(), ec);
    if (ec) throw std::runtime_error("cannot move " + from.string() + ": " + ec.message());
  }
}

}  // namespace orvanta::pictures
