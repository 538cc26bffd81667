#pragma once
// The server's side of the token stream: LOGINACK, ENVCHANGE, INFO, ERROR, COLMETADATA, ROW,
// RETURNSTATUS, RETURNVALUE and the DONE family, laid out for the TDS version the client speaks
// (7.2 and later widen the row count and the line number). Text columns go out in the server's
// collation, Chinese_PRC_CI_AS (code page 936), as the front desk's server holds them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql_engine.h"
#include "sql_error.h"
#include "sql_value.h"
#include "tds_bytes.h"

namespace dbserver_sim {

// DONE status bits.
inline constexpr std::uint16_t kDoneFinal = 0x00;
inline constexpr std::uint16_t kDoneMore = 0x01;
inline constexpr std::uint16_t kDoneError = 0x02;
inline constexpr std::uint16_t kDoneCount = 0x10;
inline constexpr std::uint16_t kDoneAttention = 0x20;

enum class DoneKind : std::uint8_t { kDone = 0xFD, kDoneProc = 0xFE, kDoneInProc = 0xFF };

// Chinese_PRC_CI_AS: LCID 0x0804, case-, kana- and width-insensitive, no sort id.
inline constexpr char kCollation[5] = {0x04, 0x08, static_cast<char>(0xD0), 0x00, 0x00};

class TokenWriter {
 public:
  TokenWriter(std::uint32_t tdsVersion, std::string serverName)
      : tdsVersion_(tdsVersion), serverName_(std::move(serverName)) {}

  void LoginAck(std::string_view programName);
  void DatabaseChange(std::string_view newName, std::string_view oldName);
  void LanguageChange(std::string_view language);
  void PacketSizeChange(std::uint32_t size);
  void CollationChange();
  void Info(const ServerMessage& m) { Message(0xAB, m); }
  void Error(const ServerMessage& m) { Message(0xAA, m); }
  // INFO for levels up to 10, ERROR above.
  void Report(const ServerMessage& m) { m.level > 10 ? Error(m) : Info(m); }
  void Columns(const std::vector<ResultColumn>& columns);
  void Row(const std::vector<ResultColumn>& columns, const std::vector<Value>& values);
  void Done(DoneKind kind, std::uint16_t status, CommandKind command, std::uint64_t count);
  void ReturnStatus(std::int32_t status);
  // An output parameter that holds a whole number (sp_prepare's handle).
  void ReturnInt(std::uint16_t ordinal, std::string_view name, std::int32_t value);

  std::string& Bytes() { return out_.Bytes(); }
  bool Wide() const { return tdsVersion_ >= 0x72000000; }

 private:
  void Message(std::uint8_t token, const ServerMessage& m);
  void TypeInfo(const SqlType& type);
  void ValueBytes(const SqlType& type, const Value& value);
  void UserType() { Wide() ? out_.U32(0) : out_.U16(0); }
  void EnvChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue);

  std::uint32_t tdsVersion_;
  std::string serverName_;
  ByteWriter out_;
};

}  // namespace dbserver_sim
