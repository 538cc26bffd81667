#include "shoplink/bridge/gbk_fields.h"

#include "text/codec.h"

namespace orvanta::shoplink::bridge {

std::string GbkField(std::string_view utf8) {
  std::string gbk = text::Utf8ToGbk(utf8);
  // Control bytes are single-byte characters in GBK (trail bytes start at 0x40).
  for (char& c : gbk) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = ' ';
  }
  return gbk;
}

std::string Gbk(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

}  // namespace orvanta::shoplink::bridge
