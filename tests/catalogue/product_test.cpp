#include "catalogue/product.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::catalogue {
namespace {

DishTexts Texts(std::string_view pid, std::string_view name, std::string_view unit) {
  DishTexts texts;
  texts[DishText::PID] = pid;
  texts[DishText::Name1] = name;
  texts[DishText::Units] = unit;
  return texts;
}

// Fills a list with dishes whose texts differ from every text the tests expect, so that a dish
// still reading freed texts would show them.
void FillWithOtherDishes(TProductList& list) {
  for (int i = 0; i < 2000; ++i) list.Add(Texts("zzzzzzzzzzzz", "##########", "%%%%"));
}

TEST(Product, WritingOneTextKeepsTheOthers) {
  TProductList list;
  TProduct& dish = list.Add(Texts("100000000001", "Steamed fish", "portion"));
  dish.SetName1("Braised fish with a much longer name than before");
  dish.SetText(DishText::QCode, "BF");
  EXPECT_EQ(dish.PID(), "100000000001");
  EXPECT_EQ(dish.Name1(), "Braised fish with a much longer name than before");
  EXPECT_EQ(dish.Units(), "portion");
  EXPECT_EQ(dish.QCode(), "BF");
  dish.SetName1("");
  EXPECT_EQ(dish.Name1(), "");
  EXPECT_EQ(dish.Units(), "portion");

  // A text taken from the dish itself.
  dish.SetGdsCode(dish.PID());
  dish.SetName1(dish.Units().substr(0, 4));
  EXPECT_EQ(dish.GdsCode(), "100000000001");
  EXPECT_EQ(dish.Name1(), "port");
}

// Texts are copied by size class (1-3, 4-7, 8-16, longer bytes): every length, next to each other.
TEST(Product, TextsOfEveryLengthStayWhole) {
  TProductList list;
  std::string letters;
  for (int length = 0; length <= 40; ++length) {
    const std::string a(letters), b = letters + "#";
    DishTexts texts;
    texts[DishText::Units] = a;
    texts[DishText::Name1] = b;
    texts[DishText::PID] = a;
    const TProduct& loaded = list.Add(texts);
    TProduct written;
    written.SetName1(b);
    written.SetUnits(a);
    for (const TProduct* dish : {&loaded, static_cast<const TProduct*>(&written)}) {
      EXPECT_EQ(dish->Units(), a);
      EXPECT_EQ(dish->Name1(), b);
    }
    EXPECT_EQ(loaded.PID(), a);
    letters += static_cast<char>('a' + length % 26);
  }
}

TEST(Product, ReleasedDishKeepsItsTextsAfterTheList) {
  std::unique_ptr<TProduct> released;
  {
    TProductList list;
    list.Add(Texts("00001", "Tea", "pot"));
    list.Add(Texts("00002", "Rice", "bowl"));
    released = list.Release(1);
    EXPECT_EQ(list.Count(), 1);
  }
  TProductList other;
  FillWithOtherDishes(other);
  EXPECT_EQ(released->PID(), "00002");
  EXPECT_EQ(released->Name1(), "Rice");
  EXPECT_EQ(released->Units(), "bowl");
}

// A list that was moved from starts again with a store of its own: its new dishes outlive the
// list it was moved to.
TEST(Product, MovedFromListsStartAStoreOfTheirOwn) {
  TProductList first;
  first.Add(Texts("00001", "Tea", "pot"));
  auto second = std::make_unique<TProductList>(std::move(first));
  first.Add(Texts("00002", "Rice", "bowl"));
  EXPECT_EQ((*second)[0].Name1(), "Tea");
  second.reset();
  TProductList other;
  FillWithOtherDishes(other);
  EXPECT_EQ(first[0].Name1(), "Rice");
  EXPECT_EQ(first[0].Units(), "bowl");
}

TEST(Product, CopiesAreDeepAndOutliveTheirSource) {
  auto source = std::make_unique<TProductList>();
  TProduct& original = source->Add(Texts("00001", "Tea", "pot"));
  original.SetPrice(text::Currency::FromWhole(12));
  original.IsSet = true;
  original.EditDetails().Size = "large";

  TProduct single(original);
  TProductList copy;
  copy.Assign(*source);
  original.SetName1("Green tea");
  source.reset();
  TProductList other;
  FillWithOtherDishes(other);

  for (const TProduct* dish : {&single, &copy[0]}) {
    EXPECT_EQ(dish->Name1(), "Tea");
    EXPECT_EQ(dish->Units(), "pot");
    EXPECT_EQ(dish->Price(), text::Currency::FromWhole(12));
    EXPECT_TRUE(dish->IsSet);
    EXPECT_EQ(dish->Details().Size, "large");
  }
}

}  // namespace
}  // namespace orvanta::catalogue
