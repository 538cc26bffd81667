#pragma once
// The figures that bound what devices, careless or hostile, can make the gateway hold, write or
// keep waiting. The shell obeys them through ConnectionLedger (memory and connections),
// FairRequestQueue (the worker's order) and LogBudget (log lines); each is plain C++ with its own
// tests.
#include <chrono>
#include <cstddef>

namespace orvanta::waiterhub::gateway {

inline constexpr std::size_t kKiB = 1024;
inline constexpr std::size_t kMiB = 1024 * kKiB;

// The framer refuses a request that has not ended within this many bytes (terminator included)
// and closes its connection. The request handler's own limit on the text it parses is larger
// (kMaxParsedRequestBytes), since a declaration put in front makes the text a little longer.
inline constexpr std::size_t kMaxFramedRequestBytes = 4 * kMiB;

// A request may hold at most this many tags (counted as "<"): the request handler builds a tree of
// the elements, which for a request full of tiny elements takes twenty times the request's size.
// No device request comes near it; one past it is refused like a request that is not XML.
inline constexpr std::size_t kMaxRequestTags = 40000;

struct GatewayLimits {
  // Everything held for the connections together: parts of requests still arriving, requests
  // waiting for the worker or in it, answers the devices have not read yet. Past it, only
  // connections that hold less than `smallConnectionBytes` are read, so that a device with an
  // ordinary request still gets in while others hold the budget.
  std::size_t memoryBudgetBytes = 64 * kMiB;
  std::size_t smallConnectionBytes = 16 * kKiB;
  // What the socket layer may take in per connection before the gateway reads it.
  std::size_t socketReadBufferBytes = 16 * kKiB;

  // Per connection: requests waiting for the worker or in it, and their bytes. Past either, the
  // connection is not read until answers go out.
  std::size_t maxQueuedRequests = 64;
  std::size_t maxQueuedBytes = 8 * kMiB;
  // Per connection: reading pauses while more answer bytes than this wait for the device to read
  // them, and resumes when it has read them.
  std::size_t maxUnsentBytes = 1 * kMiB;

  std::size_t maxConnections = 512;
  std::size_t maxConnectionsPerAddress = 64;
  // A request must end within this time of its first byte, however slowly its bytes come.
  std::chrono::seconds incompleteRequestTimeout{30};
  // A connection whose answers lie unread this long (no byte taken by the device) is closed.
  std::chrono::seconds unreadAnswerTimeout{60};

  // Each queued request counts its text plus this much for the bookkeeping around it.
  std::size_t bytesPerQueuedRequest = 256;
};

// The most the connections can make the gateway hold with these limits: the budget, plus what
// the small connections may still take in past it, plus the socket layer's read buffers.
constexpr std::size_t WorstCaseConnectionBytes(const GatewayLimits& limits) {
  return limits.memoryBudgetBytes +
         limits.maxConnections * (limits.smallConnectionBytes + limits.socketReadBufferBytes);
}

}  // namespace orvanta::waiterhub::gateway
