/*
 * Tests QtPictureCodec on images drawn with Qt in a per-test temporary folder. It covers a picture
 * and a thumbnail made together at given widths, and a thumbnail made alone from a stored picture.
 * It also covers refusal of input that is no image, is empty, is the deletion marker, claims too
 * many pixels, or would scale to zero height. Photo draws a dark green image with a yellow
 * top-left quarter and saves it in the asked format, so checks can see both the size and that
 * content kept its place.
 */
#include "qtshell/qt_picture_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvanta::qtshell {
namespace {

namespace fs = std::filesystem;

class QtPictureCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::path(::testing::TempDir()) /
        ("codec-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Photo(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The temporary QPainter is destroyed at the end of the statement, so the painting is finished
    // before the save.
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    auto path = folder_ / (std::string("photo.") + format);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
  }
  fs::path File(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }
  static QImage Decoded(const std::string& bytes, const char* format) {
    // A failed decode gives a null image, whose size then fails the size checks.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), format);
  }
  static int LittleEndian16(const std::string& bytes, std::size_t at) {
    // Two bytes read low byte first, as BMP header fields are stored.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  }

  fs::path folder_;
  QtPictureCodec codec_;
};

TEST_F(QtPictureCodecTest, MakesAJpegPictureAndA24BitBmpThumbnailAtTheirWidths) {
  for (const char* format : {"png", "jpg", "bmp"}) {
    auto made = codec_.MakePictureAndThumbnail(Photo(300, 200, format), 1024, 266);
    ASSERT_TRUE(made) << format << ": " << made.Reason();
    const auto& bytes = made.Value();
    ASSERT_GE(bytes.picture.size(), 3u);
    EXPECT_EQ(bytes.picture.substr(0, 3), "\xFF\xD8\xFF") << "JPEG data despite the .bmp name";
    QImage picture = Decoded(bytes.picture, "jpeg");
    EXPECT_EQ(picture.size(), QSize(1024, 682)) << format;  // 200 * 1024 / 300 = 682.67

    ASSERT_GE(bytes.thumbnail.size(), 54u);
    EXPECT_EQ(bytes.thumbnail.substr(0, 2), "BM");
    // Offset 28 is the bit count in the BMP info header.
    EXPECT_EQ(LittleEndian16(bytes.thumbnail, 28), 24) << "bits a pixel";
    QImage thumbnail = Decoded(bytes.thumbnail, "bmp");
    EXPECT_EQ(thumbnail.size(), QSize(266, 177)) << format;  // 177.33
    // Scaling keeps what is where: the yellow quarter stays top left.
    EXPECT_GT(qRed(thumbnail.pixel(10, 10)), 200);
    // Near the bottom-right corner the dark green has little red, so a flipped image would fail
    // one of these two checks.
    EXPECT_LT(qRed(thumbnail.pixel(250, 170)), 60);
  }
}

TEST_F(QtPictureCodecTest, TheThumbnailAloneIsMadeFromAStoredPicture) {
  auto made = codec_.MakePictureAndThumbnail(Photo(480, 360, "png"), 1024, 240);
  ASSERT_TRUE(made);
  auto stored = File("1001.bmp", made.Value().picture);  // JPEG data under the .bmp name
  auto thumbnail = codec_.MakeThumbnail(stored, 260);
  ASSERT_TRUE(thumbnail) << thumbnail.Reason();
  // 360·260/480 = 195 exactly, with no rounding.
  EXPECT_EQ(Decoded(thumbnail.Value(), "bmp").size(), QSize(260, 195));
  EXPECT_TRUE(codec_.Decodes(stored));
}

TEST_F(QtPictureCodecTest, RefusesWhatIsNoImageOrTooLargeToDecode) {
  std::string bmpBomb(54, '\0');  // a BMP header claiming 30,000 x 30,000 pixels, no pixels
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmpBomb[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  };
  bmpBomb[0] = 'B';
  bmpBomb[1] = 'M';
  // File size and pixel offset are both 54, so no pixel bytes follow; 40 is the info header size,
  // followed by width, height, one plane and 24 bits.
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 30000);
  put32(22, 30000);
  bmpBomb[26] = 1;
  bmpBomb[28] = 24;

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"text.jpg", "this is no picture at all"},
      {"empty.jpg", ""},
      {"deleted.bmp", std::string("NULL\0", 5)},
      {"bomb.bmp", bmpBomb},
  };
  for (const auto& c : cases) {
    auto path = File(c.name, c.bytes);
    auto made = codec_.MakePictureAndThumbnail(path, 1024, 240);
    EXPECT_FALSE(made) << c.name;
    EXPECT_FALSE(made.Reason().empty()) << c.name;
    EXPECT_FALSE(codec_.Decodes(path)) << c.name;
  }
  // A file that does not exist is refused as well.
  EXPECT_FALSE(codec_.MakePictureAndThumbnail(folder_ / "missing.jpg", 1024, 240));
}

TEST_F(QtPictureCodecTest, AnImageTooNarrowToScaleIsRefused) {
  // 1·240/4000 rounds down to zero rows, so the image cannot be scaled.
  EXPECT_FALSE(codec_.MakePictureAndThumbnail(Photo(4000, 1, "png"), 1024, 240));
}

}  // namespace
}  // namespace orvanta::qtshell
