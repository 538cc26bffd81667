#pragma once
// `check`: a device's first request after connecting. It sets the device's clock from the
// gateway's, learns the socket option, and may hand in a text for the device's own log file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
class CommandTable;
}  // namespace orvanta::waiterhub::protocol

namespace orvanta::waiterhub::commands {

// The device log is kept for devices of the registry only, so that no device can fill the disk
// with files of made-up UIDs. One entry keeps at most the first kMaxDeviceLogEntryBytes of the
// text; when an entry would take the file past kMaxDeviceLogBytes, the file becomes
// "<UID>.log.1" (replacing the one before) and a new one begins: a device's log takes at most
// twice that.
inline constexpr std::size_t kMaxDeviceLogEntryBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxDeviceLogBytes = std::size_t{1024} * 1024;

void pda_adjusttime(protocol::CommandContext& ctx);
void RegisterCheckCommand(protocol::CommandTable& table);

// The device's log file "<UID>.log" in the program folder. The UID comes from the device, so it
// never names a path: every byte other than an ASCII letter, digit, "-" or "_" becomes "_" (no
// "/", "\\" or ".." can leave the folder), at most 64 bytes are used, and an empty UID gives
// "_.log".
std::string DeviceLogName(std::string_view uid);
std::filesystem::path DeviceLogPath(const std::filesystem::path& programFolder,
                                    std::string_view uid);

}  // namespace orvanta::waiterhub::commands
