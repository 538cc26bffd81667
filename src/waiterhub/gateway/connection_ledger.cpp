/*
 * Keeps per-connection accounts of held bytes, queued requests and waiting times, and answers
 * admission, reading and time-out questions from them. Admit may evict through Victim, which
 * weighs IdleVictim against SlowestVictim; SetPending, Queued, Done and SetUnsent keep the gateway
 * total held_ equal to the sum over entries. A closed entry stays until Done has taken back its
 * last queued request.
 */
#include "waiterhub/gateway/connection_ledger.h"

namespace orvanta::waiterhub::gateway {

ConnectionLedger::ConnectionLedger(GatewayLimits limits) : limits_(limits) {}

ConnectionLedger::Entry* ConnectionLedger::Find(ConnectionId id) {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

const ConnectionLedger::Entry* ConnectionLedger::Find(ConnectionId id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

// Each queued request costs its text plus a fixed overhead, e.g. 100 bytes with
// bytesPerQueuedRequest 64 costs 164; Queued and Done must be given the same textBytes so the
// totals return to zero.
std::size_t ConnectionLedger::QueuedCost(std::size_t textBytes) const {
  return textBytes + limits_.bytesPerQueuedRequest;
}

std::size_t ConnectionLedger::OpenFrom(std::string_view address) const {
  // MarkClosed erases an address whose count reaches zero, so absence means no open connections.
  auto it = openByAddress_.find(std::string(address));
  return it == openByAddress_.end() ? 0 : it->second;
}

std::optional<ConnectionId> ConnectionLedger::IdleVictim(
    std::optional<std::string_view> address) const {
  std::optional<ConnectionId> victim;
  std::size_t victimAddressCount = 0;
  SteadyTime victimActivity{};
  for (const auto& [id, e] : entries_) {
    if (!e.Idle() || (address && e.address != *address)) continue;
    const std::size_t count = OpenFrom(e.address);
    // Prefer the address with the most open connections, then the oldest activity: address A with
    // 3 open beats B with 2 even when B's idle connection is older.
    const bool better = !victim || count > victimAddressCount ||
                        (count == victimAddressCount && e.lastActivity < victimActivity);
    if (better) {
      victim = id;
      victimAddressCount = count;
      victimActivity = e.lastActivity;
    }
  }
  return victim;
}

std::optional<ConnectionId> ConnectionLedger::SlowestVictim(
    std::optional<std::string_view> address) const {
  std::optional<ConnectionId> victim;
  SteadyTime victimSince{};
  for (const auto& [id, e] : entries_) {
    // Closed entries still kept for their queued requests never qualify.
    if (!e.open || !e.partial || (address && e.address != *address)) continue;
    if (!victim || e.partialSince < victimSince) {
      victim = id;
      victimSince = e.partialSince;
    }
  }
  return victim;
}

std::optional<ConnectionId> ConnectionLedger::Victim(
    std::optional<std::string_view> address) const {
  const std::optional<ConnectionId> idle = IdleVictim(address);
  const std::optional<ConnectionId> slowest = SlowestVictim(address);
  // An idle connection goes first, unless it has been idle for less time than the oldest
  // unfinished request has been waiting for its end: a connection opened a moment ago, whose
  // request is not read yet, counts as idle too.
  if (idle && slowest && Find(*slowest)->partialSince < Find(*idle)->lastActivity) return slowest;
  // With only one kind found, that one is chosen; nullopt means nothing can be evicted and Admit
  // refuses.
  return idle ? idle : slowest;
}

Admission ConnectionLedger::Admit(ConnectionId id, std::string_view address, SteadyTime now) {
  Admission admission;
  // The per-address cap is checked first, so an address at its cap only ever evicts its own
  // connections, even when the gateway is full too.
  if (OpenFrom(address) >= limits_.maxConnectionsPerAddress) {
    admission.evicted = Victim(address);
  } else if (open_ >= limits_.maxConnections) {
    admission.evicted = Victim(std::nullopt);
  } else {
    admission.admitted = true;
  }
  if (admission.evicted) {
    admission.admitted = true;
    // Read before Closed: once an entry is marked closed it is never Idle, so afterwards every
    // victim would look unfinished.
    admission.evictedUnfinished = !Find(*admission.evicted)->Idle();
    Closed(*admission.evicted);
  }
  if (!admission.admitted) return admission;
  Entry entry;
  entry.address = std::string(address);
  entry.lastActivity = now;
  entries_[id] = std::move(entry);
  ++openByAddress_[std::string(address)];
  ++open_;
  return admission;
}

void ConnectionLedger::MarkClosed(Entry& e) {
  if (!e.open) return;
  e.open = false;
  --open_;
  auto it = openByAddress_.find(e.address);
  if (it != openByAddress_.end() && --it->second == 0) openByAddress_.erase(it);
  // The framer's bytes and the unsent answers go with the socket.
  held_ -= e.pending + e.unsent;
  e.pending = 0;
  e.partial = false;
  e.unsent = 0;
}

void ConnectionLedger::ForgetWhenDone(ConnectionId id) {
  auto it = entries_.find(id);
  // A closed entry with requests still in the worker queue is kept so Done can subtract their
  // cost.
  if (it != entries_.end() && !it->second.open && it->second.queuedRequests == 0) {
    entries_.erase(it);
  }
}

void ConnectionLedger::Closed(ConnectionId id) {
  Entry* e = Find(id);
  if (!e) return;
  MarkClosed(*e);
  ForgetWhenDone(id);
}

void ConnectionLedger::SetPending(ConnectionId id, std::size_t bytes, bool partial,
                                  SteadyTime now) {
  Entry* e = Find(id);
  if (!e || !e->open) return;
  // The new count replaces the old one in the total; nothing is added twice.
  held_ = held_ - e->pending + bytes;
  e->pending = bytes;
  // partialSince is set only when a request becomes unfinished, so repeated reads of one slow
  // request keep its first start time for the time-out and for eviction order.
  const bool nowPartial = partial && bytes > 0;
  if (nowPartial && !e->partial) e->partialSince = now;
  e->partial = nowPartial;
  e->lastActivity = now;
}

void ConnectionLedger::Queued(ConnectionId id, std::size_t textBytes, SteadyTime now) {
  Entry* e = Find(id);
  if (!e) return;
  ++e->queuedRequests;
  e->queuedBytes += QueuedCost(textBytes);
  held_ += QueuedCost(textBytes);
  e->lastActivity = now;
}

void ConnectionLedger::Done(ConnectionId id, std::size_t textBytes) {
  Entry* e = Find(id);
  if (!e || e->queuedRequests == 0) return;
  // Clamped to what is queued, so the per-entry and gateway totals cannot wrap below zero when the
  // sizes passed differ.
  const std::size_t cost = std::min(QueuedCost(textBytes), e->queuedBytes);
  --e->queuedRequests;
  e->queuedBytes -= cost;
  held_ -= cost;
  ForgetWhenDone(id);
}

void ConnectionLedger::SetUnsent(ConnectionId id, std::size_t bytes, SteadyTime now) {
  Entry* e = Find(id);
  if (!e || !e->open) return;
  // The device's reading is what the time-out watches: it starts when answers begin to wait and
  // again whenever the device took some of them.
  if (e->unsent == 0 || bytes < e->unsent) {
    e->unsentSince = now;
    e->lastActivity = now;
  }
  held_ = held_ - e->unsent + bytes;
  e->unsent = bytes;
}

void ConnectionLedger::Progressed(ConnectionId id, SteadyTime now) {
  Entry* e = Find(id);
  if (!e || !e->open) return;
  e->unsentSince = now;
  e->lastActivity = now;
}

bool ConnectionLedger::MayRead(ConnectionId id) const {
  const Entry* e = Find(id);
  if (!e || !e->open) return false;
  // Reaching the request or queued-byte cap stops reading; unsent bytes stop it only once they
  // exceed their cap.
  if (e->queuedRequests >= limits_.maxQueuedRequests || e->queuedBytes >= limits_.maxQueuedBytes ||
      e->unsent > limits_.maxUnsentBytes) {
    return false;
  }
  // Over the gateway budget a connection still reads while it holds little: with
  // smallConnectionBytes 4096, one holding 1000 bytes keeps reading however much others hold.
  return held_ < limits_.memoryBudgetBytes || e->Held() < limits_.smallConnectionBytes;
}

std::size_t ConnectionLedger::RequestRoom(ConnectionId id) const {
  const Entry* e = Find(id);
  if (!e || !e->open || e->queuedRequests >= limits_.maxQueuedRequests) return 0;
  return limits_.maxQueuedRequests - e->queuedRequests;
}

std::size_t ConnectionLedger::WaitingRequests(ConnectionId id) const {
  const Entry* e = Find(id);
  return e ? e->queuedRequests : 0;
}

std::vector<ExpiredConnection> ConnectionLedger::Expired(SteadyTime now) const {
  std::vector<ExpiredConnection> expired;
  for (const auto& [id, e] : entries_) {
    if (!e.open) continue;
    // At most one reason per connection; an unfinished request is reported before unread answers.
    if (e.partial && now - e.partialSince >= limits_.incompleteRequestTimeout) {
      expired.push_back({id, Expiry::kIncompleteRequest});
    } else if (e.unsent > 0 && now - e.unsentSince >= limits_.unreadAnswerTimeout) {
      expired.push_back({id, Expiry::kUnreadAnswers});
    }
  }
  return expired;
}

}  // namespace orvanta::waiterhub::gateway
