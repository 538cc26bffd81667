/*
 * Serves one TDS connection. Serve runs Login first, then reads messages and lets Answer route
 * each one to Batch or Rpc, which run SQL through the shared engine. Each reply is built in a
 * fresh TokenWriter using the version negotiated at login, and is sent as one message. state_
 * carries the current database and spid into every engine run, and prepared_ keeps the statements
 * prepared on this connection. A false return anywhere ends the conversation.
 */
#include "client_session.h"

#include <chrono>
#include <thread>

#include "sql_error.h"
#include "tds_login.h"
#include "tds_rpc.h"
#include "tds_tokens.h"
#include "text/gbk_width.h"
#include "text/utf8.h"

namespace dbserver_sim {
namespace {

// The cap on prepared statements per connection; once 1024 are held, a further prepare fails with
// error 8179.
constexpr std::size_t kMaxPrepared = 1024;
constexpr std::size_t kLogTextBytes = 200;
constexpr char kProgramName[] = "Microsoft SQL Server";

// Keeps at most 200 bytes without splitting a UTF-8 character, and turns CR, LF and tab into
// spaces so each log entry stays on one line. The "..." is added only when something was cut; a
// 250-byte query logs its first 200 bytes or fewer, then "...".
std::string Cut(std::string_view text) {
  std::string out(text.substr(0, orvanta::text::Utf8CutSize(text, kLogTextBytes)));
  for (char& c : out) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return out.size() < text.size() ? out + "..." : out;
}

// Picks the highest version here that does not exceed the one asked for; anything below 7.2 gets
// 7.1. Login still refuses versions below 7.1, because it checks the version the client asked for.
std::uint32_t Negotiated(std::uint32_t asked) {
  for (std::uint32_t v : {kTds74, kTds73B, kTds73A, kTds72}) {
    if (asked >= v) return v;
  }
  return kTds71;
}

// The packet size the client asked for, within what the stand-in allows.
std::uint32_t PacketSize(std::uint32_t asked) {
  // Zero takes 4096, and other sizes are clamped, so 65536 becomes 32767 and 100 becomes 512.
  if (asked == 0) return 4096;
  return std::clamp<std::uint32_t>(asked, 512, 32767);
}

}  // namespace

ClientSession::ClientSession(int fd, int spid, const ServerOptions& options, SqlEngine& engine,
                             const std::atomic<bool>& stopping, LogLine log)
    : spid_(spid),
      options_(options),
      engine_(engine),
      stopping_(stopping),
      log_(std::move(log)),
      wire_(fd, stopping, WireLimits{}) {
  // The spid goes into the session state for the engine, and into the wire for packet headers.
  state_.spid = spid;
  wire_.SetSpid(static_cast<std::uint16_t>(spid));
}

void ClientSession::Log(const std::string& what) {
  if (options_.verbose) log_("connection " + std::to_string(spid_) + ": " + what);
}

// A ProtocolError ends the session with a log entry; any other exception leaves Serve.
void ClientSession::Serve() {
  try {
    if (!Login()) return;
    for (;;) {
      const std::optional<TdsMessage> request = wire_.Read();
      if (!request) {
        Log("ends: " + wire_.Failure());
        return;
      }
      if (!Answer(*request)) return;
    }
  } catch (const ProtocolError& e) {
    Log(std::string("ends: the client broke the protocol: ") + e.what());
  }
}

// PRELOGIN is optional. A client that requires encryption is only logged, and still gets the
// PRELOGIN answer.
bool ClientSession::Login() {
  std::optional<TdsMessage> message = wire_.Read();
  if (message && message->type == PacketType::kPreLogin) {
    if (ReadPreLogin(message->payload) == Encryption::kRequired) {
      Log("the client requires encryption, which this stand-in does not offer");
    }
    if (!wire_.Send(PacketType::kReply, PreLoginAnswer())) return false;
    message = wire_.Read();
  }
  if (!message || message->type != PacketType::kLogin7) {
    Log(message ? "ends: no LOGIN7 came" : "ends: " + wire_.Failure());
    return false;
  }
  const LoginRequest login = ReadLogin(message->payload);
  // Set before any TokenWriter is made, so the login reply already uses the negotiated version.
  tdsVersion_ = Negotiated(login.tdsVersion);
  TokenWriter out(tdsVersion_, "DBSERVER-SIM");
  // Every refusal sends error 18456 with an error DONE and returns false, which ends the session.
  auto refuse = [&](const std::string& reason) {
    out.Error({18456, 1, 14, "Login failed for user '" + login.userName + "'."});
    out.Done(DoneKind::kDone, kDoneError, CommandKind::kOther, 0);
    Log("login of '" + Cut(login.userName) + "' refused: " + reason);
    SendTokens(out);
    return false;
  };
  // Compares the version the client asked for, not the negotiated one.
  if (login.tdsVersion < kTds71) return refuse("TDS versions before 7.1 are not spoken here");
  if (options_.refuseLogin) return refuse("--refuse-login");
  // Login names compare as the server's collation compares them (without regard to case);
  // passwords exactly.
  if (!orvanta::text::EqualsNoCase(login.userName, options_.user) ||
      login.password != options_.password) {
    return refuse("wrong user or password");
  }
  // An empty database name means master. The engine's spelling of the name is the one kept, not
  // the one the client typed.
  const std::string database = login.database.empty() ? "master" : login.database;
  const std::optional<std::string> found = engine_.DatabaseNamed(database);
  if (!found) {
    // This error is written first, so a missing database sends both 4060 and the 18456 that refuse
    // adds.
    out.Error(
        {4060, 1, 11,
         "Cannot open database \"" + database + "\" requested by the login. The login failed."});
    return refuse("no database " + Cut(database));
  }
  state_.database = *found;
  user_ = login.userName;
  // Only applied to the wire after the login reply is sent, so that reply still goes out at the
  // old size.
  const std::uint32_t packetSize = PacketSize(login.packetSize);
  out.DatabaseChange(state_.database, "master");
  out.Info({5701, 2, 0, "Changed database context to '" + state_.database + "'."});
  out.CollationChange();
  out.LanguageChange("us_english");
  out.Info({5703, 1, 0, "Changed language setting to us_english."});
  out.LoginAck(kProgramName);
  out.PacketSizeChange(packetSize);
  out.Done(DoneKind::kDone, kDoneFinal, CommandKind::kOther, 0);
  Log("'" + Cut(user_) + "' logged in from " + Cut(login.hostName) +
      (login.appName.empty() ? "" : " (" + Cut(login.appName) + ")") + ", TDS " +
      std::to_string(tdsVersion_ >> 28) + "." + std::to_string(tdsVersion_ >> 24 & 0xF) +
      ", database " + state_.database);
  if (!SendTokens(out)) return false;
  wire_.SetPacketSize(packetSize);
  wire_.SetIdleLimit(std::chrono::milliseconds::zero());
  return true;
}

bool ClientSession::SendTokens(TokenWriter& out) {
  return wire_.Send(PacketType::kReply, out.Bytes());
}

// Sleeps in steps of at most 50 ms, so a server stop ends the delay within that time.
void ClientSession::Wait() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.slowMs);
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(50), until - std::chrono::steady_clock::now()));
  }
}

