#pragma once
// Making a dish's picture and thumbnail from a photo: the picture is JPEG data (quality 85) at the
// picture width, the thumbnail a 24-bit BMP at the thumbnail width, each height scaled from the
// photo's in integer arithmetic. The windows and the admin command lines make them alike through
// this interface; qtshell::QtPictureCodec does it with Qt's image I/O.
#include <filesystem>
#include <string>

#include "platform/loaded.h"

namespace orvanta::pictures {

// The height of an image `sourceWidth` × `sourceHeight` scaled to `targetWidth`, rounded down
// (0 for an image without a width).
int ScaledHeight(int sourceWidth, int sourceHeight, int targetWidth);

struct PictureBytes {
  std::string picture;    // JPEG, quality 85, `pictureWidth` wide
  std::string thumbnail;  // BMP, 24 bits a pixel, `thumbnailWidth` wide
};

class PictureCodec {
 public:
  virtual ~PictureCodec() = default;

  // Both images from the photo at `source`, decoded once. Failed (with the reason) for a file that
  // cannot be read, is no image, is truncated, or is too large to decode safely.
  virtual platform::Loaded<PictureBytes> MakePictureAndThumbnail(
      const std::filesystem::path& source, int pictureWidth, int thumbnailWidth) const = 0;

  // The thumbnail alone, made again from a stored picture.
  virtual platform::Loaded<std::string> MakeThumbnail(const std::filesystem::path& source,
                                                      int thumbnailWidth) const = 0;

  // Whether the file decodes as an image (a picture that does not is shown as encrypted).
  virtual bool Decodes(const std::filesystem::path& source) const = 0;
};

}  // namespace orvanta::pictures
