// The T-file of each dish ordering command, byte for byte, and the log text of the request.
#include <gtest/gtest.h>

#include "waiterhub/commands/kitchen_commands.h"
#include "waiterhub/commands/ordering_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

struct OrderingTFileCase {
  const char* name;
  std::string cmd;
  std::string data;                // request fields, UTF-8 XML
  std::vector<std::string> tfile;  // GBK lines, header first
  std::string log;                 // GBK
  std::string settings = {};       // REVUDAD lines of radaru.ini (UTF-8)
};

class OrderingTFileTest : public OrderingTest,
                          public ::testing::WithParamInterface<OrderingTFileCase> {};

// Send returns false when the request is not answered at once, because the command goes to the
// front desk as a file. The test compares every written line exactly, and the log text, without
// any reply.
TEST_P(OrderingTFileTest, WritesTheCommandFile) {
  const OrderingTFileCase& c = GetParam();
  // Settings are applied only when the case names some, and before the request, so the layout is
  // chosen with them in force.
  if (!c.settings.empty()) Settings(c.settings);
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  EXPECT_EQ(client_->TFileLines(), c.tfile);
  EXPECT_EQ(client_->LogText(), c.log);
}

// Line 2 of the PDA's orders on table A1: table, UID in 6 bytes, 23 blanks, the stamp.
std::string OrderHead(const std::string& stamp) {
  // The table is padded to 8 bytes and the UID "HH-PDA" fills 6, making 14. Then come 23 blanks
  // and the stamp in 9, so OrderHead("02:00:03") is 46 bytes long.
  return "A1      HH-PDA" + std::string(23, ' ') + Pad(stamp, 9);
}

// A dish line of table A1 in the layout without NewAddDish, fields in order.
std::string DishLine(const std::string& code, const std::string& qty, const std::string& tastes,
                     const std::string& mark, const std::string& stamp, const std::string& price,
                     const std::string& unit = "", const std::string& extra = "") {
  // The field widths are 8+6+5+13+3, then the two blanks, then 9+9+8+9, which makes 72 bytes. The
  // two blanks stand where the ExtraUnit case puts its chucfs "K1", so cases with a method write
  // their line by hand.
  return "A1      " + Pad(code, 6) + Pad(qty, 5) + Pad(tastes, 13) + Pad(mark, 3) + "  " +
         Pad(stamp, 9) + Pad(price, 9) + Pad(unit, 8) + Pad(extra, 9);
}

// The set head carries Set="1", and its members carry Exp="1" and price 0. The trailing dish has
// no Exp and must come out without the "01" mark. Two cases share this order: one with the head
// line and one, under 套餐头=NO, without it.
const std::string kSetOrder =
    R"(<i uid="3" gds="09001" qty="1" Set="1" Exp="1"/>)"
    R"(<i uid="4" gds="02002" qty="1" price="0" Exp="1"/>)"
    R"(<i uid="5" gds="08001" qty="1" price="0" Exp="1"/>)"
    R"(<i uid="6" gds="05001" qty="2"/>)";  // a plain dish after the set: no member