bool ClientSession::Answer(const TdsMessage& request) {
  // An attention is answered at once, and is not counted toward requests_ or delayed.
  if (request.type == PacketType::kAttention) {
    TokenWriter out(tdsVersion_, "DBSERVER-SIM");
    out.Done(DoneKind::kDone, kDoneAttention, CommandKind::kOther, 0);
    return SendTokens(out);
  }
  ++requests_;
  // With a drop-after limit of 3, the fourth counted request ends the connection without a reply.
  if (options_.dropAfter && requests_ > *options_.dropAfter) {
    Log("dropped at request " + std::to_string(requests_) + " (--drop-after)");
    return false;
  }
  if (options_.slowMs > 0) Wait();
  switch (request.type) {
    case PacketType::kSqlBatch:
      return Batch(request.payload);
    case PacketType::kRpc:
      return Rpc(request.payload);
    // A transaction request is refused with error 50000, but the connection stays open.
    case PacketType::kTransaction: {
      TokenWriter out(tdsVersion_, "DBSERVER-SIM");
      out.Error({50000, 1, 16, "Transactions are not kept by this stand-in: keep autocommit on."});
      out.Done(DoneKind::kDone, kDoneError, CommandKind::kOther, 0);
      Log("refused a transaction request");
      return SendTokens(out);
    }
    default:
      Log("ends: an unexpected message of type " + std::to_string(static_cast<int>(request.type)));
      return false;
  }
}

