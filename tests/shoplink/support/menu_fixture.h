#pragma once
// A small shoplink menu and table list, as the catalogue loads them from the front desk's files
// (GBK texts).
#include <memory>
#include <string>

#include "catalogue/menu_list.h"
#include "catalogue/zuot.h"
#include "support/gbk.h"

namespace orvanta::shoplink::testing {

using orvanta::testing::G;

struct MenuFixture {
  MenuFixture() {
    AddDish("01001", "宫保鸡丁", "份", 38, "0903");
    AddDish("01002", "夫妻肺片", "例", 32, "0901");
    AddDish("01003", "清蒸鲈鱼", "斤", 88, "0905");
    AddDish("08001", "可口可乐", "瓶", 6, "0908", "699000080010");
    AddTable("0101", "A01");
    AddTable("0201", "包房1");
  }

  // `id`: the dish's long identifier; the code stands for it when there is none.
  void AddDish(const char* code, const char* name, const char* unit, int price,
               const char* category, const char* id = nullptr) {
    catalogue::DishTexts texts;
    const std::string gbkName = G(name), gbkUnit = G(unit);
    texts[catalogue::DishText::PID] = id ? id : code;
    texts[catalogue::DishText::GdsCode] = code;
    texts[catalogue::DishText::Name1] = gbkName;
    texts[catalogue::DishText::Units] = gbkUnit;
    texts[catalogue::DishText::Category] = category;
    menu.Add(texts).SetPrice(text::Currency::FromWhole(price));
  }

  void AddTable(const char* id, const char* name) {
    auto table = std::make_unique<catalogue::TZuot>();
    table->ID = id;
    table->Name = G(name);
    tables.Add(std::move(table));
  }

  catalogue::TMenuList menu{catalogue::Variant::Shoplink};
  catalogue::TZuotList tables{catalogue::CatalogueSource{}};
};

}  // namespace orvanta::shoplink::testing
