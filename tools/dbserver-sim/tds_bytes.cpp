/*
 * Encodes and decodes the byte layouts of TDS messages. ByteWriter appends little- or big-endian
 * integers and length-prefixed UTF-16LE text to a growing string. ByteReader consumes the same
 * layouts from a view by advancing one cursor. Every reader method goes through Raw, so a length
 * past the end throws ProtocolError before any byte is used. Wider numbers are built from narrower
 * ones: low half first for little-endian, high half first for big-endian.
 */
#include "tds_bytes.h"

#include "text/codec.h"

namespace dbserver_sim {

void ByteWriter::U16(std::uint16_t v) {
  U8(static_cast<std::uint8_t>(v));
  U8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U16Be(std::uint16_t v) {
  U8(static_cast<std::uint8_t>(v >> 8));
  U8(static_cast<std::uint8_t>(v));
}

void ByteWriter::U32(std::uint32_t v) {
  U16(static_cast<std::uint16_t>(v));
  U16(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::U32Be(std::uint32_t v) {
  U16Be(static_cast<std::uint16_t>(v >> 16));
  U16Be(static_cast<std::uint16_t>(v));
}

void ByteWriter::U64(std::uint64_t v) {
  U32(static_cast<std::uint32_t>(v));
  U32(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::BVarChar(std::string_view utf8) {
  constexpr std::size_t kMostBytes = 510;  // 255 characters
  std::string ucs2 = ToUcs2(utf8);
  // Truncation counts bytes, not characters, so 300 characters (600 bytes) shrink to 510 bytes and
  // the length byte below reads 255.
  if (ucs2.size() > kMostBytes) ucs2.resize(kMostBytes);
  U8(static_cast<std::uint8_t>(ucs2.size() / 2));
  Raw(ucs2);
}

void ByteWriter::UsVarChar(std::string_view utf8) {
  constexpr std::size_t kMostBytes = 8000;  // 4000 characters
  std::string ucs2 = ToUcs2(utf8);
  if (ucs2.size() > kMostBytes) ucs2.resize(kMostBytes);
  U16(static_cast<std::uint16_t>(ucs2.size() / 2));
  Raw(ucs2);
}

// Overwrites two bytes that were already written, low byte first. `at` must leave room for both
// bytes because the indexing has no bounds check.
void ByteWriter::PatchU16(std::size_t at, std::uint16_t v) {
  bytes_[at] = static_cast<char>(v);
  bytes_[at + 1] = static_cast<char>(v >> 8);
}

std::string_view ByteReader::Raw(std::size_t n) {
  // Every read passes through here, so a short message throws instead of reading past the view.
  // The cursor moves only when the read succeeds.
  if (n > Left()) throw ProtocolError("a length runs past the end of the message");
  const std::string_view part = bytes_.substr(at_, n);
  at_ += n;
  return part;
}

std::uint8_t ByteReader::U8() { return static_cast<std::uint8_t>(Raw(1)[0]); }

std::uint16_t ByteReader::U16() {
  const std::string_view b = Raw(2);
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) |
                                    static_cast<std::uint8_t>(b[1]) << 8);
}

std::uint16_t ByteReader::U16Be() {
  const std::string_view b = Raw(2);
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[1]) |
                                    static_cast<std::uint8_t>(b[0]) << 8);
}

std::uint32_t ByteReader::U32() {
  const std::uint32_t low = U16();
  // The low half is read into its own variable first. This fixes the order of the two U16 calls,
  // which the operands of a single `|` expression would leave unsequenced.
  return low | static_cast<std::uint32_t>(U16()) << 16;
}

std::uint64_t ByteReader::U64() {
  const std::uint64_t low = U32();
  return low | static_cast<std::uint64_t>(U32()) << 32;
}

// Consumes chars * 2 bytes, so 4 characters take 8 bytes.
std::string ByteReader::Ucs2(std::size_t chars) { return FromUcs2(Raw(chars * 2)); }

std::string ToUcs2(std::string_view utf8) { return orvanta::text::Utf8ToUtf16Le(utf8); }

std::string FromUcs2(std::string_view ucs2) { return orvanta::text::Utf16LeToUtf8(ucs2); }

}  // namespace dbserver_sim
