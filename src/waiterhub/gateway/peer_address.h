#pragma once
// Peer addresses as text. Dual-stack sockets report IPv4 peers as "::ffff:a.b.c.d"; the gateway
// shows, logs and keys its records by the plain form.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::gateway {

// The plain IPv4 form of an IPv4-mapped IPv6 address; any other text unchanged.
std::string PlainPeerAddress(std::string_view address);

// True for a dotted IPv4 address or an IPv6 address in text form.
bool IsIpAddress(std::string_view address);

// The sender's address with its last number replaced by 255 ("192.168.1.23" -> "192.168.1.255");
// nullopt when the text is not an IPv4 address (mapped forms are accepted).
std::optional<std::string> BroadcastAddressOf(std::string_view ipv4);

}  // namespace orvanta::waiterhub::gateway
