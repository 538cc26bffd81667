// Bills, cards and payment written as words become the requests a device sends.
#include "bill_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_request.h"
#include "order_words.h"

namespace orvanta::devclient {
namespace {

// Cuts the request's XML from "<data>" through "</data>", the 7 added being that end tag's length:
// "<data>" at 40 and "</data>" at 60 give 27 characters starting at 40.
std::string DataOf(const DeviceRequest& request) {
  const std::string xml = BuildRequest(request, Encoding::Utf8);
  const std::size_t start = xml.find("<data>");
  return xml.substr(start, xml.find("</data>") - start + 7);
}

TEST(BillWords, EachWordBuildsItsRequest) {
  struct Case {
    std::vector<std::string> words;
    std::string cmd, data;
  };
  // The words after the first fill fields by position; in "paycards", "amount@card" makes a
  // payment item, a bare amount makes one with an empty card id, "id=" fills f3, and the items are
  // numbered from 1 in order; in "checkqr", "-" leaves the first id empty.
  const std::vector<Case> cases = {
      {{"bill", "0101"}, "deskdetail", "<data><deskid>0101</deskid></data>"},
      {{"readcard", "0101", "8001", "2468", "X7"},
       "cardxiaof",
       "<data><f1/><f2>0101</f2><f3>X7</f3><cardid>8001</cardid><pass>2468</pass></data>"},
      {{"paycards", "0101", "50@8001", "id=X7", "10"},
       "jies",
       "<data><f1/><f2>0101</f2><f3>X7</f3><f4/><f5/><pays>"
       R"(<item uid="1" fk="50" cardid="8001"/><item uid="2" fk="10" cardid=""/>)"
       "</pays></data>"},
      {{"sharebill", "001", "0101", "wx"},
       "share",
       "<data><f1>001</f1><f2>0101</f2><param1>wx</param1><param2/></data>"},
      {{"qrpage", "001", "0101"}, "game", "<data><f1>001</f1><f2>0101</f2></data>"},
      {{"evaluate", "0101", "5", "4", "5", "3", "很好"},
       "pingj",
       "<data><f1/><f2>0101</f2><ztpf>5</ztpf><kouw>4</kouw><fwzl>5</fwzl><cthj>3</cthj>"
       "<yjjy>很好</yjjy></data>"},
      {{"qrpay", "0101", "76"},
       "prepay",
       "<data><f1/><f2>0101</f2><f3/><pushid/><amount>76</amount></data>"},
      {{"checkqr", "0101", "-", "WX000002"},
       "checkpay",
       "<data><f1/><f2>0101</f2><aligoodid/><wxgoodid>WX000002</wxgoodid></data>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    // Each word is first recognised as a bill word, then built into a request carrying its wire
    // command.
    ASSERT_TRUE(IsBillWord(c.words[0]));
    DeviceRequest request;
    std::string error;
    ASSERT_TRUE(BuildBillRequest(c.words, &request, &error)) << error;
    EXPECT_EQ(request.cmd, c.cmd);
    EXPECT_EQ(DataOf(request), c.data);
  }
}

// Each refusal must also leave an explanation in error.
TEST(BillWords, WordsItCannotRead) {
  const std::vector<std::vector<std::string>> cases = {
      {"bill"},                          // no table
      {"readcard", "0101", "8001"},      // no password
      {"paycards", "0101"},              // no payment
      {"paycards", "0101", "@8001"},     // no amount
      {"paycards", "0101", "id=X"},      // only the consumption id
      {"checkqr", "0101", "ALI000001"},  // one id missing
  };
  for (const auto& words : cases) {
    DeviceRequest request;
    std::string error;
    EXPECT_FALSE(BuildBillRequest(words, &request, &error)) << words[0];
    EXPECT_FALSE(error.empty());
  }
  // The wire command names are not words of their own.
  EXPECT_FALSE(IsBillWord("deskdetail"));
}

// The items element follows f1 through f6, and cash= and pay= come after it; "02001x2" gives code
// 02001 and quantity 2 with price -1, and the item's uid 5 is taken from next, which then advances
// to 6.
TEST(BillWords, OrderAndSettleCarriesItsItemsSeventh) {
  DeviceRequest request;
  long long next = 5;
  std::string error;
  ASSERT_TRUE(BuildOrderRequest({"payorder", "0101", "001", "cash=100", "pay=20", "02001x2"}, &next,
                                &request, &error))
      << error;
  EXPECT_EQ(request.cmd, "payadddish");
  EXPECT_EQ(
      DataOf(request),
      "<data><f1>0101</f1><f2/><f3>001</f3><f4/><f5/><f6/><items>"
      R"(<item uid="5" gds="02001" qty="2" tasteid="" danw="" price="-1" chucfs="" addamt=""/>)"
      "</items><cash>100</cash><pay>20</pay></data>");
  EXPECT_EQ(next, 6);
  // Without an item word the request is refused.
  EXPECT_FALSE(BuildOrderRequest({"payorder", "0101", "001", "cash=1"}, &next, &request, &error));
}

}  // namespace
}  // namespace orvanta::devclient
