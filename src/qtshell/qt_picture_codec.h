#pragma once
// Dish pictures and thumbnails through Qt's image I/O (QtGui only: no display needed, so the admin
// command lines use it as the windows do). Decoding is bounded: a photo that claims more pixels
// than kMaxPixels, or would take more memory than Qt's allocation limit, is refused before it is
// decoded (a decompression bomb costs nothing).
#include "pictures/picture_codec.h"

namespace orvanta::qtshell {

class QtPictureCodec final : public pictures::PictureCodec {
 public:
  // 64 megapixels: three times a 24-megapixel camera's photo.
  static constexpr long long kMaxPixels = 64LL * 1000 * 1000;

  platform::Loaded<pictures::PictureBytes> MakePictureAndThumbnail(
      const std::filesystem::path& source, int pictureWidth, int thumbnailWidth) const override;
  platform::Loaded<std::string> MakeThumbnail(const std::filesystem::path& source,
                                              int thumbnailWidth) const override;
  bool Decodes(const std::filesystem::path& source) const override;
};

}  // namespace orvanta::qtshell
