/*
 * Turns the argument list into a CommandLine, checking each value as it is read. Numbers must lie
 * in a fixed range, and database names must pass IsPlainDatabaseName. Every problem throws
 * std::invalid_argument with a message ready to print, which main shows together with kUsage. The
 * environment password is read before the loop, so --password overrides it.
 */
#include "server_options.h"

#include <charconv>
#include <stdexcept>

#include "database_store.h"
#include "text/gbk_width.h"

namespace dbserver_sim {

const char kUsage[] =
    "dbserver-sim --port N --database NAME [--database NAME]... [--data DIR]\n"
    "             [--host ADDR] [--user NAME] [--password TEXT] [--max-connections N]\n"
    "             [--refuse-login] [--fail-backup [NAME]] [--slow-ms N] [--drop-after N] "
    "[--quiet]\n"
    "dbserver-sim --help | --version\n"
    "Plays the front desk's SQL Server over TDS 7.1-7.4 (as the FreeTDS ODBC driver speaks it)\n"
    "for backupkeeper: master with the plan table, the databases named, master..sysobjects and\n"
    "master..sysdatabases, BACKUP DATABASE ... TO DISK='...' [WITH INIT]. --port 0 picks a free\n"
    "port; \"listening on PORT\" is printed once it listens. --data DIR keeps the databases (one\n"
    "NAME.json each; those found there are served too) across restarts. The login is the front\n"
    "desk's unless --user/--password say otherwise; the password may also come from\n"
    "$DBSERVER_SIM_PASSWORD. Faults: --refuse-login refuses every login (error 18456),\n"
    "--fail-backup fails every backup or NAME's, --slow-ms waits before each answer,\n"
    "--drop-after closes a connection when its request number N+1 arrives.\n";

namespace {

// The whole text must be a decimal int. from_chars rejects "" and a leading '+', stops short on
// "12x", and reports result_out_of_range past int. For example, Number("--port", "70000", 0,
// 65535) throws '--port takes a number from 0 to 65535, not "70000"'.
int Number(const std::string& option, const std::string& text, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low ||
      n > high) {
    throw std::invalid_argument(option + " takes a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not \"" + text + "\"");
  }
  return n;
}

// Same rule the store uses for file names, so every --database name can become "<name>.json".
std::string DatabaseName(const std::string& option, const std::string& text) {
  if (!IsPlainDatabaseName(text)) {
    throw std::invalid_argument(
        option + " takes a name of letters, digits and _ (at most 128), not \"" + text + "\"");
  }
  return text;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  ServerOptions& o = line.options;
  if (const char* password = std::getenv("DBSERVER_SIM_PASSWORD")) o.password = password;
  bool portGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The lambda moves i onto the value, so the loop's ++i then reaches the next option. An option
    // at the end with no value throws "needs a value".
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    // A later option overrides an earlier one; only --database and --fail-backup NAME accumulate.
    if (arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--port") {
      o.port = Number(arg, value(), 0, 65535);
      portGiven = true;
    } else if (arg == "--host") {
      o.host = value();
    } else if (arg == "--database") {
      o.databases.push_back(DatabaseName(arg, value()));
    } else if (arg == "--data") {
      o.dataFolder = std::filesystem::path(value());
    } else if (arg == "--user") {
      o.user = value();
    } else if (arg == "--password") {
      o.password = value();
    } else if (arg == "--max-connections") {
      o.maxConnections = static_cast<std::size_t>(Number(arg, value(), 1, 1000));
    } else if (arg == "--refuse-login") {
      o.refuseLogin = true;
    } else if (arg == "--fail-backup") {
      // The name is optional: without one (or before the next option) every backup fails.
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
        // Names are lowercased to match the engine, which looks up the lowercased database name. A
        // following argument that starts with "--" is never taken as a name, so "--fail-backup
        // --quiet" fails every backup.
        o.failBackup.databases.insert(orvanta::text::ToLowerAscii(DatabaseName(arg, value())));
      } else {
        o.failBackup.all = true;
      }
    } else if (arg == "--slow-ms") {
      o.slowMs = Number(arg, value(), 0, 600'000);
    } else if (arg == "--drop-after") {
      o.dropAfter = Number(arg, value(), 0, 1'000'000);
    } else if (arg == "--quiet") {
      o.verbose = false;
    } else {
      throw std::invalid_argument("unknown argument " + arg);
    }
  }
  // --help or --version may leave out --port. Otherwise --port is required, even though
  // ServerOptions has a default port.
  if (!line.help && !line.version && !portGiven) throw std::invalid_argument("--port is missing");
  return line;
}

}  // namespace dbserver_sim