void ClientSession::WriteResults(TokenWriter& out, const std::vector<StatementResult>& results,
                                 bool inProc) {
  for (std::size_t i = 0; i < results.size(); ++i) {
    const StatementResult& r = results[i];
    if (r.databaseChange) out.DatabaseChange(r.databaseChange->to, r.databaseChange->from);
    for (const ServerMessage& m : r.messages) out.Report(m);
    if (r.rows) {
      out.Columns(r.rows->columns);
      for (const auto& row : r.rows->rows) out.Row(r.rows->columns, row);
    }
    // Every DONE is marked as having more to follow except the last one of a batch. Inside a
    // procedure all of them are, because a DONEPROC follows.
    std::uint16_t status = (i + 1 < results.size() || inProc) ? kDoneMore : kDoneFinal;
    if (r.failed) status |= kDoneError;
    // The count bit is set only when the statement reports a row count.
    if (r.rowCount) status |= kDoneCount;
    out.Done(inProc ? DoneKind::kDoneInProc : DoneKind::kDone, status, r.command,
             static_cast<std::uint64_t>(r.rowCount.value_or(0)));
    if (r.failed) Log("  " + Cut(r.messages.back().text));
  }
}

bool ClientSession::Batch(const std::string& payload) {
  // The start of the SQL text is found by skipping the ALL_HEADERS for this TDS version; the rest
  // is UCS-2 text.
  const std::size_t start = SkipAllHeaders(payload, tdsVersion_);
  const std::string sql = FromUcs2(std::string_view(payload).substr(start));
  Log("batch: " + Cut(sql));
  const std::vector<StatementResult> results = engine_.Run(sql, state_, {});
  TokenWriter out(tdsVersion_, "DBSERVER-SIM");
  // A batch with no statements still gets one final DONE, so the client sees an end.
  if (results.empty()) out.Done(DoneKind::kDone, kDoneFinal, CommandKind::kOther, 0);
  WriteResults(out, results, false);
  return SendTokens(out);
}

