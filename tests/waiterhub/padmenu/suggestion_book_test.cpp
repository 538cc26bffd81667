/*
 * Tests SuggestionBook, which keeps named suggestion rows with a person count, each holding
 * categories of dishes, in Wiz.dat. Open reads the file and reports through Problem(): an absent
 * or readable file converts to true. Content that is no suggestion book converts to false, opens
 * as an empty book, and is copied unchanged to Wiz.dat.bad at the first Save. Edits change the
 * book in memory. Save writes Bytes(), which is XML declared as GBK but stored as UTF-16LE without
 * a byte order mark.
 */
#include "waiterhub/padmenu/suggestion_book.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"

#include <unistd.h>

namespace orvanta::waiterhub::padmenu {
namespace {

using orvanta::testing::G;

class SuggestionBookTest : public ::testing::Test {
 protected:
  std::filesystem::path Wiz() const { return home_ / "CaipPic/Wiz.dat"; }
  orvanta::testing::TempFolder home_;
};

TEST_F(SuggestionBookTest, TheStoredFormIsUtf16WithoutMarkDeclaredGbk) {
  auto book = SuggestionBook::Open(home_ / "CaipPic");
  // With no file yet, Problem() still converts to true, because a missing book is no failure.
  EXPECT_TRUE(book.Problem());
  book.Add(G("双人餐"));
  book.AddDish(0, "0901", G("凉菜"), "01001");
  book.Save();
  const std::string bytes = platform::ReadFile(Wiz()).value();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");
  // Add gives the first row id "1" and persons "1". AddDish creates the category with f3 "0" and
  // the dish with f2 "1" and f3 "0".
  EXPECT_EQ(text::Utf16LeToUtf8(bytes),
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
            "<orvanta>\n"
            "  <data>\n"
            "    <row id=\"1\" name=\"双人餐\" rens=\"1\">\n"
            "      <cate f1=\"0901\" f2=\"凉菜\" f3=\"0\">\n"
            "        <gds f1=\"01001\" f2=\"1\" f3=\"0\" />\n"
            "      </cate>\n"
            "    </row>\n"
            "  </data>\n"
            "</orvanta>\n");
}

TEST_F(SuggestionBookTest, ReadsTheMarkAndLeadingZeroVariantsAndSingleByteText) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GBK\"?><orvanta><data><row id=\"1\" name=\"套\" "
      "rens=\"2\"/></data></orvanta>";
  const std::string utf16 = text::Utf8ToUtf16Le(xml);
  for (const std::string& bytes :
       {utf16, "\xFF\xFE" + utf16, std::string(1, '\0') + utf16, G(xml)}) {
    home_.Write("CaipPic/Wiz.dat", bytes);
    auto book = SuggestionBook::Open(home_ / "CaipPic");
    ASSERT_TRUE(book.Problem()) << book.Problem().Reason();
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(book.List()[0].name, G("套"));
    EXPECT_EQ(book.List()[0].persons, "2");
  }
}

TEST_F(SuggestionBookTest, AFileThatIsNoSuggestionBookIsKeptAsBadAtTheFirstSave) {
  for (const std::string& bytes :
       {std::string("not xml at all"), std::string("<other/>"), std::string(17u << 20, '<')}) {
    home_.Write("CaipPic/Wiz.dat", bytes);
    auto book = SuggestionBook::Open(home_ / "CaipPic");
    EXPECT_FALSE(book.Problem());
    EXPECT_EQ(book.Count(), 0);
    book.Add("A");
    book.Save();
    EXPECT_EQ(platform::ReadFile(home_ / "CaipPic/Wiz.dat.bad").value(), bytes);
    EXPECT_EQ(SuggestionBook::Open(home_ / "CaipPic").Count(), 1);
  }
}

TEST_F(SuggestionBookTest, MissingAttributesReadAsEmpty) {
  home_.Write("CaipPic/Wiz.dat",
              "<orvanta><data><row><cate><gds f1=\"01001\"/></cate></row></data></orvanta>");
  auto book = SuggestionBook::Open(home_ / "CaipPic");
  ASSERT_EQ(book.Count(), 1);
  const auto lines = book.Lines(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].dishId, "01001");
  EXPECT_EQ(lines[0].quantity, "");
  EXPECT_FALSE(lines[0].byDefault);
  book.SetQuantity(0, "01001", "3");
  EXPECT_EQ(book.Lines(0)[0].quantity, "3");
}

// A new row's id is the row count after the add. Remove A and add B: B is "1". Add C and D, giving
// ids 2 and 3. Remove B: two rows remain. Add E: three rows, so E gets "3", the same as D.
TEST_F(SuggestionBookTest, IdsCountTheRowsAfterTheAddSoTheyRepeatAfterADeletion) {
  auto book = SuggestionBook::Open(home_ / "CaipPic");
  book.Add("A");
  book.Remove(0);
  EXPECT_EQ(book.Count(), 0);
  book.Add("B");
  EXPECT_EQ(book.List()[0].id, "1");
  book.Add("C");
  book.Add("D");
  book.Remove(0);
  book.Add("E");
  const auto list = book.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].id, "3");
  EXPECT_EQ(list[2].id, "3");
}

TEST_F(SuggestionBookTest, DishesJoinTheirCategoryAndLeaveItEmptyWhenRemoved) {
  auto book = SuggestionBook::Open(home_ / "CaipPic");
  book.Add("A");
  // A dish joins the existing category with the same id, and the name passed then is ignored.
  // Lines lists dishes category by category: 01001, 01002, 01001, then 02001.
  book.AddDish(0, "01", "Cold", "01001");
  book.AddDish(0, "02", "Hot", "02001");
  book.AddDish(0, "01", "ignored", "01002");
  book.AddDish(0, "01", "ignored", "01001");  // the same dish twice
  auto lines = book.Lines(0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].dishId, "01001");
  EXPECT_EQ(lines[3].categoryName, "Hot");
  book.SetByDefault(0, "01001", true);  // the first 01001 of each category
  lines = book.Lines(0);
  EXPECT_TRUE(lines[0].byDefault);
  EXPECT_FALSE(lines[2].byDefault);
  // RemoveDish takes every line with the id, so both copies of 01001 go.
  book.RemoveDish(0, "01001");
  book.RemoveDish(0, "02001");
  lines = book.Lines(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].dishId, "01002");
  // Category 02 lost its only dish but stays in the XML as an empty element.
  EXPECT_NE(text::Utf16LeToUtf8(book.Bytes()).find("<cate f1=\"02\" f2=\"Hot\" f3=\"0\" />"),
            std::string::npos);
}

TEST_F(SuggestionBookTest, AReadOnlyFolderKeepsTheEarlierFile) {
  // Root ignores the permission bits, so Save would succeed and the test would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  auto book = SuggestionBook::Open(home_ / "CaipPic");
  book.Add("A");
  book.Save();
  const std::string before = platform::ReadFile(Wiz()).value();
  std::filesystem::permissions(
      home_ / "CaipPic", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  book.Add("B");
  EXPECT_THROW(book.Save(), std::runtime_error);
  std::filesystem::permissions(home_ / "CaipPic", std::filesystem::perms::owner_all);
  // The failed Save leaves the earlier file byte for byte as it was.
  EXPECT_EQ(platform::ReadFile(Wiz()).value(), before);
}

}  // namespace
}  // namespace orvanta::waiterhub::padmenu
