// Orders written as words become the requests a device sends.
#include "order_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_request.h"

namespace orvanta::devclient {
namespace {

// The request's data element as UTF-8 XML without declaration.
std::string DataOf(const DeviceRequest& request) {
  // Cuts from "<data>" through the end of "</data>", whose 7 characters the length adds back.
  const std::string xml = BuildRequest(request, Encoding::Utf8);
  const std::size_t start = xml.find("<data>");
  return xml.substr(start, xml.find("</data>") - start + 7);
}

TEST(OrderWords, DishesWithQuantitiesTastesUnitsAndASetMeal) {
  DeviceRequest request;
  long long next = 7;
  std::string error;
  // After the command, the words fill f1 and f3, and each further word is a dish. In a dish word,
  // xN sets the quantity, t= the tasteid, u= the unit and p= the price, which is -1 when absent.
  // Codes joined by / form a set meal whose first code carries Set="1" and whose members are
  // priced 0.
  ASSERT_TRUE(BuildOrderRequest({"order", "0101", "001", "02001x2:t=001,011", "02009:u=半只",
                                 "09001/02002/08001:n=20", "99999:t=清蒸鱼:p=88"},
                                &next, &request, &error))
      << error;
  EXPECT_EQ(request.cmd, "adddish");
  EXPECT_EQ(
      DataOf(request),
      "<data><f1>0101</f1><f2/><f3>001</f3><f4/><items>"
      R"(<item uid="7" gds="02001" qty="2" tasteid="001,011" danw="" price="-1" chucfs="" addamt=""/>)"
      R"(<item uid="8" gds="02009" qty="1" tasteid="" danw="半只" price="-1" chucfs="" addamt=""/>)"
      R"(<item uid="9" gds="09001" qty="1" tasteid="" danw="" price="-1" chucfs="" addamt="" Set="1" Exp="1"/>)"
      R"(<item uid="10" gds="02002" qty="1" tasteid="" danw="" price="0" chucfs="" addamt="" Exp="1"/>)"
      R"(<item uid="20" gds="08001" qty="1" tasteid="" danw="" price="0" chucfs="" addamt="" Exp="1"/>)"
      R"(<item uid="11" gds="99999" qty="1" tasteid="清蒸鱼" danw="" price="88" chucfs="" addamt=""/>)"
      "</items></data>");
  // Item uids run from 7 to 11 off the counter. The n=20 on the set meal went to 08001 without
  // using a counter value, so next ends at 12.
  EXPECT_EQ(next, 12);
}

// A cancel word names a line id (L4) and its quantity; the group takes the counter value 3 in f2,
// d= fills f3 and r= fills f6.
TEST(OrderWords, CancelLinesAreGroupsByPosition) {
  DeviceRequest request;
  long long next = 3;
  std::string error;
  ASSERT_TRUE(BuildOrderRequest({"cancel", "0101", "001", "L4x1.5:d=宫保鸡丁:r=01"}, &next,
                                &request, &error))
      << error;
  EXPECT_EQ(request.cmd, "deldish");
  EXPECT_EQ(DataOf(request),
            "<data><f1>0101</f1><f2/><f3>001</f3><f4/><items><item><f1>L4</f1><f2>3</f2>"
            "<f3>宫保鸡丁</f3><f4>1.5</f4><f5/><f6>01</f6></item></items></data>");
  EXPECT_EQ(next, 4);
}

TEST(OrderWords, WordsItCannotRead) {
  const std::vector<std::vector<std::string>> cases = {
      {"order", "0101", "001"},               // no dish
      {"order", "0101", "001", "02001:q=1"},  // unknown option
      {"order", "0101", "001", "x2"},         // no code
      {"cancel", "0101", "001", "L1:t=001"},  // a taste on a cancelled line
  };
  for (const auto& words : cases) {
    DeviceRequest request;
    long long next = 1;
    std::string error;
    // Every refusal leaves an error text and the counter untouched at 1.
    EXPECT_FALSE(BuildOrderRequest(words, &next, &request, &error)) << words.back();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(next, 1);
  }
}

}  // namespace
}  // namespace orvanta::devclient