// Every dish case shares the header "DC   0012" and the order head. A price of -1 takes the menu
// price, 38 for 02001, while an unknown code keeps the price the device sent. The last case shows
// that Set="1" on a dish the menu does not mark as a set gives no S and no 01 marks.
INSTANTIATE_TEST_SUITE_P(
    Dishes, OrderingTFileTest,
    ::testing::Values(
        OrderingTFileCase{"PlainDishWithTastesAndMenuPrice",
                          "adddish",
                          Order(R"(<i uid="3" gds="02001" qty="2" tasteid="001,002" price="-1"/>)"),
                          {"DC   0012", OrderHead("02:00:03"),
                           "A1      02001 2    " + G("不辣,微辣") + "         02:00:03 38       " +
                               std::string(17, ' ')},
                          G("点单") + "02001,"},
        OrderingTFileCase{
            "ExtraUnitTakesItsPrice",
            "adddish",
            Order(R"(<i uid="3" gds="02009" qty="1" danw="半只" price="150" chucfs="K1"/>)"),
            {"DC   0012", OrderHead("02:00:03"),
             "A1      02009 1    " + std::string(16, ' ') + "K102:00:03 88       " +
                 Pad(G("半只"), 8) + std::string(9, ' ')},
            G("点单") + "02009,"},
        OrderingTFileCase{"LongIdentifierBecomesTheDishCode",
                          "adddish",
                          Order(R"(<i uid="12345" gds="699000070011" qty="24"/>)"),
                          {"DC   0012", OrderHead("02:12:345"),
                           DishLine("07001", "24", "", "", "02:12:345", "10")},
                          G("点单") + "07001,"},
        OrderingTFileCase{"UnknownDishGoesWithTheDeviceCodeAndPrice",
                          "adddish",
                          Order(R"(<i uid="3" gds="77777" qty="1" price="12.5"/>)"),
                          {"DC   0012", OrderHead("02:00:03"),
                           DishLine("77777", "1", "", "", "02:00:03", "12.5")},
                          G("点单") + "77777,"},
        OrderingTFileCase{
            "FreeNameDishCarriesItsNameAndPrice",
            "adddish",
            Order(R"(<i uid="3" gds="99999" qty="1" tasteid="清蒸东星斑" price="388"/>)"),
            {"DC   0012", OrderHead("02:00:03"),
             DishLine("99999", "1", G("清蒸东星斑"), "", "02:00:03", "388")},
            G("点单") + "99999,"},
        OrderingTFileCase{"WeighedDishTakesAFractionalQuantity",
                          "adddish",
                          Order(R"(<i uid="3" gds="03001" qty="1.50" addamt="5"/>)"),
                          {"DC   0012", OrderHead("02:00:03"),
                           DishLine("03001", "1.5", "", "", "02:00:03", "68", "", "5")},
                          G("点单") + "03001,"},
        OrderingTFileCase{
            "LongTasteTextFollowsWhole",
            "adddish",
            Order(R"(<i uid="3" gds="02001" qty="1" tasteid="x,003"/>)"),
            // x,加麻加辣少油: 14 bytes; the field takes 13 without half a character, all follow.
            {"DC   0012", OrderHead("02:00:03"),
             "A1      02001 1    x," + G("加麻加辣少") + "      02:00:03 38       " +
                 std::string(17, ' ') + " x," + G("加麻加辣少油")},
            G("点单") + "02001,"},
        OrderingTFileCase{
            "TastesLoseLineBreaksAndBlanks",
            "adddish",
            Order("<i uid=\"3\" gds=\"02001\" qty=\"1\" tasteid=\"001,&#13;&#10;x y\"/>"),
            {"DC   0012", OrderHead("02:00:03"),
             DishLine("02001", "1", G("不辣,xy"), "", "02:00:03", "38")},
            G("点单") + "02001,"},
        OrderingTFileCase{
            "ZeroExtraChargeIsEmpty",
            "adddish",
            Order(R"(<i uid="3" gds="05001" qty="1" addamt="0.00"/>)"),
            {"DC   0012", OrderHead("02:00:03"), DishLine("05001", "1", "", "", "02:00:03", "2")},
            G("点单") + "05001,"},
        OrderingTFileCase{"NewAddDishLayoutEndsWithChargeAndSecondQuantity",
                          "adddish",
                          Order(R"(<i uid="3" gds="03001" qty="1" addamt="8" qty2="2"/>)"),
                          {"DC   0012", OrderHead("02:00:03"),
                           "A1      03001 1    " + std::string(18, ' ') + "02:00:03 68       " +
                               std::string(8, ' ') + "8     2  "},
                          G("点单") + "03001,",
                          "NewAddDish=YES"},
        OrderingTFileCase{
            "SetMealWithItsHeadLine",
            "adddish",
            Order(kSetOrder),
            {"DC   0012", OrderHead("02:00:03"), DishLine("09001", "1", "", "S", "02:00:03", "58"),
             DishLine("02002", "1", "", "01", "02:00:03", "0"),
             DishLine("08001", "1", "", "01", "02:00:03", "0"),
             DishLine("05001", "2", "", "", "02:00:03", "2")},
            G("点单") + "09001,02002,08001,05001,"},
        OrderingTFileCase{
            "SetMealWithoutItsHeadLine",
            "adddish",
            Order(kSetOrder),
            {"DC   0012", OrderHead("02:00:03"), DishLine("02002", "1", "", "01", "02:00:03", "0"),
             DishLine("08001", "1", "", "01", "02:00:03", "0"),
             DishLine("05001", "2", "", "", "02:00:03", "2")},
            G("点单") + "02002,08001,05001,",
            "套餐头=NO"},
        // What a set allows is the restaurant's call: the front desk gets every member line, with
        // the set's mark, whatever the set list says of it.
        OrderingTFileCase{
            "SetMemberOutsideTheSetsChoicesIsSentMarked",
            "adddish",
            Order(R"(<i uid="3" gds="09001" qty="1" Set="1" Exp="1"/>)"
                  R"(<i uid="4" gds="02009" qty="1" price="0" Exp="1"/>)"),
            {"DC   0012", OrderHead("02:00:03"), DishLine("09001", "1", "", "S", "02:00:03", "58"),
             DishLine("02009", "1", "", "01", "02:00:03", "0")},
            G("点单") + "09001,02009,"},
        OrderingTFileCase{
            "SetGroupPastItsCountIsSentMarked",
            "adddish",
            Order(R"(<i uid="3" gds="09001" qty="1" Set="1" Exp="1"/>)"
                  R"(<i uid="4" gds="02001" qty="1" price="0" Exp="1"/>)"
                  R"(<i uid="5" gds="02002" qty="1" price="0" Exp="1"/>)"),
            {"DC   0012", OrderHead("02:00:03"), DishLine("09001", "1", "", "S", "02:00:03", "58"),
             DishLine("02001", "1", "", "01", "02:00:03", "0"),
             DishLine("02002", "1", "", "01", "02:00:03", "0")},
            G("点单") + "09001,02001,02002,"},
        OrderingTFileCase{
            "SetHeadOnADishTheMenuDoesNotMarkAsASetIsSent",
            "adddish",
            Order(R"(<i uid="3" gds="02001" qty="1" Set="1" Exp="1"/>)"
                  R"(<i uid="4" gds="02002" qty="1" price="0" Exp="1"/>)"),
            {"DC   0012", OrderHead("02:00:03"), DishLine("02001", "1", "", "", "02:00:03", "38"),
             DishLine("02002", "1", "", "", "02:00:03", "0")},
            G("点单") + "02001,02002,"}),
    [](const auto& info) { return std::string(info.param.name); });

