#include "qtshell/qt_picture_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

namespace orvanta::qtshell {
namespace {

using platform::Loaded;

// Qt's allocation limit in megabytes for one decoded image (64 megapixels at 4 bytes a pixel).
constexpr int kAllocationLimitMb = 256;
constexpr int kJpegQuality = 85;

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

Loaded<QImage> Decode(const std::filesystem::path& source) {
  QImageReader reader(QtPath(source));
  reader.setAllocationLimit(kAllocationLimitMb);
  QSize size = reader.size();
  if (size.isValid() &&
      static_cast<long long>(size.width()) * size.height() > QtPictureCodec::kMaxPixels) {
    return Loaded<QImage>::Failed("image too large: " + std::to_string(size.width()) + "x" +
                                  std::to_string(size.height()));
  }
  QImage image = reader.read();
  if (image.isNull()) return Loaded<QImage>::Failed(reader.errorString().toStdString());
  return image;
}

Loaded<QImage> ScaledToWidth(const QImage& image, int width) {
  int height = pictures::ScaledHeight(image.width(), image.height(), width);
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
Loaded<std::string> ThumbnailOf(const QImage& image, int width) {
  auto scaled = ScaledToWidth(image, width);
  if (!scaled) return Loaded<std::string>::Failed(scaled.Reason());
  return Encode(scaled.Value().convertToFormat(QImage::Format_RGB888), "bmp", -1);
}

}  // namespace

Loaded<pictures::PictureBytes> QtPictureCodec::MakePictureAndThumbnail(
    const std::filesystem::path& source, int pictureWidth, int thumbnailWidth) const {
  using Result = Loaded<pictures::PictureBytes>;
  auto image = Decode(source);
  if (!image) return Result::Failed(image.Reason());
  auto thumbnail = ThumbnailOf(image.Value(), thumbnailWidth);
  if (!thumbnail) return Result::Failed(thumbnail.Reason());
  auto picture = ScaledToWidth(image.Value(), pictureWidth);
  if (!picture) return Result::Failed(picture.Reason());
  image = Loaded<QImage>::Failed("released");  // the photo's memory goes before the encode
  auto jpeg = Encode(picture.Value().convertToFormat(QImage::Format_RGB888), "jpeg", kJpegQuality);
  if (!jpeg) return Result::Failed(jpeg.Reason());
  return pictures::PictureBytes{std::move(jpeg).Value(), std::move(thumbnail).Value()};
}

Loaded<std::string> QtPictureCodec::MakeThumbnail(const std::filesystem::path& source,
                                                  int thumbnailWidth) const {
  auto image = Decode(source);
  if (!image) return Loaded<std::string>::Failed(image.Reason());
  return ThumbnailOf(image.Value(), thumbnailWidth);
}

bool QtPictureCodec::Decodes(const std::filesystem::path& source) const {
  return static_cast<bool>(Decode(source));
}

}  // namespace orvanta::qtshell
