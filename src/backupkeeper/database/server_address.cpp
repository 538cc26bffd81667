/*
 * Turns a server name as users type it into a ServerAddress, and that address into a FreeTDS ODBC
 * connection string. ParseServerName takes the port after the first comma, then the instance after
 * the first backslash. It refuses any host or instance that could break out of a connection-string
 * value. ConnectionString then braces every value.
 */
#include "backupkeeper/database/server_address.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace orvanta::backupkeeper::database {
namespace {

bool IsPlainName(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || c == ';' || c == '{' || c == '}' || c == '=' || c == '\\' || c == ',') {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Doubles each closing brace inside the braces, so "a}b" becomes "{a}}b}" and is read back as one
// value.
std::string Braced(std::string_view value) {
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

}  // namespace

std::optional<ServerAddress> ParseServerName(std::string_view text) {
  text = Trim(text);
  ServerAddress address;
  std::string_view host = text;
  if (const auto comma = text.find(','); comma != std::string_view::npos) {
    host = Trim(text.substr(0, comma));
    const std::string_view portText = Trim(text.substr(comma + 1));
    int port = 0;
    // For "srv\SQL2, 1500" the trimmed port text is "1500"; trailing characters or a value outside
    // 1..65535 make the whole name invalid.
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535) {
      return std::nullopt;
    }
    address.port = port;
  }
  if (const auto slash = host.find('\\'); slash != std::string_view::npos) {
    address.instance = std::string(host.substr(slash + 1));
    host = host.substr(0, slash);
    if (!IsPlainName(address.instance)) return std::nullopt;
  }
  if (host == "." || host == "(local)" || host == "(LOCAL)") host = "127.0.0.1";
  if (!IsPlainName(host)) return std::nullopt;
  address.host = std::string(host);
  return address;
}

std::string ConnectionString(const std::string& driver, const ServerAddress& server,
                             const Credentials& credentials, std::string_view database) {
  std::string text = "DRIVER=" + Braced(driver) + ";SERVER=";
  // An instance without a port is sent as SERVER={host\instance} with no PORT; otherwise the
  // instance is not sent, and PORT is the given port or 1433.
  if (!server.instance.empty() && !server.port) {
    text += Braced(server.host + "\\" + server.instance);
  } else {
    text += Braced(server.host) + ";PORT=" + std::to_string(server.port.value_or(1433));
  }
  text += ";DATABASE=" + Braced(database);
  text += ";UID=" + Braced(credentials.user);
  text += ";PWD=" + Braced(credentials.password);
  text += ";TDS_Version=";
  text += kTdsVersion;
  text += ";ClientCharset=UTF-8";
  return text;
}

std::string DefaultDriver() {
  std::error_code ec;
  // Takes the first subfolder of /usr/lib, in directory order, that holds odbc/libtdsodbc.so; when
  // /usr/lib cannot be read the loop does not run and the registered name is returned.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", ec)) {
    const auto candidate = entry.path() / "odbc" / "libtdsodbc.so";
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  }
  return "FreeTDS";
}

}  // namespace orvanta::backupkeeper::database
