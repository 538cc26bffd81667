#pragma once
// What each device connection makes the gateway hold and how long it has kept it waiting, and the
// decisions that follow from the limits: whether a new connection is admitted (and which one
// makes room for it), whether a connection is read now, and which connections have run out of
// time. The shell reports every change and obeys; the ledger never touches a socket. Used on one
// thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "waiterhub/gateway/gateway_limits.h"

namespace orvanta::waiterhub::gateway {

using ConnectionId = std::uint64_t;
using SteadyTime = std::chrono::steady_clock::time_point;

struct Admission {
  bool admitted = false;
  // A connection to close so that the new one fits (admitted only then): an idle one, else the
  // one whose unfinished request began longest ago.
  std::optional<ConnectionId> evicted;
  bool evictedUnfinished = false;  // the evicted one was sending a request, not idle
};

enum class Expiry {
  kIncompleteRequest,  // a request did not end in time
  kUnreadAnswers,      // the device did not read its answers in time
};

struct ExpiredConnection {
  ConnectionId id = 0;
  Expiry why = Expiry::kIncompleteRequest;
};

class ConnectionLedger {
 public:
  explicit ConnectionLedger(GatewayLimits limits = {});

  // A connection from `address` opened. When the address, or the gateway, has no room left, the
  // idle connection unused for longest makes room (for the gateway: one of the address holding
  // the most connections); without an idle one, the connection whose unfinished request began
  // longest ago (of the address; for the gateway, of any address), since a device sends its
  // request at once and only a connection that dawdles keeps one unfinished. That one goes
  // before an idle one that has been idle for a shorter time (a connection just opened, its
  // request not read yet, is idle). Only when every
  // connection there waits for answers or holds complete requests is the new one refused. An
  // evicted connection counts as closed at once.
  Admission Admit(ConnectionId id, std::string_view address, SteadyTime now);
  // The connection is gone. Requests it left in the queue still count until they are done.
  void Closed(ConnectionId id);

  // The bytes of a request not yet complete (`partial`), or of complete requests the framer
  // still holds back (not partial), after a read.
  void SetPending(ConnectionId id, std::size_t bytes, bool partial, SteadyTime now);
  // A complete request went to the worker, and later came back answered (or failed).
  void Queued(ConnectionId id, std::size_t textBytes, SteadyTime now);
  void Done(ConnectionId id, std::size_t textBytes);
  // Answer bytes waiting for the device after a write or after the device read some.
  void SetUnsent(ConnectionId id, std::size_t bytes, SteadyTime now);
  // The device took bytes of an answer sent from a file (which the unsent bytes do not count).
  void Progressed(ConnectionId id, SteadyTime now);

  // Whether to read from the connection now (its own caps and the gateway's budget).
  bool MayRead(ConnectionId id) const;
  // How many more complete requests the connection may queue now, and how many it has queued.
  std::size_t RequestRoom(ConnectionId id) const;
  std::size_t WaitingRequests(ConnectionId id) const;
  // Open connections that have run out of time.
  std::vector<ExpiredConnection> Expired(SteadyTime now) const;

  std::size_t HeldBytes() const { return held_; }
  std::size_t OpenConnections() const { return open_; }
  std::size_t OpenFrom(std::string_view address) const;
  const GatewayLimits& Limits() const { return limits_; }

 private:
  struct Entry {
    std::string address;
    bool open = true;
    std::size_t pending = 0;
    bool partial = false;
    SteadyTime partialSince{};
    std::size_t queuedRequests = 0;
    std::size_t queuedBytes = 0;
    std::size_t unsent = 0;
    SteadyTime unsentSince{};  // the last time the device took answer bytes
    SteadyTime lastActivity{};

    std::size_t Held() const { return pending + queuedBytes + unsent; }
    bool Idle() const { return open && pending == 0 && queuedRequests == 0 && unsent == 0; }
  };

  Entry* Find(ConnectionId id);
  const Entry* Find(ConnectionId id) const;
  std::size_t QueuedCost(std::size_t textBytes) const;
  // The idle connection unused for longest: of `address` when given, else of the address with
  // the most open connections among those that have an idle one.
  std::optional<ConnectionId> IdleVictim(std::optional<std::string_view> address) const;
  // The connection whose unfinished request began longest ago: of `address` when given, else of
  // all.
  std::optional<ConnectionId> SlowestVictim(std::optional<std::string_view> address) const;
  std::optional<ConnectionId> Victim(std::optional<std::string_view> address) const;
  void MarkClosed(Entry& entry);
  void ForgetWhenDone(ConnectionId id);

  GatewayLimits limits_;
  std::unordered_map<ConnectionId, Entry> entries_;
  std::unordered_map<std::string, std::size_t> openByAddress_;
  std::size_t held_ = 0;
  std::size_t open_ = 0;
};

}  // namespace orvanta::waiterhub::gateway
