#pragma once
// RPC requests as ODBC drivers send them for statements with parameters: sp_executesql,
// sp_prepare, sp_execute, sp_prepexec and sp_unprepare, named or by their numbers, with their
// parameters decoded into values (whole numbers, text, date-times).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql_value.h"

namespace dbserver_sim {

// The procedure numbers of ProcIDSwitch.
enum class ProcId : std::uint16_t {
  kExecuteSql = 10,
  kPrepare = 11,
  kExecute = 12,
  kPrepExec = 13,
  kUnprepare = 15,
};

struct RpcParameter {
  std::string name;  // "@P1"; may be empty (by position)
  bool output = false;
  Value value;
};

struct RpcCall {
  std::optional<ProcId> procedure;  // nullopt: one this stand-in does not know
  std::string procedureName;        // as named, for messages
  std::vector<RpcParameter> parameters;
};

// Reads the first RPC of the message (ALL_HEADERS skipped for TDS 7.2 and later). Throws
// ProtocolError for a malformed message, SqlError for a parameter type not kept here.
RpcCall ReadRpc(std::string_view payload, std::uint32_t tdsVersion);

// The parameter names of a declaration "@P1 varchar(30),@P2 int", in order.
std::vector<std::string> DeclaredNames(std::string_view declaration);

// Skips ALL_HEADERS at the start of a SQL batch or RPC (TDS 7.2 and later); the offset after it.
std::size_t SkipAllHeaders(std::string_view payload, std::uint32_t tdsVersion);

}  // namespace dbserver_sim
