// The platform's list of new orders as the new-order grid reads it, from good answers and broken
// ones; and the sold-out list of txt\沽清表.TXT.
#include "shoplink/service/new_order_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/file_rows.h"
#include "shoplink/service/sold_out.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::service {
namespace {

using orvanta::testing::G;

// Each of these answers is not a JSON object, or lacks a status of 1, or lacks a list array. Each
// returns nullopt, so the caller keeps the rows it already shows.
TEST(NewOrderList, AnswersWithoutAListKeepTheGrid) {
  for (const char* answer :
       {"", "not json", "[1,2]", R"({"status":0,"list":[]})", R"({"list":[]})", R"({"status":1})",
        R"({"status":1,"list":{}})", R"({"status":"x","list":[]})"}) {
    EXPECT_FALSE(ReadNewOrderList(answer).has_value()) << answer;
  }
  // A status given as the string "1" is accepted like the number. An empty list is a valid answer
  // with no rows, which is not the same as nullopt.
  const auto empty = ReadNewOrderList(R"({"status":"1","list":[]})");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->rows.empty());
}

TEST(NewOrderList, RowsAsTheGridShowsThem) {
  // There are six entries. The plain string and the object without an id are dropped and counted
  // in leftOut, which leaves four rows; the numeric id 1002 becomes the text "1002".
  const nlohmann::json answer = {
      {"status", 1},
      {"list",
       {{{"id", "W1"},
         {"cust", "王"},
         {"phone", "138"},
         {"type", 0},
         {"addr", ""},
         {"time", "12:05"},
         {"pscount", 2},
         {"memo", "少辣\r\n\x07不要葱"}},
        {{"id", 1002}, {"type", "1"}},
        {{"id", "W3"}, {"type", 5}, {"cust", {{"nested", 1}}}, {"phone", {1, 2}}},
        {{"id", "W4"}, {"type", "团购"}},
        "not an object",
        {{"cust", "no id"}}}}};
  const auto list = ReadNewOrderList(answer.dump());
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->rows.size(), 4u);
  EXPECT_EQ(list->leftOut, 2u);
  // The memo's CR, LF and BEL each become one blank, which gives three blanks between the two
  // parts.
  const NewOrderRow& first = list->rows[0];
  EXPECT_EQ(first.id, "W1");
  EXPECT_EQ(first.customer, "王");
  // Type 0 shows as "堂吃", and type 1, whether number or string, shows as "外卖".
  EXPECT_EQ(first.type, "堂吃");
  EXPECT_EQ(first.guests, "2");
  EXPECT_EQ(first.memo, "少辣   不要葱") << "control characters become blanks";
  EXPECT_EQ(list->rows[1].id, "1002");
  EXPECT_EQ(list->rows[1].type, "外卖");
  EXPECT_EQ(list->rows[2].type, "5") << "another type shows as it stands";
  EXPECT_EQ(list->rows[2].customer, "") << "a member of the wrong type shows empty";
  EXPECT_EQ(list->rows[2].phone, "");
  EXPECT_EQ(list->rows[3].type, "团购");
}

TEST(NewOrderList, AHugeListIsCut) {
  nlohmann::json list = nlohmann::json::array();
  // Ten thousand rows exceed kMaxNewOrders. The rows past the cap are not kept, only counted in
  // leftOut.
  for (int i = 0; i < 10000; ++i) list.push_back({{"id", std::to_string(i)}});
  const auto read = ReadNewOrderList(nlohmann::json{{"status", 1}, {"list", list}}.dump());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->rows.size(), kMaxNewOrders);
  EXPECT_EQ(read->leftOut, 10000 - kMaxNewOrders);
}

TEST(SoldOutDishes, NothingLeftIsSoldOutSomeLeftIsNot) {
  orvanta::testing::TempFolder folder;
  EXPECT_TRUE(SoldOutDishes(folder.Path()).empty()) << "no file: nothing sold out";
  // Only a quantity that is zero, empty or negative marks a dish sold out; "3" and "0.5" both
  // leave stock.
  const std::vector<catalogue::SoldOutRow> rows = {{"01001", G("宫保鸡丁"), "0"},
                                                   {"01002", G("夫妻肺片"), "3"},
                                                   {"01003", G("清蒸鲈鱼"), ""},
                                                   {"01004", G("可乐"), "-1"},
                                                   {"01005", G("米饭"), "0.5"}};
  catalogue::WriteRowFile<catalogue::SoldOutRow>(folder.Path(), rows);
  EXPECT_EQ(SoldOutDishes(folder.Path()), (std::set<std::string>{"01001", "01003", "01004"}));
}

}  // namespace
}  // namespace orvanta::shoplink::service
