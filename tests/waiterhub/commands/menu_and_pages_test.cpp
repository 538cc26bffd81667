// setcaipu (switching the program-wide menu safely) and htmcx (query pages filled by the front
// desk, scrambled with the query page key).
#include <gtest/gtest.h>

#include "waiterhub/commands/catalogue_fixture.h"
#include "waiterhub/commands/menu_commands.h"
#include "waiterhub/commands/query_pages.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;
using protocol::Unscramble;
using text::DecodeBase64;

namespace {

using Lines = std::vector<std::string>;

// Reads back the goods codes of the menu list the catalogue currently serves, keeping their order
// so that comparisons also check order.
class SetMenuTest : public CatalogueCommandTest {
 protected:
  std::vector<std::string> MenuCodes() {
    std::vector<std::string> codes;
    const catalogue::TMenuList& menu = catalogue_->MenuList();
    for (int i = 0; i < menu.Count(); ++i) codes.emplace_back(menu[i].GdsCode());
    return codes;
  }
};

TEST_F(SetMenuTest, SwitchesTheMenuAndItsSetDishes) {
  WriteRows<catalogue::DishRow>(
      {{"05001", "05", G("米饭"), "2", G("碗  碗  "), "0", "", "MF", "", ""}}, "txt\\lunch.TXT");
  // setcaipu takes the menu id in <m>, and its answer echoes that id as caipuid.
  ASSERT_TRUE(Send(Request(kPda, "setcaipu", "<m>lunch</m>")));
  EXPECT_EQ(Outline(), "caipuid=lunch");
  EXPECT_EQ(client_->LogText(), G("设置菜谱 lunch完成!"));
  // The set list added its set dish again, which the lunch menu lacks.
  EXPECT_EQ(MenuCodes(), (std::vector<std::string>{"05001", "99999", "01"}));
  EXPECT_EQ(catalogue_->MenuList().MenuID, "lunch");

  // Dish queries now read the lunch menu.
  ASSERT_TRUE(Send(Request(kPda, "query", "<t>caip</t>")));
  // Three rows, matching the three codes of the switched list, show that the query no longer reads
  // the old menu.
  EXPECT_EQ(Records("row").size(), 3u);
}

// Each id fails in its own way: a file that is missing, a file holding only blank lines, and two
// names containing a path separator. All of them give code 117 with the same generic describe,
// while the log names the id.
TEST_F(SetMenuTest, AMenuThatCannotServeIsRefusedWithCode117AndTheOldMenuStays) {
  home_.Write("txt/empty.TXT", "\r\n   \r\n");
  const std::vector<std::string> before = MenuCodes();
  // The address is taken before any attempt, so the check inside the loop tests identity and not
  // just equal contents.
  const catalogue::TMenuList* menu = &catalogue_->MenuList();
  for (const std::string id : {"missing", "empty", "../txt/lunch", "a\\b"}) {
    ASSERT_TRUE(Send(Request(kPda, "setcaipu", "<m>" + id + "</m>"))) << id;
    pugi::xml_node data = Answer().child("data");
    EXPECT_STREQ(data.child_value("successful"), "0") << id;
    EXPECT_STREQ(data.child_value("code"), "117") << id;
    EXPECT_EQ(ErrorDescribe(), G("操作异常，请检查后重试！"));
    EXPECT_TRUE(client_->LogText().starts_with(G("设置菜谱 ") + id + G("失败!")))
        << client_->LogText();
    // The very same menu object: a request queued behind this one keeps working with it.
    EXPECT_EQ(&catalogue_->MenuList(), menu);
    EXPECT_EQ(MenuCodes(), before);
  }
}

TEST(PageTemplateTest, FillsPlaceholdersInAnyCase) {
  const Lines rlines = {"CHAX", "first", "second", "third"};
  const std::pair<const char*, const char*> cases[] = {
      {"<b>/STRING1/</b>", "<b>first</b>"},
      {"/string2//String3/", "secondthird"},
      {"/STRING3/ /STRING9/!", "third !"},  // past the R-file: empty
      {"/STRING0/ /STRING01/ /STRING/ /STRING1 /STRINGx/",
       "/STRING0/ /STRING01/ /STRING/ "
       "/STRING1 /STRINGx/"},
      {"a/b/STRING2/", "a/bsecond"},
      {"/STRING1234567890/", "/STRING1234567890/"},
      {"", ""}};
  for (const auto& [page, filled] : cases) {
    EXPECT_EQ(commands::FillPageTemplate(page, rlines), std::string(filled)) << page;
  }
}

// Replacement is a single pass, so a value that itself looks like a placeholder is copied out
// unchanged.
TEST(PageTemplateTest, ValuesAreNotSearchedAgain) {
  EXPECT_EQ(commands::FillPageTemplate("/STRING1/", {"CHAX", "/STRING2/", "x"}), "/STRING2/");
}

// 1000 placeholders times a 100000-byte value make exactly 100,000,000 bytes. A bound of 10u<<20
// (10,485,760) gives no result, while 100u<<20 (104,857,600) is enough.
TEST(PageTemplateTest, AThousandPlaceholdersStayWithinTheBound) {
  std::string page;
  for (int i = 0; i < 1000; ++i) page += "/STRING1/";
  const Lines rlines = {"CHAX", std::string(100000, 'x')};
  EXPECT_FALSE(commands::FillPageTemplate(page, rlines, 10u << 20));
  const std::optional<std::string> filled = commands::FillPageTemplate(page, rlines, 100u << 20);
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->size(), 100000000u);
}

