#pragma once
// The UDP discovery query of table tablets. A datagram carries a table number between its first
// and second ":"; when the device registry knows a device named "#" + that table, the reply is
// the datagram up to its first ">", then ":" + the device's UID + ">", broadcast to the sender's
// network.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

// Longer datagrams are no discovery query and get no reply.
inline constexpr std::size_t kMaxDiscoveryDatagram = 1024;

// The registry's FindSrcidByDesk: table number -> UID of the device named "#" + table, or empty.
using DeskLookup = std::function<std::string(std::string_view table)>;

struct DiscoveryReply {
  std::string text;
  std::string address;  // the sender's address with its last number replaced by 255
};

struct DiscoveryOutcome {
  // Status log lines: "hh:nn:ss, <sender> =>> <datagram>" for a query, and
  // "hh:nn:ss, <broadcast> <<= <reply>" when it is answered.
  std::vector<std::string> statusLines;
  std::optional<DiscoveryReply> reply;  // send to `address` on the DISCOVERYPORT setting
};

// `sender` is the datagram's source address (IPv4, mapped forms accepted). Malformed datagrams
// (no two ":", no ">", empty table, too long, sender not IPv4) give no reply and no status line.
DiscoveryOutcome AnswerDiscovery(std::string_view datagram, std::string_view sender,
                                 const DeskLookup& findUidByTable, const platform::LocalTime& now);

}  // namespace orvanta::waiterhub::gateway
