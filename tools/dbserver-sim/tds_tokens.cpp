/*
 * Serialises server response tokens into one ByteWriter for a single TDS version. ENVCHANGE,
 * LOGINACK, INFO and ERROR reserve a zero length, write their body, then patch in the body's
 * length. COLMETADATA, ROW, RETURNVALUE and the DONE family carry no such prefix. Column metadata
 * and row values share TypeInfo and ValueBytes, so a column's kind decides both its type
 * description and how each of its values is encoded. Wide picks the field widths that differ
 * between TDS versions.
 */
#include "tds_tokens.h"

#include "text/codec.h"

namespace dbserver_sim {
namespace {

constexpr std::uint8_t kIntN = 0x26;
constexpr std::uint8_t kBitN = 0x68;
constexpr std::uint8_t kDateTimeN = 0x6F;
constexpr std::uint8_t kBigVarChar = 0xA7;
constexpr std::uint8_t kBigChar = 0xAF;
constexpr std::uint8_t kNVarChar = 0xE7;
constexpr std::uint8_t kNChar = 0xEF;
constexpr std::uint16_t kNullable = 0x0001;

// Returns the byte width of a whole-number kind. Any kind not listed, int included, uses four
// bytes.
int WholeBytes(TypeKind kind) {
  switch (kind) {
    case TypeKind::kTinyInt:
      return 1;
    case TypeKind::kSmallInt:
      return 2;
    case TypeKind::kBigInt:
      return 8;
    default:
      return 4;
  }
}

}  // namespace

void TokenWriter::EnvChange(std::uint8_t type, std::string_view newValue,
                            std::string_view oldValue) {
  out_.U8(0xE3);
  // Records where the length goes. The patched value counts only the bytes after the two length
  // bytes.
  const std::size_t at = out_.Size();
  out_.U16(0);
  out_.U8(type);
  out_.BVarChar(newValue);
  out_.BVarChar(oldValue);
  out_.PatchU16(at, static_cast<std::uint16_t>(out_.Size() - at - 2));
}

void TokenWriter::DatabaseChange(std::string_view newName, std::string_view oldName) {
  EnvChange(1, newName, oldName);
}

void TokenWriter::LanguageChange(std::string_view language) { EnvChange(2, language, ""); }

void TokenWriter::PacketSizeChange(std::uint32_t size) {
  // The same size is sent as both the new value and the old value.
  EnvChange(4, std::to_string(size), std::to_string(size));
}

void TokenWriter::CollationChange() {
  out_.U8(0xE3);
  // The body length covers the type byte, the new value's length byte, five collation bytes, and
  // the length byte of an empty old value.
  out_.U16(1 + 1 + 5 + 1);
  out_.U8(7);
  out_.U8(5);
  out_.Raw(std::string_view(kCollation, 5));
  out_.U8(0);
}

void TokenWriter::LoginAck(std::string_view programName) {
  out_.U8(0xAD);
  const std::size_t at = out_.Size();
  out_.U16(0);
  out_.U8(1);  // T-SQL
  // The TDS version goes out big-endian here, while every other number in the token is
  // little-endian.
  out_.U32Be(tdsVersion_);
  out_.BVarChar(programName);
  out_.Raw(std::string_view("\x0F\x00\x07\xD0", 4));  // 15.0.2000
  out_.PatchU16(at, static_cast<std::uint16_t>(out_.Size() - at - 2));
}

void TokenWriter::Message(std::uint8_t token, const ServerMessage& m) {
  out_.U8(token);
  const std::size_t at = out_.Size();
  out_.U16(0);
  out_.U32(static_cast<std::uint32_t>(m.number));
  out_.U8(static_cast<std::uint8_t>(m.state));
  out_.U8(static_cast<std::uint8_t>(m.level));
  out_.UsVarChar(m.text);
  out_.BVarChar(serverName_);
  // Writes an empty procedure name.
  out_.BVarChar("");
  // The line number takes four bytes from TDS 7.2 on and two bytes before that.
  Wide() ? out_.U32(1) : out_.U16(1);
  out_.PatchU16(at, static_cast<std::uint16_t>(out_.Size() - at - 2));
}

void TokenWriter::TypeInfo(const SqlType& type) {
  switch (type.kind) {
    case TypeKind::kBit:
      out_.U8(kBitN);
      out_.U8(1);
      return;
    case TypeKind::kDateTime:
      out_.U8(kDateTimeN);
      out_.U8(8);
      return;
    case TypeKind::kChar:
    case TypeKind::kVarChar:
      out_.U8(type.kind == TypeKind::kChar ? kBigChar : kBigVarChar);
      // Narrow text lengths are in bytes. The wide case below doubles the character count to get
      // bytes.
      out_.U16(static_cast<std::uint16_t>(type.length));
      out_.Raw(std::string_view(kCollation, 5));
      return;
    case TypeKind::kNChar:
    case TypeKind::kNVarChar:
      out_.U8(type.kind == TypeKind::kNChar ? kNChar : kNVarChar);
      out_.U16(static_cast<std::uint16_t>(type.length * 2));
      out_.Raw(std::string_view(kCollation, 5));
      return;
    default:
      out_.U8(kIntN);
      // Every kind other than bit, datetime and text is described as a nullable INTN of the width
      // WholeBytes gives.
      out_.U8(static_cast<std::uint8_t>(WholeBytes(type.kind)));
  }
}

void TokenWriter::ValueBytes(const SqlType& type, const Value& value) {
  // Text values take a two-byte length, with 0xFFFF for NULL. Every other kind takes a one-byte
  // length, with 0 for NULL.
  if (type.IsText()) {
    if (IsNull(value)) {
      out_.U16(0xFFFF);
      return;
    }
    const std::string& text = std::get<std::string>(value);
    const bool wide = type.kind == TypeKind::kNChar || type.kind == TypeKind::kNVarChar;
    // Narrow text goes out in GBK. The 8000 cap is applied after encoding, so it counts bytes, not
    // characters.
    const std::string bytes = wide ? ToUcs2(text) : orvanta::text::Utf8ToGbk(text);
    out_.U16(static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 8000)));
    out_.Raw(std::string_view(bytes).substr(0, 8000));
    return;
  }
  if (IsNull(value)) {
    out_.U8(0);
    return;
  }
  if (type.kind == TypeKind::kDateTime) {
    const std::int64_t millis = std::get<DateTime>(value).millis;
    std::int64_t days = millis / kMillisPerDay;
    std::int64_t ms = millis % kMillisPerDay;
    // Division truncates toward zero, so a negative remainder is moved onto the previous day. For
    // example, -1 ms becomes day -1 at 86399999 ms.
    if (ms < 0) {
      ms += kMillisPerDay;
      --days;
    }
    out_.U8(8);
    out_.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(days)));
    // Converts milliseconds to 1/300 s with rounding: 1000 ms gives 300 ticks and 10 ms gives 3.
    out_.U32(static_cast<std::uint32_t>((ms * 3 + 5) / 10));  // 1/300 s
    return;
  }
  const int bytes = type.kind == TypeKind::kBit ? 1 : WholeBytes(type.kind);
  auto n = static_cast<std::uint64_t>(std::get<std::int64_t>(value));
  out_.U8(static_cast<std::uint8_t>(bytes));
  // Writes the low bytes of the two's-complement value, least significant first. A bit value uses
  // one byte.
  for (int i = 0; i < bytes; ++i, n >>= 8) out_.U8(static_cast<std::uint8_t>(n));
}

