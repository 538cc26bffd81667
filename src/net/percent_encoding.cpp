/*
 * Percent-encodes bytes with libcurl's escape function and copies the result into a std::string,
 * freeing libcurl's buffer.
 */
#include "net/percent_encoding.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <new>

namespace orvanta::net {

std::string PercentEncode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // curl_easy_escape takes an int length, so longer input cannot be passed to it.
  if (bytes.size() > INT_MAX) throw std::bad_alloc();
  // libcurl ignores the handle here (and accepts none).
  std::unique_ptr<char, decltype(&curl_free)> encoded(
      curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size())), curl_free);
  if (!encoded) throw std::bad_alloc();
  return encoded.get();
}

}  // namespace orvanta::net
