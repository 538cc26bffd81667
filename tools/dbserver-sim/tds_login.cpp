/*
 * Handles the two opening client messages of a TDS connection. ReadPreLogin walks PRELOGIN's
 * option table and keeps only the encryption wish. PreLoginAnswer builds the reply table and
 * places all option data after the headers. ReadLogin takes LOGIN7's fixed integers and its
 * offset/length text fields, and unscrambles the password bytes before they become UTF-8.
 */
#include "tds_login.h"

#include "tds_bytes.h"

namespace dbserver_sim {
namespace {

constexpr std::uint8_t kOptionVersion = 0;
constexpr std::uint8_t kOptionEncryption = 1;
constexpr std::uint8_t kOptionInstance = 2;
constexpr std::uint8_t kOptionThreadId = 3;
constexpr std::uint8_t kOptionMars = 4;
constexpr std::uint8_t kOptionsEnd = 0xFF;
constexpr std::size_t kLoginFixedSize = 94;  // LOGIN7 up to cbSSPILong
constexpr std::uint32_t kMaxLoginSize = 8192;

// One offset/length pair of LOGIN7's variable part (length in characters).
std::string Field(std::string_view payload, std::size_t pairAt) {
  // The pair comes from a four-byte slice. Offsets count from the start of the LOGIN7 payload and
  // lengths count UTF-16 characters, so a length of 5 means 10 bytes.
  ByteReader pair(payload.substr(pairAt, 4));
  const std::uint16_t offset = pair.U16();
  const std::size_t bytes = std::size_t{pair.U16()} * 2;
  if (bytes == 0) return {};
  // The offset is at most 65535 and the byte count at most 131070, so this sum cannot overflow a
  // size_t.
  if (offset + bytes > payload.size()) {
    throw ProtocolError("a LOGIN7 field runs past the end of the message");
  }
  return std::string(payload.substr(offset, bytes));
}

}  // namespace

Encryption ReadPreLogin(std::string_view payload) {
  ByteReader options(payload);
  Encryption wish = Encryption::kOff;
  for (int count = 0;; ++count) {
    // The cap makes a table with no 0xFF terminator end in an error. Running out of bytes first
    // also throws, from U8.
    if (count > 32) throw ProtocolError("too many PRELOGIN options");
    const std::uint8_t token = options.U8();
    if (token == kOptionsEnd) break;
    const std::uint16_t offset = options.U16Be();
    const std::uint16_t length = options.U16Be();
    // Each option header is five bytes: the token, then a big-endian offset and length, both
    // counted from the start of the payload.
    if (static_cast<std::size_t>(offset) + length > payload.size()) {
      throw ProtocolError("a PRELOGIN option runs past the end of the message");
    }
    if (token == kOptionEncryption && length >= 1) {
      // Only the low two bits are kept, which covers the four Encryption values. A later
      // encryption option overrides an earlier one.
      wish = static_cast<Encryption>(static_cast<std::uint8_t>(payload[offset]) & 0x03);
    }
  }
  return wish;
}

std::string PreLoginAnswer() {
  struct Option {
    std::uint8_t token;
    std::string data;
  };
  const Option options[] = {
      {kOptionVersion, std::string("\x0F\x00\x07\xD0\x00\x00", 6)},  // 15.0.2000, subbuild 0
      {kOptionEncryption, std::string(1, static_cast<char>(Encryption::kNotSupported))},
      {kOptionInstance, std::string(1, '\0')},
      {kOptionThreadId, std::string()},
      {kOptionMars, std::string(1, '\0')},
  };
  ByteWriter head, data;
  // Offsets point past the whole header table. Five options of five bytes plus the terminator give
  // 26, so the first option's data starts at 26 and the second at 32, after six bytes. An option
  // with no data gets length 0 and the same offset as the next one.
  const std::size_t headSize = std::size(options) * 5 + 1;
  for (const Option& o : options) {
    head.U8(o.token);
    head.U16Be(static_cast<std::uint16_t>(headSize + data.Size()));
    head.U16Be(static_cast<std::uint16_t>(o.data.size()));
    data.Raw(o.data);
  }
  head.U8(kOptionsEnd);
  return head.Bytes() + data.Bytes();
}

LoginRequest ReadLogin(std::string_view payload) {
  if (payload.size() < kLoginFixedSize - 8) throw ProtocolError("LOGIN7 is too short");
  ByteReader fixed(payload);
  const std::uint32_t length = fixed.U32();
  // The declared length must stay under the cap and must fit the bytes actually received.
  if (length > kMaxLoginSize || length > payload.size())
    throw ProtocolError("LOGIN7's length is wrong");
  LoginRequest login;
  login.tdsVersion = fixed.U32();
  login.packetSize = fixed.U32();
  // Each number is the position of a field's offset/length pair within the fixed part of LOGIN7.
  login.hostName = FromUcs2(Field(payload, 36));
  login.userName = FromUcs2(Field(payload, 40));
  login.password = FromUcs2(RevealPassword(Field(payload, 44)));
  login.appName = FromUcs2(Field(payload, 48));
  login.serverName = FromUcs2(Field(payload, 52));
  login.language = FromUcs2(Field(payload, 64));
  login.database = FromUcs2(Field(payload, 68));
  return login;
}

std::string RevealPassword(std::string_view scrambled) {
  std::string plain(scrambled);
  for (char& c : plain) {
    // XORs first and then swaps the nibbles, which reverses the scrambling order. For example,
    // 0xB5 XOR 0xA5 gives 0x10, and the swap turns that into 0x01.
    const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ 0xA5);
    c = static_cast<char>(static_cast<std::uint8_t>((b << 4) | (b >> 4)));
  }
  return plain;
}

}  // namespace dbserver_sim
