#pragma once
// The serial ports of the base stations: a configured name such as "Com1" is resolved through
// ports.ini in the program folder ([ports] Com1=/dev/ttyUSB0; a relative path is taken from the
// program folder); without an entry "ComN" is /dev/ttyS<N-1>. Ports run raw at 19200 8N1.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/loaded.h"

namespace orvanta::radiohub::service {

inline constexpr const char* kPortsFile = "ports.ini";

// The device path for a port name; empty when the name is neither in ports.ini nor "ComN".
std::filesystem::path ResolvePortPath(const std::filesystem::path& programFolder,
                                      std::string_view portName);

// Opens the device for reading and writing, exclusively (no second program may open it), without
// blocking, and sets 19200 baud, 8 data bits, no parity, 1 stop bit, raw bytes. The file
// descriptor, or the reason it could not be opened.
platform::Loaded<int> OpenSerialPort(const std::filesystem::path& device);

}  // namespace orvanta::radiohub::service
