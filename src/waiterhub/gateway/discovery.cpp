/*
 * Parses a tablet's discovery datagram, records it and builds the broadcast reply. AnswerDiscovery
 * rejects oversized or malformed datagrams before it writes any status line. It then records the
 * query, asks the lookup for the table's UID and, when one is found, rebuilds the datagram with
 * that UID and records the reply as well.
 */
#include "waiterhub/gateway/discovery.h"

#include "text/gbk_width.h"
#include "waiterhub/gateway/peer_address.h"

namespace orvanta::waiterhub::gateway {
namespace {

// Control characters of a datagram would break the status log's lines.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each byte below 0x20 becomes a space. Bytes from 0x80 up, such as GBK halves, are kept because
  // the cast makes them unsigned.
  for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  return out;
}

}  // namespace

DiscoveryOutcome AnswerDiscovery(std::string_view datagram, std::string_view sender,
                                 const DeskLookup& findUidByTable, const platform::LocalTime& now) {
  DiscoveryOutcome outcome;
  if (datagram.size() > kMaxDiscoveryDatagram) return outcome;
  const std::size_t firstColon = datagram.find(':');
  if (firstColon == std::string_view::npos) return outcome;
  const std::size_t secondColon = datagram.find(':', firstColon + 1);
  const std::size_t close = datagram.find('>');
  if (secondColon == std::string_view::npos || close == std::string_view::npos) return outcome;
  const std::string_view table =
      text::Trim(datagram.substr(firstColon + 1, secondColon - firstColon - 1));
  const std::optional<std::string> broadcast = BroadcastAddressOf(sender);
  if (table.empty() || !broadcast) return outcome;

  const std::string time = platform::TimeOfDay(now);
  outcome.statusLines.push_back(time + ", " + PlainPeerAddress(sender) + " =>> " +
                                Printable(datagram));
  // A null lookup counts as no match, so the query is still recorded but gets no reply.
  const std::string uid = findUidByTable ? findUidByTable(table) : std::string();
  if (uid.empty()) return outcome;

  DiscoveryReply reply;
  // Example: "<q:12:x>tail" with UID "A1" gives "<q:12:x:A1>"; anything after the first '>' is
  // dropped.
  reply.text = std::string(datagram.substr(0, close)) + ":" + uid + ">";
  reply.address = *broadcast;
  outcome.statusLines.push_back(time + ", " + reply.address + " <<= " + Printable(reply.text));
  outcome.reply = std::move(reply);
  return outcome;
}

}  // namespace orvanta::waiterhub::gateway
