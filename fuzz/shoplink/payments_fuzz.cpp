// The platform's payment answer, and the bill document made for its first payment from the same
// bytes read as a front desk's bill answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/menu_list.h"
#include "shoplink/bridge/bill_document.h"
#include "shoplink/bridge/o2_pay.h"
#include "shoplink/bridge/platform_json.h"
#include "text/lines.h"

using namespace orvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  shoplink::bridge::TO2PayList payments;
  try {
    payments.Load(input);
  } catch (const shoplink::bridge::PlatformDataError&) {
  }
  static const catalogue::TMenuList menu(catalogue::Variant::Shoplink);
  const shoplink::bridge::TO2Pay pay = payments.Empty() ? shoplink::bridge::TO2Pay{} : payments[0];
  shoplink::bridge::GetBillFromZdcx(pay, text::SplitLinesCopy(input), menu);
  return 0;
}
