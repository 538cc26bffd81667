// `query`: every table a device fills its catalogue from, the pad menu filter, the ready-made
// dish answer, the scrambled answer of iOS devices and the device's own settings.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "waiterhub/commands/catalogue_fixture.h"
#include "waiterhub/commands/dish_records.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;
using protocol::Unscramble;
using text::DecodeBase64;

namespace {

using Lines = std::vector<std::string>;

// Each test starts from the fixture's five dishes, their extension, set and set content files, and
// a freshly loaded catalogue.
class QueryTest : public CatalogueCommandTest {
 protected:
  // Sends `query` for `table` (more fields after it as XML) and returns its records.
  Lines Query(const std::string& table, const std::string& more = "",
              const char* element = "record") {
    EXPECT_TRUE(Send(Request(kPda, "query", "<t>" + table + "</t>" + more)));
    // The answer names the table exactly as the request spelled it, so the query for CAIP below
    // expects CAIP back.
    EXPECT_EQ(Answer().child("data").child_value("table"), table);
    return Records(element);
  }
};

// The fixture's menu in file order, then the free-name dish 99999 last. For the beer, f1 carries
// the device code while f2 keeps the dish code 07001. f8 is 09 before the category, so category 02
// gives 0902. The taste ids 001002 come out as 001,002. f16 and f17 come from the extension file.
const Lines kAllDishes = {
    "f1=01001 f2=01001 f3=PHG f4=拍黄瓜 f5= f6=例  f7=18 f8=0901 f9=0 f11= f12=0 f13=",
    "f1=02001 f2=02001 f3=GBJD f4=宫保鸡丁 f5= f6=份 f7=38.5 f8=0902 f9=0 f11=001,002 f10=1 "
    "f12=8 f13=0,2 f16=Kung Pao Chicken f17=花生与鸡丁",
    "f1=03001 f2=03001 f3=LY f4=鲈鱼 f5= f6=斤 f7=68 f8=0903 f9=1 f11= f12=20 f13=",
    "f1=699000070011 f2=07001 f3=QDPJ f4=青岛啤酒 f5= f6=瓶 f7=10 f8=0907 f9=0 f11= f12=0 f13=",
    "f1=09001 f2=09001 f3=SWTC f4=商务套餐 f5= f6=份 f7=58 f8=0909 f9=0 f11= f12=257 f13=",
    "f1=99999 f2=99999 f3= f4=★ f5= f6= f7=0 f8= f9=1 f11= f12=18 f13=",
};

TEST_F(QueryTest, DishesOfTheMenuWithTheirFlagNumbers) {
  EXPECT_EQ(Query("caip", "", "row"), kAllDishes);
  EXPECT_EQ(client_->LogText(), G("同步数据[caip]完成!"));
}

// Restart registers the commands again on the same catalogue, so only the changed setting differs:
// f6 of 拍黄瓜 loses the blank it has in kAllDishes.
TEST_F(QueryTest, ThePortionUnitKeepsItsBlankOnlyWithScaleMidOne) {
  settings_.scaleMid = "2";
  Restart();
  EXPECT_EQ(Query("CAIP", "", "row").at(0),
            "f1=01001 f2=01001 f3=PHG f4=拍黄瓜 f5= f6=例 f7=18 f8=0901 f9=0 f11= f12=0 f13=");
}

// The dish still has Digits 2 when the six flags are set, so its 32 stays in the expected sum of
// 319. A dish whose only change is a taste id gives 8.
TEST(DishFlagNumberTest, AddsTheBitsOfEveryFlag) {
  catalogue::TProduct dish;
  EXPECT_EQ(commands::DishFlagNumber(dish), 0);
  dish.EditDetails().Digits = 2;
  EXPECT_EQ(commands::DishFlagNumber(dish), 32);
  dish.IsSet = dish.Custom = dish.IsVarQty = dish.MultiZuof = dish.VariantPrice = true;
  dish.InStock = true;
  EXPECT_EQ(commands::DishFlagNumber(dish), 1 + 2 + 4 + 8 + 16 + 32 + 256);
  catalogue::TProduct withTaste;
  withTaste.SetText(catalogue::DishText::ZuofID, "001");
  EXPECT_EQ(commands::DishFlagNumber(withTaste), 8);
}

// The pad menu file 菜谱3.TXT lists one code per line. The device code 699000070011 selects the
// beer, and the free-name dish is added although the file does not list it.
TEST_F(QueryTest, APadMenuSendsItsDishesAndTheFreeNameDish) {
  home_.Write("txt/菜谱3.TXT", "02001\r\n699000070011\r\n");
  EXPECT_EQ(Query("caip", "<param1>3</param1>", "row"),
            (Lines{kAllDishes[1], kAllDishes[3], kAllDishes[5]}));
  // A pad menu without a file, or an id that names no plain file, sends every dish.
  EXPECT_EQ(Query("caip", "<param1>4</param1>", "row"), kAllDishes);
  // An id with a path in it is not taken as a pad menu file, so the whole menu is sent.
  EXPECT_EQ(Query("caip", "<param1>../txt/菜谱3</param1>", "row"), kAllDishes);
}

// The dish file is cut to its first dish without Reload, so the three rows prove that the query
// reads the file itself rather than the loaded catalogue.
TEST_F(QueryTest, TheDishFileIsReadAgainForEachDishQuery) {
  auto dishes = FixtureDishes();
  dishes.resize(1);
  WriteRows(dishes);
  const Lines rows = Query("caip", "", "row");
  ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(rows);
  EXPECT_EQ(rows[0], kAllDishes[0]);
  // The set list adds its set dish back after the free-name dish.
  EXPECT_EQ(rows[1], kAllDishes[5]);
  EXPECT_NE(rows[2].find("f4=商务套餐"), std::string::npos) << rows[2];
}

// The request word Query is echoed in the cmd attribute although the file's answer says query, and
// the records come straight from the file.
TEST_F(QueryTest, AReadyMadeDishAnswerIsSentAsItIs) {
  home_.Write("txt/caip.dat",
              G("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<orvanta ack=\"0\" cmd=\"query\">"
                "<data><table>caip</table><row f1=\"00001\" f4=\"豆腐\"/></data></orvanta>\r\n"));
  ASSERT_TRUE(Send(Request(kPda, "Query", "<t>caip</t>")));
  EXPECT_STREQ(Answer().attribute("cmd").value(), "Query");
  EXPECT_EQ(Records("row"), Lines{"f1=00001 f4=豆腐"});
  EXPECT_EQ(client_->LogText(), G("初始化,caip="));
}

// The file is still consulted first; only the log note tells that it was skipped.
TEST_F(QueryTest, AReadyMadeAnswerThatIsNoXmlFallsBackToTheMenu) {
  home_.Write("txt/caip.dat", "not xml <<");
  EXPECT_EQ(Query("caip", "", "row"), kAllDishes);
  EXPECT_EQ(client_->LogText(), G("同步数据[caip]完成!") + ", caip.dat is no XML document");
}

// The answer is Base64 text of the scrambled UTF-8 document followed by a plain </orvanta>. Its 10
// characters are cut off before decoding.
TEST_F(QueryTest, AnIosDeviceGetsTheAnswerScrambledAndInUtf8) {
  ASSERT_TRUE(Send(Request(kIpad, ScrambledWord("query", kIpad), "<t>caip</t>", "ipad")));
  const std::string text = client_->AnswerText();
  ASSERT_TRUE(text.ends_with("</orvanta>"));
  const std::optional<std::string> bytes =
      DecodeBase64(std::string_view(text).substr(0, text.size() - 10));
  ASSERT_TRUE(bytes);
  const std::string plain = Unscramble(*bytes, kIpad);
  EXPECT_TRUE(plain.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")) << plain;
  EXPECT_NE(plain.find("f4=\"宫保鸡丁\""), std::string::npos);
}

// Each lookup table is written before the queries, since the catalogue files are read when the
// query runs.
TEST_F(QueryTest, LookupTables) {
  WriteRows<catalogue::TableTypeRow>({{"0001", G("四人台")}, {"0002", G("包房")}});
  WriteRows<catalogue::CategoryRow>({{"01", G("凉菜"), ""}, {"02", G("热菜"), "01"}});
  home_.Write("txt/客户要求类别表.TXT", G("01辣度\r\n"));
  WriteRows<catalogue::TasteRow>(
      {{"001", G("微辣"), "WL", "01", "0", ""}, {"002", G("少盐"), "SY", "", "2", ""}});
  WriteRows<catalogue::AreaRow>({{"01", G("大厅")}, {"02", G("包房区")}});
  WriteRows<catalogue::ExtraUnitRow>({{"07001", G("箱"), "108", "699000070011"}});
  WriteRows<catalogue::ReturnReasonRow>({{"01", G("客人不要了"), "01"}});

  EXPECT_EQ(Query("zuot").at(1), "f1=A1 f2=包房A1 f3=01 f4= f6=");
  EXPECT_EQ(Query("zuotlx"), (Lines{"f1=0001 f2=四人台 f3=", "f1=0002 f2=包房 f3="}));
  EXPECT_EQ(Query("stCategory"),
            (Lines{"f1=0901 f2=凉菜 f3=0901 f4=0", "f1=0902 f2=热菜 f3=0901 f4=1"}));
  EXPECT_EQ(Query("kouw"), (Lines{"f1=01001 f2=辣度 f3=0 f4=01001", "f1=001 f2=微辣 f3=0 f4=01001",
                                  "f1=002 f2=少盐 f3=1"}));
  EXPECT_EQ(Query("ssdept"), (Lines{"f1=01 f2=大厅", "f1=02 f2=包房区"}));
  EXPECT_EQ(Query("stUnits"), (Lines{"f1= f2=箱 f3=699000070011 f4=108"}));
  // Set content lines of group 01 join into one f2 as code,qty,unit; entries. Group 02 gets its
  // own row with its quantity 2 in f3.
  EXPECT_EQ(Query("stBom"), (Lines{"f1=09001 f2=02001,1,份;01001,1,例; f3=1 f4=1 f5=0 f6= f7=0",
                                   "f1=09001 f2=07001 f3=2 f4=1 f5=0 f6= f7=0"}));
  EXPECT_EQ(Query("TUIDYY"), (Lines{"f1=01 f2=客人不要了 f3=01"}));
  // A table name in other casing gets no records and an answer with only the table name.
  EXPECT_EQ(Query("Zuot"), Lines{});  // exact names only, except caip, caipu and tuidyy
  EXPECT_EQ(Outline(), "table=Zuot");
}

// param1 5 chooses the category file 类别菜谱5.TXT instead of the usual category table.
TEST_F(QueryTest, CategoriesOfAPadMenu) {
  WriteRows<catalogue::PadMenuCategoryRow>({{"A1", G("早茶"), "A1"}, {"A2", G("点心"), "A1"}},
                                           "txt\\类别菜谱5.TXT");
  EXPECT_EQ(Query("stCategory", "<param1>5</param1>"),
            (Lines{"f1=A1 f2=早茶 f3=A1 f4=0", "f1=A2 f2=点心 f3=A1 f4=1"}));
}

// The user row without an id does not appear in the answer. A device that is not registered gets
// an error naming its id instead of records.
TEST_F(QueryTest, UsersAndCustomersGoToRegisteredDevicesOnly) {
  WriteRows<catalogue::UserRow>(
      {{"001", G("张伟"), G("服务员"), "zw@example.com", "1111"}, {"", G("无工号"), "", "", ""}});
  WriteRows<catalogue::CustomerRow>(
      {{"K0001", G("孙建国"), G("华夏科技"), "s@example.com", "13800138001", G("建国路88号")}});
  EXPECT_EQ(Query("yonghxx"), (Lines{"f1=001 f2=张伟 f3=服务员 f4=1111 f5=zw@example.com"}));
  EXPECT_EQ(Query("kehu"), (Lines{"f1=K0001 f2=孙建国 f3=华夏科技 f4=s@example.com "
                                  "f5=13800138001 f6=建国路88号"}));
  for (const char* table : {"yonghxx", "kehu"}) {
    ASSERT_TRUE(Send(Request(kUnknown, "query", std::string("<t>") + table + "</t>")));
    EXPECT_EQ(ErrorDescribe(), DescribeText(G("设备未登记，请在接口设置中添加：") + kUnknown));
  }
}

// BillTimeOut=20 is sent as billtime=1200 and SelfOrderDish=2 as 3. The PDA's own desk and user
// come with the settings.
TEST_F(QueryTest, TheDevicesOwnSettings) {
  home_.Write("radaru.ini", "[REVUDAD]\r\nIdleToBack=90\r\nBillTimeOut=20\r\nSelfOrderDish=2\r\n");
  WriteRows<catalogue::QueryPageRow>({{G("营业概况"), "d1", "", "overview.htm"}});
  WriteRows<catalogue::PadMenuRow>({{"00001", G("早餐菜谱")}, {"00002", "Dinner"}});
  ASSERT_TRUE(Send(Request(kPda, "query", "<t>Caipu</t>")));
  EXPECT_EQ(Outline(),
            "table=Caipu; deskid=A1; user=w01; pass; idle=90; billtime=1200; SelfOrderDish=3; "
            "compid=8801; htmcx[p1=d1 p2= url=overview.htm]=营业概况; "
            "caipu[id=00001 name=早餐菜谱]=00001早餐菜谱; caipu[id=00002 name=Dinner]=00002Dinner");
}

// Without radaru.ini the iPad gets idle 60, billtime 900 and SelfOrderDish 1, and no query pages
// or pad menus.
TEST_F(QueryTest, SettingsDefaultsWithoutTheSettingsFile) {
  ASSERT_TRUE(Send(Request(kIpad, "query", "<t>caipu</t>")));
  EXPECT_EQ(Outline(),
            "table=caipu; deskid; user; pass; idle=60; billtime=900; SelfOrderDish=1; compid=8801");
}

// An unknown table is not an error: the answer has its name only, and the completion is logged as
// for any table.
TEST_F(QueryTest, AnUnknownTableGetsItsNameOnly) {
  ASSERT_TRUE(Send(Request(kPda, "query", "<t>nothing</t>")));
  EXPECT_EQ(Outline(), "table=nothing");
  EXPECT_EQ(client_->LogText(), G("同步数据[nothing]完成!"));
}

// The encoded newline in txt becomes a blank, so the note fills one log line after the fixture's
// fixed timestamp.
TEST_F(QueryTest, ADevicesNoteGoesIntoTheDebugLogOnOneLine) {
  ASSERT_TRUE(Send(Request(kPda, "query", "<t>zuot</t><txt>启动&#10;第二行</txt>")));
  const std::optional<std::string> log = platform::ReadFile(home_ / "wxdebug.log");
  ASSERT_TRUE(log);
  EXPECT_EQ(*log, "2024-01-02 03:04:05 " + G("启动 第二行") + "\r\n");
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
