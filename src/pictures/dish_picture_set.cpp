#include "pictures/dish_picture_set.h"

#include <array>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace orvanta::pictures {
namespace {

constexpr std::string_view kDeletedPicture{"NULL\0", 5};

}  // namespace

bool IsSafeDishId(std::string_view id) {
  if (id.empty() || id == "." || id.find("..") != std::string_view::npos) return false;
  for (char c : id) {
    auto byte = static_cast<unsigned char>(c);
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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Picture(), ec)) return false;
  auto size = std::filesystem::file_size(Picture(), ec);
  return !ec && size > kNoPictureSize;
}

std::optional<std::filesystem::path> DishPictureSet::Medium() const {
  std::error_code ec;
  if (auto wav = Named(".wav"); std::filesystem::exists(wav, ec)) return wav;
  std::optional<std::filesystem::path> found;
  for (std::string_view extension : {".avi", ".mp3", ".mp4"}) {
    if (auto medium = Named(extension); std::filesystem::exists(medium, ec)) found = medium;
  }
  return found;
}

void DishPictureSet::WritePicture(std::string_view jpeg, std::string_view thumbnailBmp) const {
  platform::WriteFileAtomically(Thumbnail(), thumbnailBmp);
  platform::WriteFileAtomically(Picture(), jpeg);
}

void DishPictureSet::MarkPictureDeleted() const {
  platform::WriteFileAtomically(Picture(), kDeletedPicture);
  platform::WriteFileAtomically(Thumbnail(), kDeletedPicture);
}

void DishPictureSet::MoveTo(const DishPictureSet& target) const {
  if (target.folder_ == folder_ && target.id_ == id_) return;
  using Part = std::filesystem::path (DishPictureSet::*)() const;
  constexpr std::array<Part, 4> kParts{&DishPictureSet::Picture, &DishPictureSet::SecondPicture,
                                       &DishPictureSet::Thumbnail, &DishPictureSet::Description};
  std::error_code ec;
  for (Part part : kParts) std::filesystem::remove((target.*part)(), ec);
  for (Part part : kParts) {
    auto from = (this->*part)();
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, (target.*part)(), ec);
    if (ec) throw std::runtime_error("cannot move " + from.string() + ": " + ec.message());
  }
}

}  // namespace orvanta::pictures
