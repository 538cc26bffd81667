#pragma once
// The floor the gateway is measured against: the same bytes over a plain loopback TCP socket,
// with no protocol work at all.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvanta::bench {

struct Exchange {
  std::size_t requestBytes;
  std::size_t answerBytes;
  std::filesystem::path file;  // a picture the answer carries; empty for a list or table
};

// One connection, the exchanges in turn: the client sends the request bytes, the server answers
// with the answer bytes, the client reads them all before the next. Without `storeIn` every
// answer comes from memory and is dropped; with it the exchanges are a plain file copy, the way a
// tablet fills its folder: the server reads each picture from disk, the client stores it under
// `storeIn` as the tablet does (lists and tables still come from memory). Seconds.
double PingPongCopy(const std::vector<Exchange>& exchanges,
                    const std::optional<std::filesystem::path>& storeIn = std::nullopt);

// One connection, all answer bytes in one stream. Seconds.
double StreamCopy(std::size_t bytes);

}  // namespace orvanta::bench