class QueryPageTest : public CatalogueCommandTest {
 protected:
  static std::string PageRequest(const std::string& file) {
    return Request(kPda, "htmcx", "<file>" + file + "</file><p2>2024-01-02</p2><p3>A</p3>");
  }

  // The page sent in `encrypt`, unscrambled with `key`.
  std::string Page(const std::string& key = std::string(commands::kBuiltInQueryPageKey)) {
    // The encrypt field is decoded from Base64. A decode failure fails the test, and Page then
    // unscrambles an empty string.
    const std::optional<std::string> bytes =
        DecodeBase64(Answer().child("data").child_value("encrypt"));
    EXPECT_TRUE(bytes);
    return Unscramble(bytes.value_or(""), key);
  }
};

// The file is found regardless of case (overview.HTM opens Overview.htm). The front desk receives
// the name as sent, then p2 and p3. The log gains both parameters once the reply arrives.
TEST_F(QueryPageTest, TheFrontDeskFillsATemplate) {
  home_.Write("Overview.htm", G("<p>营业额 /STRING1/ 元，/string2/ 桌</p>"));
  ASSERT_FALSE(Send(PageRequest("overview.HTM")));
  EXPECT_EQ(client_->TFileLines(), (Lines{"CHAX 0012", "overview.HTM", "2024-01-02", "A"}));
  EXPECT_EQ(client_->LogText(), G("查询 overview.HTM"));
  Reply({"CHAX", "1288.5", "12"});
  EXPECT_EQ(Page(), G("<p>营业额 1288.5 元，12 桌</p>"));
  EXPECT_EQ(client_->LogText(), G("查询 overview.HTM 2024-01-02 A"));
}

// A querypage.key whose first line holds 11 printable characters replaces the built-in key.
// "short" is rejected, so the built-in key is used and a note is appended to the log.
TEST_F(QueryPageTest, ADeploymentReplacesTheKey) {
  home_.Write("page.htm", "/STRING1/");
  home_.Write("querypage.key", "Abcdefghijk\r\n");
  ASSERT_FALSE(Send(PageRequest("page.htm")));
  Reply({"CHAX", "42"});
  EXPECT_EQ(Page("Abcdefghijk"), "42");

  home_.Write("querypage.key", "short\r\n");
  ASSERT_FALSE(Send(PageRequest("page.htm")));
  Reply({"CHAX", "42"});
  EXPECT_EQ(Page(), "42");
  EXPECT_EQ(client_->LogText(),
            G("查询 page.htm 2024-01-02 A") +
                ", querypage.key must hold 11 printable characters on its first line");
}

// Without a template, each reply line after CHAX becomes a row prefixed with "=", and an empty
// line stays an empty row. radaru.ini is answered this way too, although it contains /STRING1/
// text.
TEST_F(QueryPageTest, WithoutATemplateEachLineIsARow) {
  home_.Write("radaru.ini", "[REVUDAD]\r\nWXShopKey=secret /STRING1/\r\n");
  // Only pages are templates: the settings file is no page.
  for (const std::string file : {"takings", "radaru.ini"}) {
    ASSERT_FALSE(Send(PageRequest(file)));
    Reply({"CHAX", G("A01 开台 4人"), "", G("A02 空闲")});
    EXPECT_EQ(Records("row"), (Lines{"=A01 开台 4人", "", "=A02 空闲"})) << file;
  }
}

// A page that fills to nothing gets an answer without an encrypt field.
TEST_F(QueryPageTest, AnEmptyPageSendsNoField) {
  home_.Write("blank.htm", "/STRING1/");
  ASSERT_FALSE(Send(PageRequest("blank.htm")));
  Reply({"CHAX"});
  EXPECT_EQ(Outline(), "");
}

// A parent path, a backslash, an absolute path and an empty name are refused before the front
// desk. The describe quotes the name as sent.
TEST_F(QueryPageTest, NamesThatCouldLeaveTheProgramFolderNeverReachTheFrontDesk) {
  for (const std::string file : {"../secret.htm", "txt\\a.htm", "/etc/x.htm", ""}) {
    ASSERT_TRUE(Send(PageRequest(file))) << file;
    EXPECT_TRUE(client_->TFileLines().empty());
    EXPECT_EQ(ErrorDescribe(), DescribeText(G("查询文件名不正确：") + file));
  }
}

// 1000 placeholders filled with a 100000-byte line would make 100,000,000 bytes, which is more
// than the command accepts. The refusal therefore only comes after the reply.
TEST_F(QueryPageTest, APageTooLargeToFillIsRefused) {
  std::string page;
  for (int i = 0; i < 1000; ++i) page += "/STRING2/";
  home_.Write("big.htm", page);
  ASSERT_FALSE(Send(PageRequest("big.htm")));
  Reply({"CHAX", "x", std::string(100000, 'y')});
  EXPECT_EQ(ErrorDescribe(), G("查询页面太大：big.htm"));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
