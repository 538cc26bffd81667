#pragma once
// The floor the gateway is measured against: the same bytes over a plain loopback TCP socket,
// with no protocol work at all.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace orvanta::bench {

struct Exchange {
  std::size_t requestBytes;
  std::size_t answerBytes;
  std::filesystem::path file;  // a picture the answer carries; empty for a list or table
};

// One connection, the exchanges in turn: the client sends the request bytes, the server answers
// with the answer bytes from memory, the client reads them all before the next. Seconds.
double PingPongCopy(const std::vector<Exchange>& exchanges);

// The same exchanges as a plain file copy, the way a tablet fills its folder: the server reads
// each picture from disk and sends it, the client stores it under `folder` as the tablet does;
// lists and tables come from memory. Seconds.
double PingPongFileCopy(const std::vector<Exchange>& exchanges,
                        const std::filesystem::path& folder);

// One connection, all answer bytes in one stream. Seconds.
double StreamCopy(std::size_t bytes);

}  // namespace orvanta::bench