bool ClientSession::Rpc(const std::string& payload) {
  TokenWriter out(tdsVersion_, "DBSERVER-SIM");
  RpcCall call;
  try {
    // A payload that cannot be read is answered with an error and an error DONEPROC, and the
    // connection stays open.
    call = ReadRpc(payload, tdsVersion_);
  } catch (const SqlError& e) {
    out.Error(e.Message());
    out.Done(DoneKind::kDoneProc, kDoneError, CommandKind::kOther, 0);
    return SendTokens(out);
  }
  auto fail = [&](const ServerMessage& m) {
    Log("rpc " + Cut(call.procedureName) + ": " + Cut(m.text));
    out.Error(m);
    out.Done(DoneKind::kDoneProc, kDoneError, CommandKind::kOther, 0);
    return SendTokens(out);
  };
  // Returns empty text for a missing parameter or one that is not text.
  auto text = [&](std::size_t index) -> std::string {
    if (index >= call.parameters.size()) return {};
    const Value& v = call.parameters[index].value;
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  };
  // Returns nullopt for a missing parameter or one that is not an integer, and narrows the 64-bit
  // value to int.
  auto whole = [&](std::size_t index) -> std::optional<int> {
    if (index >= call.parameters.size()) return std::nullopt;
    const Value& v = call.parameters[index].value;
    if (!std::holds_alternative<std::int64_t>(v)) return std::nullopt;
    return static_cast<int>(std::get<std::int64_t>(v));
  };
  if (!call.procedure) {
    return fail({2812, 62, 16, "Could not find stored procedure '" + call.procedureName + "'."});
  }
  // Where the statement, its declaration and its values are, by procedure.
  std::string sql;
  std::vector<std::string> names;
  std::size_t firstValue = 0;
  std::optional<int> newHandle;
  bool run = true;
  switch (*call.procedure) {
    // sp_executesql: the statement is at 0, the declaration at 1 and the values start at 2.
    case ProcId::kExecuteSql:
      sql = text(0);
      names = DeclaredNames(text(1));
      firstValue = 2;
      break;
    case ProcId::kPrepare:
    // The handle is at 0, the declaration at 1, the statement at 2 and the values from 3. Handles
    // count up from 1 and are never reused on this connection. A plain prepare runs nothing, so
    // firstValue skips every parameter.
    case ProcId::kPrepExec: {
      sql = text(2);
      names = DeclaredNames(text(1));
      firstValue = 3;
      if (prepared_.size() >= kMaxPrepared) {
        return fail({8179, 1, 16, "Too many prepared statements on this connection."});
      }
      newHandle = nextHandle_++;
      prepared_[*newHandle] = {sql, names};
      run = *call.procedure == ProcId::kPrepExec;
      if (!run) firstValue = call.parameters.size();
      break;
    }
    case ProcId::kExecute: {
      // An unknown or non-integer handle fails with error 8179, and a missing handle is shown as
      // 0.
      const std::optional<int> handle = whole(0);
      const auto it = handle ? prepared_.find(*handle) : prepared_.end();
      if (it == prepared_.end()) {
        return fail({8179, 2, 16,
                     "Could not find prepared statement with handle " +
                         std::to_string(handle.value_or(0)) + "."});
      }
      sql = it->second.sql;
      names = it->second.names;
      firstValue = 1;
      break;
    }
    case ProcId::kUnprepare: {
      // Unpreparing an unknown handle is not an error.
      if (const std::optional<int> handle = whole(0)) prepared_.erase(*handle);
      run = false;
      firstValue = call.parameters.size();
      break;
    }
  }
  std::map<std::string, Value> parameters;
  // A value goes by its own name or, if it has none, by the declared name at its position counted
  // from firstValue. With "@a int, @b int" and two unnamed values, they become the first and
  // second declared names. Unnamed values beyond the declarations are dropped.
  for (std::size_t i = firstValue, n = 0; i < call.parameters.size(); ++i, ++n) {
    const RpcParameter& p = call.parameters[i];
    std::string name = p.name;
    if (name.empty() && n < names.size()) name = names[n];
    if (!name.empty()) parameters[name] = p.value;
  }
  if (run) {
    Log("rpc " + call.procedureName + ": " + Cut(sql));
    const std::vector<StatementResult> results = engine_.Run(sql, state_, parameters);
    WriteResults(out, results, true);
  }
  // A new handle is sent back as an output value under the first parameter's name, before the
  // return status and the final DONEPROC.
  if (newHandle)
    out.ReturnInt(0, call.parameters.empty() ? "" : call.parameters[0].name, *newHandle);
  out.ReturnStatus(0);
  out.Done(DoneKind::kDoneProc, kDoneFinal, CommandKind::kOther, 0);
  return SendTokens(out);
}

}  // namespace dbserver_sim
