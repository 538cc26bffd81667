/*
 * Tests the picture tab presenter against a temporary home folder. Importing a photo should write
 * a JPEG picture and a 24-bit BMP thumbnail into CaipPic at the configured widths. Bad or
 * oversized photos are refused and leave the earlier picture untouched, while tiny and deleted
 * pictures count as absent. Media and texts go to their own files, unsafe dish ids write nothing,
 * and the width fields and category list are also checked. The fixture draws solid-colour photos
 * with Qt and reads files back in a stated format.
 */
#include "waiterhub/ui/picture_tab_presenter.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include "catalogue/dish_extensions.h"
#include "platform/files.h"
#include "qtshell/qt_picture_codec.h"
#include "waiterhub/ui/pad_tools_fixture.h"

namespace orvanta::waiterhub::ui {
namespace {

using orvanta::testing::G;

class PictureTabTest : public ::testing::Test, protected testing::PadToolsFixture {
 protected:
  // Qt picks the file format from the name's suffix, so "photo.png" is saved as a PNG; a failed
  // save is reported but the path is still returned.
  std::filesystem::path Photo(const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const std::filesystem::path path = home_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path;
  }
  // The format is given explicitly because the picture file is named .bmp yet holds JPEG data, so
  // guessing from the suffix would misread it.
  QImage Load(const std::filesystem::path& path, const char* format) {
    QImage image;
    image.load(QString::fromStdString(path.string()), format);
    return image;
  }
  std::string Bytes(const char* name) {
    return platform::ReadFile(home_ / name).value_or("<none>");
  }

