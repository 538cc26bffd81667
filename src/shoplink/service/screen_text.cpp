#include "shoplink/service/screen_text.h"

#include "text/utf8.h"

namespace orvanta::shoplink::service {

std::string ScreenText(std::string_view value, std::size_t maxBytes) {
  const std::size_t cut = text::Utf8CutSize(value, maxBytes);
  std::string out(value.substr(0, cut));
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  if (cut < value.size()) out += "...";
  return out;
}

}  // namespace orvanta::shoplink::service