// deldish items are groups by position: line, order number, name, quantity, -, reason.
const std::string kCancel =
    "<t>A1</t><x/><w>w01</w><y/><list>"
    "<i><a>L0001</a><n>3</n><d>宫保鸡丁</d><q>1.5</q><e/><r>01</r></i>"
    "<i><a>05001</a><n>4</n><d>米饭</d><q>2</q></i></list>";

// Each notice has its own header code. hasten picks CPCC, ZZCC, GT or TPJS from the text in <m>. A
// cancellation writes negated quantities, and its two lines get stamps a second apart. rebatedish
// switches to a wider layout with a four-decimal quantity under NewZengs=YES.
INSTANTIATE_TEST_SUITE_P(
    Notices, OrderingTFileTest,
    ::testing::Values(
        OrderingTFileCase{
            "CancelNegatesQuantities",
            "deldish",
            kCancel,
            {"TC   0012", "A1      L0001      -1.5          01         HH-PDA-002:00:03",
             "A1      05001      -2                       HH-PDA-002:00:04"},
            G("退单宫保鸡丁-1.5,米饭-2,")},
        OrderingTFileCase{"HastenWithoutNoticeSendsAnEmptyLine",
                          "hasten",
                          "<w>w01</w><n>L0001</n><t>A1</t>",
                          {"CPCC 0012", "A1      L0001   ", ""},
                          G(" 通知, 编号[L0001] , 操作员[w01]")},
        OrderingTFileCase{"HastenTheWholeTable",
                          "hasten",
                          "<w>w01</w><n>L0001</n><t>A1</t><a/><b/><m>整桌催菜</m>",
                          {"ZZCC 0012", "A1      HH-PDA-0", G("整桌催菜")},
                          G(" 通知, 编号[L0001] , 操作员[w01]")},
        OrderingTFileCase{"TickADishServed",
                          "hasten",
                          "<w>w01</w><n>L0001</n><t>A1</t><a/><b/><m>划菜</m>",
                          {"GT   0012", "A1      L0001   "},
                          G(" 通知, 编号[L0001] , 操作员[w01]")},
        OrderingTFileCase{"StopTheTiming",
                          "hasten",
                          "<w>w01</w><n>L0001</n><t>A1</t><a/><b/><m>停品计时</m>",
                          {"TPJS 0012", "A1      L0001     "},
                          G(" 通知, 编号[L0001] , 操作员[w01]")},
        OrderingTFileCase{"ConfirmAWeight",
                          "modifyqty",
                          "<w>w01</w><t>A1</t><x/><l>L0002</l><k>1.35</k>",
                          {"ZLQR 0012", "A1      L0002                 1.35    "},
                          G("重量确认")},
        OrderingTFileCase{"FreeDish",
                          "rebatedish",
                          "<w>w01</w><t>A1</t><x/><d>02001</d><p>L0001</p><qty>1</qty>",
                          {"ZS   0012", "A1      02001 L0001w01   "},
                          G(" 赠送, 菜品编号[02001] , 操作员[w01]")},
        OrderingTFileCase{"FreeDishInTheNewLayout",
                          "rebatedish",
                          "<w>w01</w><t>A1</t><x/><d>02001</d><p>L0001</p><qty>1.5</qty>",
                          {"ZS   0012", "A1      02001      1.5000        L0001      HH-PDA-0"},
                          G(" 赠送, 菜品编号[02001] , 操作员[w01]"),
                          "NewZengs=YES"},
        OrderingTFileCase{"PrintTheBill",
                          "print",
                          "<w>w01</w><n>A1</n>",
                          {"DJZD 0012", "A1      HH-PDA-0"},
                          G("打印帐单,编号:A1")},
        OrderingTFileCase{"PrintTheOrderList",
                          "printalldish",
                          "<n>A1</n>",
                          {"DKYD 0012", "A1      HH-PDA-0"},
                          G("打印客单,编号:A1")}),
    [](const auto& info) { return std::string(info.param.name); });

