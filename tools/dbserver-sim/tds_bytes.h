#pragma once
// Little helpers for TDS's byte layouts: little-endian numbers (big-endian only in the packet
// header and PRELOGIN), UCS-2 text with a one-byte (B_VARCHAR) or two-byte (US_VARCHAR) length in
// characters. The reader checks every length against what is there.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbserver_sim {

// A message that breaks the protocol: the connection is closed.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_ += static_cast<char>(v); }
  void U16(std::uint16_t v);
  void U16Be(std::uint16_t v);
  void U32(std::uint32_t v);
  void U32Be(std::uint32_t v);
  void U64(std::uint64_t v);
  void Raw(std::string_view b) { bytes_ += b; }
  // UTF-8 text as UCS-2 with a length in characters of one byte (cut at 255) or two bytes.
  void BVarChar(std::string_view utf8);
  void UsVarChar(std::string_view utf8);
  // Writes a two-byte length at `at`: the bytes written after it.
  void PatchU16(std::size_t at, std::uint16_t v);

  std::size_t Size() const { return bytes_.size(); }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint16_t U16Be();
  std::uint32_t U32();
  std::uint64_t U64();
  std::string_view Raw(std::size_t n);
  void Skip(std::size_t n) { Raw(n); }
  // UCS-2 text of `chars` characters, as UTF-8.
  std::string Ucs2(std::size_t chars);
  std::string BVarChar() { return Ucs2(U8()); }
  std::size_t Offset() const { return at_; }
  std::size_t Left() const { return bytes_.size() - at_; }
  bool AtEnd() const { return at_ >= bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// UCS-2 bytes of UTF-8 text, and back.
std::string ToUcs2(std::string_view utf8);
std::string FromUcs2(std::string_view ucs2);

}  // namespace dbserver_sim
