/*
 * Tests DishPictureSet, which finds a dish's picture, second picture, thumbnail, text and media
 * files by id in one folder, together with the id check and the height scaling it uses. Each
 * fixture test gets a fresh folder named after the test under the gtest temporary folder, removed
 * again afterwards. Write and Read work on raw bytes in that folder, and Set builds a set for an
 * id that For must accept.
 */
#include "pictures/dish_picture_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/picture_codec.h"
#include "platform/files.h"

namespace orvanta::pictures {
namespace {

namespace fs = std::filesystem;

class DishPictureSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the folder keeps tests apart; remove_all first clears files a run left
    // behind without tearing down.
    folder_ = fs::path(::testing::TempDir()) /
              ("pictures-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    // A missing file reads as "<missing>", so a failed comparison shows a readable value.
    return platform::ReadFile(folder_ / name).value_or("<missing>");
  }
  // The optional is dereferenced unchecked, so only ids that For accepts may be passed.
  DishPictureSet Set(const std::string& id) { return *DishPictureSet::For(folder_, id); }

  fs::path folder_;
};

TEST(DishIdTest, OnlyNamesInsideTheFolderAreSafe) {
  struct Case {
    std::string id;
    bool safe;
  };
  // Refused are empty, . and .., any slash or backslash, .. anywhere inside a name, NUL and tab;
  // high bytes pass.
  const Case cases[] = {
      {"1001", true},
      {"A-12", true},
      {"\xB2\xCB", true},  // a GBK character
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"..\\1001", false},
      {"x..y", false},
      {std::string("1\0"
                   "2",
                   3),
       false},
      {"tab\there", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeDishId(c.id), c.safe) << c.id;
  // For refuses an unsafe id by returning no set at all.
  EXPECT_FALSE(DishPictureSet::For("/tmp", "../etc").has_value());
}

TEST(ScaledHeightTest, RoundsDownInIntegerArithmetic) {
  struct Case {
    int width, height, target, expected;
  };
  // The height is height times target divided by width, rounded down: 2000·1024/3000 = 682.67
  // gives 682 and 999·266/1000 = 265.7 gives 265. 10000×1 scaled to 240 gives 0, and a zero width
  // gives 0 rather than a division.
  const Case cases[] = {
      {3000, 2000, 1024, 682},  // 682.67 rounded down
      {3000, 2000, 240, 160},     {1000, 999, 266, 265}, {640, 480, 640, 480},
      {30000, 30000, 1024, 1024},  // no overflow in the product
      {10000, 1, 240, 0},         {0, 100, 240, 0},      {100, 100, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledHeight(c.width, c.height, c.target), c.expected)
        << c.width << "x" << c.height << " to " << c.target;
  }
}

TEST_F(DishPictureSetTest, APictureNeedsMoreThanTenBytes) {
  auto set = Set("1001");
  EXPECT_FALSE(set.HasPicture());
  Write("1001.bmp", std::string(10, 'x'));
  EXPECT_FALSE(set.HasPicture());
  // Ten bytes is still no picture; the eleventh byte makes one.
  Write("1001.bmp", std::string(11, 'x'));
  EXPECT_TRUE(set.HasPicture());
  set.MarkPictureDeleted();
  EXPECT_FALSE(set.HasPicture());
  // Deleting writes a five-byte marker into the picture and the thumbnail rather than removing
  // them; at five bytes it stays under what a picture needs.
  EXPECT_EQ(Read("1001.bmp"), std::string("NULL\0", 5));
  EXPECT_EQ(Read("1001t.bmp"), std::string("NULL\0", 5));
}

TEST_F(DishPictureSetTest, TheWaveWinsOverOtherMediaAndTheLastOfTheOthersOverTheRest) {
  auto set = Set("7");
  EXPECT_FALSE(set.Medium().has_value());
  Write("7.avi", "a");
  Write("7.mp4", "m");
  // Of .avi and .mp4, .mp4 is chosen, and the .wav written next beats both.
  EXPECT_EQ(set.Medium(), folder_ / "7.mp4");
  Write("7.wav", "w");
  EXPECT_EQ(set.Medium(), folder_ / "7.wav");
}

TEST_F(DishPictureSetTest, MovingFollowsANewCodeAndLeavesMediaWhereTheyAre) {
  Write("1.bmp", "picture of one");
  Write("1s.bmp", "second of one");
  Write("1t.bmp", "thumb of one");
  Write("1m.txt", "about one");
  Write("1.mp4", "video");
  Write("2.bmp", "old picture of two");
  Write("2m.txt", "old text of two");
  // The picture, second, thumbnail and text files replace the target's, while the .mp4 stays under
  // id 1.
  Set("1").MoveTo(Set("2"));
  EXPECT_EQ(Read("2.bmp"), "picture of one");
  EXPECT_EQ(Read("2s.bmp"), "second of one");
  EXPECT_EQ(Read("2t.bmp"), "thumb of one");
  EXPECT_EQ(Read("2m.txt"), "about one");
  EXPECT_FALSE(fs::exists(folder_ / "1.bmp"));
  EXPECT_EQ(Read("1.mp4"), "video");
  EXPECT_FALSE(fs::exists(folder_ / "2.mp4"));
}

TEST_F(DishPictureSetTest, MovingASetWithoutFilesDeletesTheTargetsOldOnes) {
  Write("9.bmp", "stale");
  Set("8").MoveTo(Set("9"));
  // The target's files go even when the source has none to put in their place.
  EXPECT_FALSE(fs::exists(folder_ / "9.bmp"));
}

}  // namespace
}  // namespace orvanta::pictures
