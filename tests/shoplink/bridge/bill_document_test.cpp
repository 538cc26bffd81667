#include "shoplink/bridge/bill_document.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "shoplink/support/menu_fixture.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::bridge {
namespace {

using orvanta::testing::G;

// A dish line as the front desk lays it out: the name in 20 bytes, quantity and unit in 8, the
// price marker, two bytes, the price.
std::string DishLine(const char* name, const char* quantityAndUnit, const char* price) {
  return text::FitWidth(G(name), 20) + text::FitWidth(G(quantityAndUnit), 8) + G("⊙") + "  " +
         price;
}

class BillTest : public ::testing::Test {
 protected:
  std::string Bill(std::vector<std::string> answer) {
    return GetBillFromZdcx(pay_, answer, f_.menu);
  }

  testing::MenuFixture f_;
  TO2Pay pay_ = [] {
    TO2Pay pay;
    pay.Fid = "P1001";
    pay.Fdeskid = "0101";
    return pay;
  }();
};

TEST_F(BillTest, ABillWithPricedLines) {
  const std::string bill = Bill({
      "ZDCX 0000",
      G("桌号:0101  人数:4  合计:113.5"),
      DishLine("宫保鸡丁", "2份", "38"),
      DishLine("Coke Zero", "3瓶", "5.5"),
      DishLine("清蒸鲈鱼", "1.5斤", "88"),
  });
  EXPECT_EQ(bill, R"({"result":1,"id":"0101","bill":[)"
                  R"({"qty":"2","name":"宫保鸡丁","amt":"76","price":"38","desc":"份"},)"
                  R"({"qty":"3","name":"Coke Zero","amt":"16.5","price":"5.5","desc":"瓶"},)"
                  R"({"qty":"1.5","name":"清蒸鲈鱼","amt":"132","price":"88","desc":"斤"}]})");
}

TEST_F(BillTest, LinesWithoutAPriceNeedADishOfTheMenu) {
  const std::string bill = Bill({
      "ZDCX 0000", G("合计:32"),
      G("夫妻肺片 1例"),  // on the menu: no price, amount 0
      G("服务费 10"),     // not a dish: skipped
      G("合计176.5"),     // no blank: skipped
  });
  EXPECT_EQ(bill, R"({"result":1,"id":"0101","bill":[)"
                  R"({"qty":"1","name":"夫妻肺片","amt":"0","price":"","desc":"例"}]})");
}

// Quantity and unit in fixed 4-byte columns: the split finds no unit, the columns give it.
TEST_F(BillTest, AShortUnitIsTakenFromFixedColumns) {
  const std::string bill = Bill({
      "ZDCX 0000",
      G("合计:3"),
      text::FitWidth(G("可乐"), 20) + "1    " + G("瓶") + " " + G("⊙") + "  3",
  });
  EXPECT_EQ(bill, R"({"result":1,"id":"0101","bill":[)"
                  R"({"qty":"1","name":"可乐","amt":"3","price":"3","desc":"瓶"}]})");
}

TEST_F(BillTest, ASummaryWithoutDishesIsAnEmptyBill) {
  EXPECT_EQ(Bill({"ZDCX 0000", G("桌号:0101 合计:0")}), R"({"result":1,"id":"0101","bill":[]})");
}

TEST_F(BillTest, AnswersWithoutABill) {
  const std::vector<std::vector<std::string>> answers = {
      {"ZDCX 0000", G("桌台错误")},
      {"ZDCX 0000", G("桌台已锁定 合计:0")},
      {"ZDCX 0000", G("合计:0"), G("查询失败")},
      {"ZDCX 0000", G("合计:0"), G("数据库错误")},
      {"ZDCX 0000", G("0101 空台")},
      {"ZDCX 0000", G("0101 未开台 合计:0")},
      {"ZDCX 0000", G("0101"), G("没有开台") + G("⊙")},
      {"ZDCX 0000", G("0101 人数:4")},
      {"ZDCX 0000"},
      {},
      // The marker's bytes across two characters (啊 B0A1, 压 D1B9) are no marker.
      {"ZDCX 0000", G("啊压")},
  };
  for (const auto& answer : answers) {
    EXPECT_EQ(Bill(answer), "") << (answer.size() > 1 ? answer[1] : "");
  }
}

TEST(SplitQuantityAndUnitTest, Cases) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {G("2.5份"), "2.5", G("份")},
      {G("份2"), "2", ""},
      {G("-1份"), "-1", G("份")},
      {G("12瓶装啤酒"), "12", G("瓶装")},  // 8 bytes looked at, the unit cut to 4
      {"3 kg", "3", "kg"},
      {"", "", ""},
  };
  for (const auto& [rest, quantity, unit] : cases) {
    const QuantityAndUnit split = SplitQuantityAndUnit(rest);
    EXPECT_EQ(split.quantity, quantity) << rest;
    EXPECT_EQ(split.unit, unit) << rest;
  }
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