void TokenWriter::Columns(const std::vector<ResultColumn>& columns) {
  out_.U8(0x81);
  out_.U16(static_cast<std::uint16_t>(columns.size()));
  for (const ResultColumn& c : columns) {
    UserType();
    out_.U16(kNullable);
    TypeInfo(c.type);
    out_.BVarChar(c.name);
  }
}

void TokenWriter::Row(const std::vector<ResultColumn>& columns, const std::vector<Value>& values) {
  out_.U8(0xD1);
  // values must hold at least as many entries as columns, because values are indexed by column
  // position.
  for (std::size_t i = 0; i < columns.size(); ++i) ValueBytes(columns[i].type, values[i]);
}

void TokenWriter::Done(DoneKind kind, std::uint16_t status, CommandKind command,
                       std::uint64_t count) {
  out_.U8(static_cast<std::uint8_t>(kind));
  out_.U16(status);
  out_.U16(static_cast<std::uint16_t>(command));
  // The row count takes eight bytes from TDS 7.2 on and four before that, which truncates larger
  // counts.
  Wide() ? out_.U64(count) : out_.U32(static_cast<std::uint32_t>(count));
}

void TokenWriter::ReturnStatus(std::int32_t status) {
  out_.U8(0x79);
  out_.U32(static_cast<std::uint32_t>(status));
}

void TokenWriter::ReturnInt(std::uint16_t ordinal, std::string_view name, std::int32_t value) {
  out_.U8(0xAC);
  out_.U16(ordinal);
  out_.BVarChar(name);
  out_.U8(0x01);  // an output parameter
  UserType();
  out_.U16(kNullable);
  // The value is described and sent as a four-byte INTN.
  TypeInfo({TypeKind::kInt, 0});
  ValueBytes({TypeKind::kInt, 0}, Value(std::int64_t{value}));
}

}  // namespace dbserver_sim
