/*
 * Normalises peer address text. An IPv4-mapped IPv6 address is cut down to its dotted IPv4 part,
 * validity is checked with inet_pton, and the broadcast address is built from the dotted text.
 */
#include "waiterhub/gateway/peer_address.h"

#include <arpa/inet.h>

#include <string>

namespace orvanta::waiterhub::gateway {
namespace {

constexpr std::string_view kMappedPrefix = "::ffff:";
// Longer text is no address (the longest IPv6 text is 45 characters).
constexpr std::size_t kMaxAddressText = 45;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only ASCII A-Z is folded to lowercase, which is enough for "::FFFF:" to match the prefix.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsIpv4(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddressText) return false;
  in_addr parsed{};
  // inet_pton needs a NUL-terminated string, hence the copy; the length check above keeps that
  // copy short.
  return inet_pton(AF_INET, std::string(address).c_str(), &parsed) == 1;
}

}  // namespace

std::string PlainPeerAddress(std::string_view address) {
  if (StartsWithNoCase(address, kMappedPrefix) && IsIpv4(address.substr(kMappedPrefix.size()))) {
    return std::string(address.substr(kMappedPrefix.size()));
  }
  return std::string(address);
}

bool IsIpAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddressText) return false;
  if (IsIpv4(address)) return true;
  in6_addr parsed{};
  return inet_pton(AF_INET6, std::string(address).c_str(), &parsed) == 1;
}

std::optional<std::string> BroadcastAddressOf(std::string_view ipv4) {
  const std::string plain = PlainPeerAddress(ipv4);
  if (!IsIpv4(plain)) return std::nullopt;
  return plain.substr(0, plain.rfind('.') + 1) + "255";
}

}  // namespace orvanta::waiterhub::gateway
