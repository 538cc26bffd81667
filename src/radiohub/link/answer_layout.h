#pragma once
// How an answer is laid out for a handset's screen: rows of 20 bytes, sent in packets of 50 bytes,
// four packets (ten rows) to a screen. Text is GBK; a double-byte character never straddles rows.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::radiohub::link {

inline constexpr std::size_t kRowBytes = 20;
inline constexpr std::size_t kPacketBytes = 50;
inline constexpr std::size_t kPacketsPerScreen = 4;
// Packet counts and numbers travel as one byte that may be neither 0x00 nor 0xFF: an answer keeps
// at most this many packets (63 screens) and the rest is cut.
inline constexpr std::size_t kMaxAnswerPackets = 254;

// Walks the text in rows of 20 bytes; a row that would end on the first byte of a double-byte
// character (text/gbk_char.h) gets a blank before that byte, which moves the character to the
// next row.
std::string WrapRows(std::string_view text);

// The answer lines as screen rows: a line of at most 20 bytes fills one row (padded with blanks),
// a longer one is wrapped and padded to whole rows. The rows are cut into packets of 50 bytes;
// the last packet takes what is left. At most kMaxAnswerPackets packets.
std::vector<std::string> BuildAnswerPackets(const std::vector<std::string>& lines);

// A single text (a busy notice, a message) wrapped into rows without row filling and cut into
// packets of 50 bytes.
std::vector<std::string> TextPackets(std::string_view text);

// Bytes that would break a frame or the handset's display (0x00..0x1F and 0xFF) become blanks:
// answer text comes from files the front desk writes and may hold anything.
std::string WireSafeText(std::string_view text);

}  // namespace orvanta::radiohub::link