  qtshell::QtPictureCodec codec_;
  // Declared after codec_, so the codec exists before the presenter that holds it is built.
  PictureTabPresenter p_{home_.Path(), *menu_, categories_, codec_};
};

TEST_F(PictureTabTest, ImportMakesAJpegPictureAndA24BitBmpThumbnailAtTheFieldWidths) {
  home_.Write("CaipPic/.keep", "");
  const auto photo = Photo("photo.png", 3000, 2001);
  ASSERT_TRUE(p_.ImportPicture("02001", photo, "600", "abc"));  // no integer: 260
  // The picture keeps the .bmp name even though its content is a JPEG.
  const std::string picture = Bytes("CaipPic/02001.bmp");
  // These three bytes are the JPEG start-of-image marker.
  EXPECT_EQ(picture.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(Load(home_ / "CaipPic/02001.bmp", "jpeg").size(), QSize(600, 400));  // 2001×600/3000
  const std::string thumbnail = Bytes("CaipPic/02001t.bmp");
  ASSERT_GT(thumbnail.size(), 30u);
  EXPECT_EQ(thumbnail.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(thumbnail[28]), 24);  // bits a pixel
  // The thumbnail height is 2001×260/3000 = 173.4, expected as 173.
  EXPECT_EQ(Load(home_ / "CaipPic/02001t.bmp", "bmp").size(), QSize(260, 173));

  // Rows(0) lists every dish, and index 1 is dish 02001.
  const auto rows = p_.Rows(0);
  EXPECT_NE(rows[1].picture, "");
  const DishDetails details = p_.Select("02001");
  EXPECT_FALSE(details.encrypted);
  EXPECT_NE(details.thumbnail, "");

  ASSERT_TRUE(p_.RemakeThumbnail("02001", "100"));
  // The height 2001×100/3000 = 66.7 is expected as 66, so heights are truncated, not rounded.
  EXPECT_EQ(Load(home_ / "CaipPic/02001t.bmp", "bmp").size(), QSize(100, 66));
}

TEST_F(PictureTabTest, BadPhotosAreRefusedAndTheEarlierPictureStays) {
  const auto photo = Photo("photo.png", 300, 200);
  ASSERT_TRUE(p_.ImportPicture("02001", photo, "100", "50"));
  // Kept so the test can show that none of the four refused imports below changed the stored
  // picture.
  const std::string before = Bytes("CaipPic/02001.bmp");
  const std::string png = platform::ReadFile(photo).value();
  // Only the first half of a valid PNG.
  home_.Write("truncated.png", png.substr(0, png.size() / 2));
  home_.Write("text.jpg", "no picture at all");
  // A PNG header claiming 30,000 × 30,000 pixels: refused before it is decoded.
  std::string bomb = png.substr(0, 33);
  const char size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
  // Bytes 16 to 23 of a PNG hold the IHDR width and height; only those are replaced, and the rest
  // of the file is kept.
  bomb.replace(16, 8, size, 8);
  home_.Write("bomb.png", bomb + png.substr(33));
  // missing.jpg is never written, so it covers a photo that does not exist.
  for (const char* name : {"truncated.png", "text.jpg", "bomb.png", "missing.jpg"}) {
    EXPECT_FALSE(p_.ImportPicture("02001", home_ / name, "100", "50")) << name;
  }
  EXPECT_EQ(Bytes("CaipPic/02001.bmp"), before);
}

TEST_F(PictureTabTest, DeletedAndTenBytePicturesCountAsNone) {
  // Exactly ten bytes is still treated as no picture.
  home_.Write("CaipPic/02001.bmp", "0123456789");
  EXPECT_EQ(p_.Rows(0)[1].picture, "");
  // Eleven bytes counts as a picture, even though it holds no image.
  home_.Write("CaipPic/02001.bmp", "0123456789A");
  EXPECT_NE(p_.Rows(0)[1].picture, "");
  EXPECT_TRUE(p_.Select("02001").encrypted);  // holds no image: "已加密"
  ASSERT_TRUE(p_.DeletePicture("02001"));
  // Deleting writes a five-byte marker to both files instead of removing them, and five bytes is
  // under the eleven needed to count as a picture.
  EXPECT_EQ(Bytes("CaipPic/02001.bmp"), std::string("NULL\0", 5));
  EXPECT_EQ(Bytes("CaipPic/02001t.bmp"), std::string("NULL\0", 5));
  EXPECT_EQ(p_.Rows(0)[1].picture, "");
}

TEST_F(PictureTabTest, TheMediumIsTheWavElseTheLastOfAviMp3Mp4) {
  home_.Write("clip.AVI", "avi");
  home_.Write("clip.mp4", "mp4");
  home_.Write("voice.wav", "wav");
  // The upper-case .AVI extension is stored in lower case.
  ASSERT_TRUE(p_.ImportMedium("01001", home_ / "clip.AVI"));
  EXPECT_EQ(Bytes("CaipPic/01001.avi"), "avi");
  ASSERT_TRUE(p_.ImportMedium("01001", home_ / "clip.mp4"));
  // With both an .avi and an .mp4 present, the .mp4 is the one shown.
  EXPECT_EQ(std::filesystem::path(p_.Rows(0)[0].medium).filename(), "01001.mp4");
  ASSERT_TRUE(p_.ImportMedium("01001", home_ / "voice.wav"));
  // A .wav beats both of the earlier video files.
  EXPECT_EQ(std::filesystem::path(p_.Select("01001").medium).filename(), "01001.wav");
  EXPECT_FALSE(p_.ImportMedium("01001", home_ / "voice"));  // no extension
}

TEST_F(PictureTabTest, EnglishNameAndDescriptionGoToTheExtensionFileAndTheTextFile) {
  EXPECT_EQ(p_.SetEnglishName("02001", "Kung Pao Chicken"), std::nullopt);
  EXPECT_EQ(p_.SetDescription("02001", "花生\r\n鸡丁"), std::nullopt);
  // The text file keeps the CRLF line break.
  EXPECT_EQ(Bytes("CaipPic/02001m.txt"), G("花生\r\n鸡丁"));
  const auto extension =
      catalogue::ReadDishExtension(catalogue::OpenDishExtensions(home_.Path()), "02001");
  EXPECT_EQ(extension.eng, "Kung Pao Chicken");
  // In the extension file's memo, the CRLF becomes a single space.
  EXPECT_EQ(extension.memo, G("花生 鸡丁"));
  EXPECT_EQ(p_.Select("02001").english, "Kung Pao Chicken");
  EXPECT_EQ(p_.SetDescription("02001", ""), std::nullopt);
  // An empty description removes the text file instead of writing an empty one.
  EXPECT_FALSE(std::filesystem::exists(home_ / "CaipPic/02001m.txt"));
}

TEST_F(PictureTabTest, DishIdsThatWouldLeaveCaipPicWriteNothing) {
  const auto photo = Photo("photo.png", 30, 20);
  // Covers both kinds of separator, a parent reference and an embedded NUL; the explicit length of
  // 3 keeps the NUL inside the string.
  for (const std::string& id :
       std::vector<std::string>{"../x", "a/b", "a\\b", "..", std::string("a\0b", 3)}) {
    // The free import function is checked directly, with its own widths, as well as through the
    // presenter.
    EXPECT_FALSE(ImportDishPicture(home_ / "CaipPic", id, photo, codec_, {20, 10})) << id;
    EXPECT_FALSE(p_.DeletePicture(id));
    EXPECT_FALSE(p_.ImportMedium(id, photo));
    // For these ids SetDescription returns a message instead of nullopt.
    EXPECT_TRUE(p_.SetDescription(id, "x"));
  }
  EXPECT_FALSE(std::filesystem::exists(home_ / "x.bmp"));
  // Not even the CaipPic folder gets created.
  EXPECT_FALSE(std::filesystem::exists(home_ / "CaipPic"));
}

TEST_F(PictureTabTest, WidthFieldsWriteTheirSettings) {
  // With nothing stored yet, the fields show 1024 and 266.
  EXPECT_EQ(p_.PictureWidthText(), "1024");
  EXPECT_EQ(p_.ThumbnailWidthText(), "266");
  p_.SetPictureWidthText("800");
  p_.SetThumbnailWidthText("x");
  EXPECT_EQ(p_.PictureWidthText(), "800");
  // A non-integer gives 260, not the 266 shown when nothing is stored.
  EXPECT_EQ(p_.ThumbnailWidthText(), "260");
  // The new width is written to the settings that ReadPictureWidths reads.
  EXPECT_EQ(ReadPictureWidths(home_.Path()).picture, 800);
  p_.SetPictureWidthText("99999");  // past any screen: the default
  EXPECT_EQ(p_.PictureWidthText(), "1024");
}

TEST_F(PictureTabTest, CategoryChoicesListTheCategoriesWithDishes) {
  // The first choice is the all-dishes entry; the number passed to Rows is an index into these
  // choices.
  EXPECT_EQ(p_.CategoryChoices(), (std::vector<std::string>{"<全部>", "凉菜", "热菜"}));
  const auto hot = p_.Rows(2);
  ASSERT_EQ(hot.size(), 2u);
  EXPECT_EQ(hot[0].pid, "02001");
  EXPECT_EQ(hot[0].position, 1);
}

}  // namespace
}  // namespace orvanta::waiterhub::ui
