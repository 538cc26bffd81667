#pragma once
// The start of a TDS conversation: PRELOGIN (the stand-in offers no encryption) and LOGIN7 (who
// logs in, with which password, to which database, speaking which TDS version).
#include <cstdint>
#include <string>
#include <string_view>

namespace dbserver_sim {

// TDS versions as LOGIN7 and LOGINACK carry them.
inline constexpr std::uint32_t kTds71 = 0x71000001;
inline constexpr std::uint32_t kTds72 = 0x72090002;
inline constexpr std::uint32_t kTds73A = 0x730A0003;
inline constexpr std::uint32_t kTds73B = 0x730B0003;
inline constexpr std::uint32_t kTds74 = 0x74000004;

// PRELOGIN's encryption option.
enum class Encryption : std::uint8_t { kOff = 0, kOn = 1, kNotSupported = 2, kRequired = 3 };

// The client's encryption wish (kOff when it sent none). Throws ProtocolError for a message
// that is no PRELOGIN.
Encryption ReadPreLogin(std::string_view payload);
// The server's PRELOGIN answer: version, encryption not supported, no instance, no MARS.
std::string PreLoginAnswer();

struct LoginRequest {
  std::uint32_t tdsVersion = 0;
  std::uint32_t packetSize = 0;  // 0: the server's choice
  std::string hostName, userName, password, appName, serverName, language, database;
};

// Throws ProtocolError for a malformed LOGIN7.
LoginRequest ReadLogin(std::string_view payload);

// LOGIN7 hides the password by swapping each byte's halves and XOR-ing with 0xA5; this undoes it.
std::string RevealPassword(std::string_view scrambled);

}  // namespace dbserver_sim
