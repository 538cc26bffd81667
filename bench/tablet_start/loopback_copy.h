#pragma once
// The floor the gateway is measured against: the same bytes over a plain loopback TCP socket,
// with no protocol work at all.
#include <cstddef>
#include <vector>

namespace orvanta::bench {

struct Exchange {
  std::size_t requestBytes;
  std::size_t answerBytes;
};

// One connection, the exchanges in turn: the client sends the request bytes, the server answers
// with the answer bytes from memory, the client reads them all before the next. Seconds.
double PingPongCopy(const std::vector<Exchange>& exchanges);

// One connection, all answer bytes in one stream. Seconds.
double StreamCopy(std::size_t bytes);

}  // namespace orvanta::bench
