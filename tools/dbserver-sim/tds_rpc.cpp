/*
 * Decodes RPC request messages into an RpcCall. ReadRpc skips ALL_HEADERS when the TDS version
 * carries them. It then identifies the procedure either by number or by a case-insensitive name
 * with an optional sys. or dbo. prefix. Parameters are read until the payload ends or a byte that
 * starts another RPC appears. ReadValue dispatches on each parameter's type byte and turns
 * integers, dates and text into Value, with date-times held as milliseconds from 1900-01-01.
 * DeclaredNames separately pulls the parameter names out of a declaration string.
 */
#include "tds_rpc.h"

#include <chrono>

#include "sql_error.h"
#include "tds_bytes.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace dbserver_sim {
namespace {

using namespace std::chrono;

constexpr std::uint64_t kPlpNull = 0xFFFFFFFFFFFFFFFFull;
constexpr std::size_t kMaxParameters = 256;
constexpr std::size_t kMaxTextBytes = 1u << 20;
const sys_days kEpoch1900 = sys_days(year(1900) / January / 1);
const sys_days kEpoch0001 = sys_days(year(1) / January / 1);

std::uint64_t LittleEndian(std::string_view bytes) {
  std::uint64_t n = 0;
  // Walks from the last byte to the first, so the bytes 0x34 0x12 give 0x1234. An empty view gives
  // 0.
  for (std::size_t i = bytes.size(); i-- > 0;) n = n << 8 | static_cast<std::uint8_t>(bytes[i]);
  return n;
}

std::int64_t Signed(std::string_view bytes) {
  const std::uint64_t n = LittleEndian(bytes);
  const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
  // Sign-extends from the width actually read. For the two bytes 0xFF 0xFF, n is 0xFFFF and the
  // top bit is set, so the OR fills the upper 48 bits and the result is -1. Eight bytes return
  // early because shifting by 64 is undefined.
  if (bits == 64 || !(n >> (bits - 1))) return static_cast<std::int64_t>(n);
  return static_cast<std::int64_t>(n | (~0ull << bits));
}

// Text of a varchar parameter: in the server's code page (GBK) unless its collation says
// otherwise, in which case its bytes are read as Latin-1.
std::string NarrowText(std::string_view bytes, std::string_view collation) {
  // The first two collation bytes hold the LCID, low byte first, and 0x0804 selects GBK decoding.
  const bool chinese =
      collation.size() == 5 && (static_cast<std::uint8_t>(collation[0]) |
                                (static_cast<std::uint8_t>(collation[1]) << 8)) == 0x0804;
  // A collation that is not five bytes long also falls back to GBK. Otherwise each byte is taken
  // as a Latin-1 code point.
  if (chinese || collation.size() != 5) return orvanta::text::GbkToUtf8(bytes);
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // A byte of 0x80 or above becomes two UTF-8 bytes; for example, 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// Partially length-prefixed bytes (a "max" type): the total, then chunks up to a zero-length one.
std::optional<std::string> ReadPlp(ByteReader& in) {
  const std::uint64_t total = in.U64();
  // A total of all ones marks NULL. Otherwise the chunks decide how many bytes are read, up to a
  // zero-length chunk, and the running size is capped at kMaxTextBytes.
  if (total == kPlpNull) return std::nullopt;
  std::string bytes;
  for (;;) {
    const std::uint32_t chunk = in.U32();
    if (chunk == 0) break;
    if (bytes.size() + chunk > kMaxTextBytes) throw ProtocolError("a parameter is too long");
    bytes += in.Raw(chunk);
  }
  return bytes;
}

DateTime TimeOfDay(std::uint64_t units, int scale, std::int64_t days, const sys_days& epoch) {
  std::uint64_t perMilli = 1;
  // Converts units of 10^-scale seconds to milliseconds. Scale 7 divides by 10^4 and drops the
  // remainder, scale 0 multiplies by 1000, and scale 3 leaves the value unchanged.
  for (int i = 3; i < scale; ++i) perMilli *= 10;
  std::int64_t millis = static_cast<std::int64_t>(units / perMilli);
  for (int i = scale; i < 3; ++i) millis *= 10;
  // Re-bases the day count from the given epoch onto 1900-01-01, so days before 1900 become
  // negative.
  const std::int64_t day = (epoch + std::chrono::days(days) - kEpoch1900).count();
  return DateTime{day * kMillisPerDay + millis};
}

Value ReadValue(ByteReader& in) {
  const std::uint8_t type = in.U8();
  switch (type) {
    case 0x30:
      // INT1 is unsigned, so it is widened without the sign extension the other fixed-width
      // integers get.
      return static_cast<std::int64_t>(in.U8());  // INT1
    case 0x32:
      return static_cast<std::int64_t>(in.U8() != 0);  // BIT
    case 0x34:
      return Signed(in.Raw(2));  // INT2
    case 0x38:
      return Signed(in.Raw(4));  // INT4
    case 0x7F:
      return Signed(in.Raw(8));  // INT8
    case 0x26:                   // INTN
    case 0x68: {                 // BITN
      // Skips the declared maximum length. The actual length byte follows, and 0 there means NULL.
      in.U8();
      const std::uint8_t length = in.U8();
      if (length == 0) return Value();
      if (length != 1 && length != 2 && length != 4 && length != 8) {
        throw ProtocolError("a whole number of a wrong length");
      }
      const std::string_view bytes = in.Raw(length);
      // For BITN only the first byte decides the flag, whatever the length.
      return type == 0x68 ? Value(static_cast<std::int64_t>(bytes[0] != 0)) : Value(Signed(bytes));
    }
    case 0x6F: {  // DATETIMN
      in.U8();
      const std::uint8_t length = in.U8();
      if (length == 0) return Value();
      if (length == 4) {
        const std::int64_t days = in.U16();
        const std::int64_t minutes = in.U16();
        // The four-byte form holds unsigned days since 1900 and minutes since midnight.
        return DateTime{days * kMillisPerDay + minutes * 60'000};
      }
      if (length != 8) throw ProtocolError("a datetime of a wrong length");
      const auto days = static_cast<std::int32_t>(in.U32());
      const std::uint32_t ticks = in.U32();
      // Ticks are 1/300 s, and (ticks * 10 + 1) / 3 turns them into milliseconds. For example, 300
      // ticks give 1000 ms and 1 tick gives 3 ms.
      return DateTime{days * kMillisPerDay + (ticks * 10LL + 1) / 3};
    }
    case 0x28: {  // DATEN
      const std::uint8_t length = in.U8();
      if (length == 0) return Value();
      if (length != 3) throw ProtocolError("a date of a wrong length");
      // DATE carries only a three-byte day count from 0001-01-01, so zero units at scale 3 give
      // midnight.
      return TimeOfDay(0, 3, static_cast<std::int64_t>(LittleEndian(in.Raw(3))), kEpoch0001);
    }
    case 0x2A: {  // DATETIME2N
      const int scale = in.U8();
      if (scale > 7) throw ProtocolError("a datetime2 of a wrong scale");
      const std::uint8_t length = in.U8();
      if (length == 0) return Value();
      if (length < 6 || length > 8) throw ProtocolError("a datetime2 of a wrong length");
      // The time part is the length minus the three date bytes, so it takes 3 to 5 bytes. It comes
      // before the date bytes.
      const std::uint64_t units = LittleEndian(in.Raw(length - 3u));
      return TimeOfDay(units, scale, static_cast<std::int64_t>(LittleEndian(in.Raw(3))),
                       kEpoch0001);
    }
    case 0xA7:
    case 0xAF:
    case 0xE7:
    case 0xEF: {  // BIGVARCHAR, BIGCHAR, NVARCHAR, NCHAR
      const std::uint16_t maxLength = in.U16();
      const std::string_view collation = in.Raw(5);
      std::optional<std::string> bytes;
      // A maximum length of 0xFFFF marks a max type sent as PLP chunks. Otherwise an actual length
      // of 0xFFFF means NULL.
      if (maxLength == 0xFFFF) {
        bytes = ReadPlp(in);
      } else {
        const std::uint16_t length = in.U16();
        if (length != 0xFFFF) bytes = std::string(in.Raw(length));
      }
      if (!bytes) return Value();
      const bool wide = type == 0xE7 || type == 0xEF;
      // Wide types are UTF-16LE. Narrow types are decoded according to the collation just read.
      return wide ? FromUcs2(*bytes) : NarrowText(*bytes, collation);
    }
    case 0x23:
    case 0x63: {  // TEXT, NTEXT
      // Skips the four-byte maximum length.
      in.U32();
      const std::string_view collation = in.Raw(5);
      const std::uint32_t length = in.U32();
      if (length == 0xFFFFFFFF) return Value();
      if (length > kMaxTextBytes) throw ProtocolError("a parameter is too long");
      const std::string_view bytes = in.Raw(length);
      return type == 0x63 ? FromUcs2(bytes) : NarrowText(bytes, collation);
    }
    default:
      throw SqlError(
          8016, 1, 16,
          "The incoming tabular data stream (TDS) remote procedure call (RPC) protocol "
          "stream is incorrect. Parameter type 0x" +
              [&] {
                static constexpr char kHex[] = "0123456789ABCDEF";
                // Formats the type byte as two upper-case hex digits for the error text.
                return std::string{kHex[type >> 4], kHex[type & 15]};
              }() +
              " is not supported by this stand-in.");
  }
}

}  // namespace

std::size_t SkipAllHeaders(std::string_view payload, std::uint32_t tdsVersion) {
  // Before TDS 7.2 there is no ALL_HEADERS, so the RPC starts at offset 0.
  if (tdsVersion < 0x72000000) return 0;
  ByteReader in(payload);
  const std::uint32_t total = in.U32();
  // The total includes its own four bytes, so a value under 4 is malformed, and the total must
  // also fit within the payload.
  if (total < 4 || total > payload.size()) throw ProtocolError("ALL_HEADERS has a wrong length");
  return total;
}

RpcCall ReadRpc(std::string_view payload, std::uint32_t tdsVersion) {
  ByteReader in(payload.substr(SkipAllHeaders(payload, tdsVersion)));
  RpcCall call;
  const std::uint16_t nameLength = in.U16();
  // A name length of 0xFFFF means a procedure number follows. An unknown number keeps the name
  // "#<id>" but leaves procedure empty.
  if (nameLength == 0xFFFF) {
    const std::uint16_t id = in.U16();
    call.procedureName = "#" + std::to_string(id);
    switch (id) {
      case 10:
      case 11:
      case 12:
      case 13:
      case 15:
        call.procedure = static_cast<ProcId>(id);
        break;
      default:
        break;
    }
  } else {
    call.procedureName = in.Ucs2(nameLength);
    const std::string lower = orvanta::text::ToLowerAscii(call.procedureName);
    static constexpr std::pair<std::string_view, ProcId> kNames[] = {
        {"sp_executesql", ProcId::kExecuteSql},
        {"sp_prepare", ProcId::kPrepare},
        {"sp_execute", ProcId::kExecute},
        {"sp_prepexec", ProcId::kPrepExec},
        {"sp_unprepare", ProcId::kUnprepare}};
    // The loop checks every entry without stopping early. The names are distinct, so at most one
    // entry matches.
    for (const auto& [name, id] : kNames) {
      if (lower == name || lower == "sys." + std::string(name) ||
          lower == "dbo." + std::string(name)) {
        call.procedure = id;
      }
    }
  }
  in.U16();  // option flags
  while (!in.AtEnd()) {
    // `in` reads a suffix of payload, so counting back Left() bytes from payload's end gives the
    // index of the next unread byte. That byte is only peeked at, not consumed.
    const std::uint8_t next = static_cast<std::uint8_t>(payload[payload.size() - in.Left()]);
    if (next == 0x80 || next == 0xFF || next == 0xFE) break;  // a further RPC of the batch
    if (call.parameters.size() >= kMaxParameters) throw ProtocolError("too many parameters");
    RpcParameter p;
    p.name = in.BVarChar();
    // Of the status flags, only the by-reference (output) bit is kept.
    p.output = (in.U8() & 0x01) != 0;
    p.value = ReadValue(in);
    call.parameters.push_back(std::move(p));
  }
  return call;
}

std::vector<std::string> DeclaredNames(std::string_view declaration) {
  std::vector<std::string> names;
  // depth counts open parentheses, so a comma inside a type such as decimal(10,2) does not start a
  // new entry.
  int depth = 0;
  bool expectName = true;
  for (std::size_t i = 0; i < declaration.size(); ++i) {
    const char c = declaration[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) expectName = true;
    // An @ counts as a name only at the start of an entry. The name runs up to the next blank, tab
    // or comma.
    if (c == '@' && expectName) {
      std::size_t end = i + 1;
      while (end < declaration.size() && declaration[end] != ' ' && declaration[end] != '\t' &&
             declaration[end] != ',') {
        ++end;
      }
      names.emplace_back(declaration.substr(i, end - i));
      expectName = false;
      // The loop resumes at the character that ended the name, so a comma right after the name is
      // still seen by the next iteration.
      i = end - 1;
    }
  }
  return names;
}

}  // namespace dbserver_sim
