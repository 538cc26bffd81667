// The platform's order answer: parsed into an order, then laid out as the kitchen ticket and the
// front desk's commands, as a fetched order is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/menu_list.h"
#include "catalogue/zuot.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/platform_json.h"

namespace {

using namespace orvanta;

struct Catalogue {
  Catalogue() {
    catalogue::DishTexts texts;
    texts[catalogue::DishText::PID] = "01001";
    texts[catalogue::DishText::GdsCode] = "01001";
    texts[catalogue::DishText::Name1] = "\xB9\xAC\xB1\xA3\xBC\xA6\xB6\xA1";  // 宫保鸡丁 in GBK
    menu.Add(texts);
    auto table = std::make_unique<catalogue::TZuot>();
    table->ID = "0101";
    table->Name = "A01";
    tables.Add(std::move(table));
  }
  catalogue::TMenuList menu{catalogue::Variant::Shoplink};
  catalogue::TZuotList tables{catalogue::CatalogueSource{}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Catalogue catalogue;
  shoplink::bridge::TO2Order order;
  try {
    if (!order.PaserIWX(std::string_view(reinterpret_cast<const char*>(data), size), catalogue.menu,
                        catalogue.tables)) {
      return 0;
    }
  } catch (const shoplink::bridge::PlatformDataError&) {
    return 0;
  }
  platform::LocalTime now;
  order.PrePrintText("", now);
  std::vector<std::string> pad;
  order.PreDCText(pad);
  order.PreKTLines();
  return 0;
}
