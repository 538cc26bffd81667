/*
 * Fits outside text for one screen line. Both functions cut with Utf8CutSize first and then blank
 * the control bytes; bytes of 0x80 and above stay, so multibyte characters pass unchanged.
 */
#include "shoplink/service/screen_text.h"

#include "text/utf8.h"

namespace orvanta::shoplink::service {

void MakeScreenText(std::string& value, std::size_t maxBytes) {
  const std::size_t cut = text::Utf8CutSize(value, maxBytes);
  const bool cutShort = cut < value.size();
  value.resize(cut);
  for (char& c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  // The "..." is added after the cut, so a cut text can be maxBytes + 3 bytes long.
  if (cutShort) value += "...";
}

std::string ScreenText(std::string_view value, std::size_t maxBytes) {
  const std::size_t cut = text::Utf8CutSize(value, maxBytes);
  std::string out(value.substr(0, cut));
  MakeScreenText(out, maxBytes);  // cut already: only the control characters change
  if (cut < value.size()) out += "...";
  return out;
}

}  // namespace orvanta::shoplink::service
