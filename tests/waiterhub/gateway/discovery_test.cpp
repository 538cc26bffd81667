/*
 * Checks the reply to a UDP discovery datagram. A datagram such as "WHO:12:tablet>" names a table
 * between its first two colons. If the lookup gives a device uid for that table, the reply repeats
 * the text with ":" and the uid inserted before ">". It goes to the sender's address with the last
 * octet set to 255, and both lines are added to the status output. Malformed or oversized
 * datagrams and plain IPv6 senders get no reply.
 */
#include "waiterhub/gateway/discovery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvanta::waiterhub::gateway {
namespace {

// Only the time of day appears in status lines ("12:03:04"), so the date fields are left unset.
platform::LocalTime Noon() {
  platform::LocalTime t;
  t.hour = 12;
  t.minute = 3;
  t.second = 4;
  return t;
}

// The registry stand-in: devices named "#" + table.
std::string FindUid(std::string_view table) {
  // Only table 12 has a device. Any other table gets no uid and counts as unknown.
  static const std::map<std::string, std::string, std::less<>> devices = {{"12", "UID-12"}};
  auto it = devices.find(table);
  return it == devices.end() ? std::string() : it->second;
}

TEST(AnswerDiscovery, KnownTableIsAnsweredToTheSendersBroadcastAddress) {
  const DiscoveryOutcome out = AnswerDiscovery("WHO:12:tablet>", "192.168.1.23", FindUid, Noon());
  ASSERT_TRUE(out.reply.has_value());
  EXPECT_EQ(out.reply->text, "WHO:12:tablet:UID-12>");
  EXPECT_EQ(out.reply->address, "192.168.1.255");
  EXPECT_EQ(out.statusLines,
            (std::vector<std::string>{"12:03:04, 192.168.1.23 =>> WHO:12:tablet>",
                                      "12:03:04, 192.168.1.255 <<= WHO:12:tablet:UID-12>"}));
}

TEST(AnswerDiscovery, DualStackSenderIsTreatedAsIpv4) {
  const DiscoveryOutcome out = AnswerDiscovery("Q:12:>", "::ffff:10.1.2.3", FindUid, Noon());
  ASSERT_TRUE(out.reply.has_value());
  EXPECT_EQ(out.reply->address, "10.1.2.255");
  EXPECT_EQ(out.reply->text, "Q:12::UID-12>");
}

// An unknown table still produces the inbound status line, but no reply is sent.
TEST(AnswerDiscovery, UnknownTableIsShownButNotAnswered) {
  const DiscoveryOutcome out = AnswerDiscovery("WHO:99:x>", "192.168.1.23", FindUid, Noon());
  EXPECT_FALSE(out.reply.has_value());
  EXPECT_EQ(out.statusLines, (std::vector<std::string>{"12:03:04, 192.168.1.23 =>> WHO:99:x>"}));
}

// Malformed datagrams produce neither a reply nor a status line. "too long" exceeds
// kMaxDiscoveryDatagram by the prefix and closing bracket.
TEST(AnswerDiscovery, MalformedDatagramsGetNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no colon", "WHO12>"},
      {"one colon", "WHO:12>"},
      {"no closing bracket", "WHO:12:x"},
      {"empty table", "WHO::x>"},
      {"too long", "WHO:12:" + std::string(kMaxDiscoveryDatagram, 'x') + ">"},
      {"empty", ""},
  };
  for (const auto& [name, datagram] : cases) {
    SCOPED_TRACE(name);
    const DiscoveryOutcome out = AnswerDiscovery(datagram, "192.168.1.23", FindUid, Noon());
    EXPECT_FALSE(out.reply.has_value());
    EXPECT_TRUE(out.statusLines.empty());
  }
  // A well-formed datagram from an IPv6 sender without a mapped IPv4 address gets no reply.
  EXPECT_FALSE(AnswerDiscovery("WHO:12:x>", "fe80::1", FindUid, Noon()).reply.has_value());
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
