#include "qtshell/qt_picture_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <algorithm>

namespace orvanta::qtshell {
namespace {

using platform::Loaded;

// Qt's allocation limit in megabytes for one decoded image (64 megapixels at 4 bytes a pixel).
constexpr int kAllocationLimitMb = 256;
constexpr int kJpegQuality = 85;

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A decoded photo and the size it has in its file (the heights are scaled from that one).
struct Decoded {
  QImage image;
  QSize original;
};

// Decodes `source`. With `neededWidth`, a format that can decode at a reduced scale (JPEG: 1/2,
// 1/4 or 1/8 in its own transform) is decoded at the smallest scale still at least that wide:
// a camera's photo made into a 1024-wide picture costs a quarter of the work and memory.
Loaded<Decoded> Decode(const std::filesystem::path& source, int neededWidth = 0) {
  QImageReader reader(QtPath(source));
  reader.setAllocationLimit(kAllocationLimitMb);
  QSize size = reader.size();
  if (size.isValid() &&
      static_cast<long long>(size.width()) * size.height() > QtPictureCodec::kMaxPixels) {
    return Loaded<Decoded>::Failed("image too large: " + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()));
  }
  if (neededWidth > 0 && size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    int scale = 8;
    while (scale > 1 && size.width() / scale < neededWidth) scale /= 2;
    if (scale > 1) reader.setScaledSize(QSize(size.width() / scale, size.height() / scale));
  }
  QImage image = reader.read();
  if (image.isNull()) return Loaded<Decoded>::Failed(reader.errorString().toStdString());
  const QSize original = size.isValid() ? size : image.size();
  return Decoded{std::move(image), original};
}

Loaded<QImage> ScaledToWidth(const QImage& image, QSize original, int width) {
  int height = pictures::ScaledHeight(original.width(), original.height(), width);
  if (height <= 0)
    return Loaded<QImage>::Failed("image cannot be scaled to a width of " + std::to_string(width));
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Loaded<std::string> Encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return Loaded<std::string>::Failed(writer.errorString().toStdString());
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A BMP of 24 bits a pixel: Qt writes 24-bit rows for any image without a palette.
Loaded<std::string> ThumbnailOf(const QImage& image, QSize original, int width) {
  auto scaled = ScaledToWidth(image, original, width);
  if (!scaled) return Loaded<std::string>::Failed(scaled.Reason());
  return Encode(scaled.Value().convertToFormat(QImage::Format_RGB888), "bmp", -1);
}

}  // namespace

Loaded<pictures::PictureBytes> QtPictureCodec::MakePictureAndThumbnail(
    const std::filesystem::path& source, int pictureWidth, int thumbnailWidth) const {
  using Result = Loaded<pictures::PictureBytes>;
  auto decoded = Decode(source, std::max(pictureWidth, thumbnailWidth));
  if (!decoded) return Result::Failed(decoded.Reason());
  const QSize original = decoded.Value().original;
  auto picture = ScaledToWidth(decoded.Value().image, original, pictureWidth);
  if (!picture) return Result::Failed(picture.Reason());
  // A thumbnail no wider than the picture is scaled from the picture: a small image to scale.
  const bool fromPicture = thumbnailWidth <= pictureWidth;
  auto thumbnail =
      ThumbnailOf(fromPicture ? picture.Value() : decoded.Value().image, original, thumbnailWidth);
  if (!thumbnail) return Result::Failed(thumbnail.Reason());
  decoded = Loaded<Decoded>::Failed("released");  // the photo's memory goes before the encode
  auto jpeg = Encode(picture.Value().convertToFormat(QImage::Format_RGB888), "jpeg", kJpegQuality);
  if (!jpeg) return Result::Failed(jpeg.Reason());
  return pictures::PictureBytes{std::move(jpeg).Value(), std::move(thumbnail).Value()};
}

Loaded<std::string> QtPictureCodec::MakeThumbnail(const std::filesystem::path& source,
                                                  int thumbnailWidth) const {
  auto decoded = Decode(source, thumbnailWidth);
  if (!decoded) return Loaded<std::string>::Failed(decoded.Reason());
  return ThumbnailOf(decoded.Value().image, decoded.Value().original, thumbnailWidth);
}

bool QtPictureCodec::Decodes(const std::filesystem::path& source) const {
  return static_cast<bool>(Decode(source));
}

}  // namespace orvanta::qtshell