// movecaip is answered at once, with an empty answer. Nothing is written for the front desk.
TEST_F(OrderingTest, MoveDishIsAcknowledgedAtOnce) {
  ASSERT_TRUE(Send(Request(kPda, "movecaip", "<a>1</a><b>2</b><c>3</c><d>4</d><e>5</e>")));
  EXPECT_EQ(Outline(), "");
  // The empty answer still names the command it answers.
  EXPECT_STREQ(Answer().attribute("cmd").value(), "movecaip");
  EXPECT_TRUE(client_->TFileLines().empty());
}

// A file named waiterhub in the home folder marks the main installation. There the tastes 001,002
// reach the front desk joined without their comma.
TEST_F(OrderingTest, MainInstallationSendsTastesWithoutCommas) {
  home_.Write("waiterhub", "");  // the gateway program lies in the program folder
  ASSERT_FALSE(Send(
      Request(kPda, "adddish", Order(R"(<i uid="3" gds="02001" qty="1" tasteid="001,002"/>)"))));
  // The taste field starts at byte 19 (table 8 + code 6 + quantity 5) and is 13 wide. Line index 2
  // is the first dish line, after the header and the order head.
  EXPECT_EQ(client_->TFileLines().at(2).substr(19, 13), Pad(G("不辣微辣"), 13));
}

// The notice that hastens the whole table holds the character 整, not merely its two bytes: in
// 罢鸃 they stand across the two characters.
TEST(NoticeCode, LooksForWholeCharacters) {
  EXPECT_STREQ(commands::NoticeCode(G("整桌催菜")), "ZZCC");
  EXPECT_STREQ(commands::NoticeCode("\xB0\xD5\xFB\x40"), "CPCC");
  // Empty text falls back to the default code.
  EXPECT_STREQ(commands::NoticeCode(""), "CPCC");
  EXPECT_STREQ(commands::NoticeCode(G("划菜")), "GT");
  // The match is on the whole text: one trailing blank after 划菜 gives the default, not GT.
  EXPECT_STREQ(commands::NoticeCode(G("划菜 ")), "CPCC");
}

// Device text cannot add a line or reach into another field of the T-file.
TEST_F(OrderingTest, DeviceTextNeverForgesATFileLine) {
  // Carriage returns and line feeds go into the code, unit, method and table fields. One unit
  // value even holds a complete header line.
  ASSERT_FALSE(Send(Request(kPda, "adddish",
                            Order("<i uid=\"3\" gds=\"0200&#13;&#10;1\" qty=\"1\" price=\"5\" "
                                  "danw=\"&#10;DC   0012\" chucfs=\"&#13;&#10;X\"/>",
                                  "A1&#13;&#10;0101 02001"))));
  const std::vector<std::string>& lines = client_->TFileLines();
  // Exactly three lines must remain: the header, the order head and the single dish line.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  // table (8) + code (6) + quantity (5) + tastes (13) + mark (3) + method (2) + stamp (9) +
  // price (9) + unit (8) + charge (9)
  EXPECT_EQ(lines[2].size(), 72u);
  // "A1", CR, LF, "0101 02001" becomes "A1  0101 02001", with each break byte turned into a blank.
  // The table field keeps only its first 8 bytes, so the trailing code cannot spill into the code
  // field.
  EXPECT_EQ(lines[2].substr(0, 8), "A1  0101");
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
