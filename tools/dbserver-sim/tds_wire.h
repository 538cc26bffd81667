#pragma once
// TDS packets on a connected socket: a message is one or more packets of the same type, each
// with an 8-byte header (type, status with end-of-message bit, big-endian length, SPID, packet
// number, window). Incoming packets and messages are bounded; a client that stalls mid-message
// or stays silent too long before its login is let go.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbserver_sim {

enum class PacketType : std::uint8_t {
  kSqlBatch = 1,
  kRpc = 3,
  kReply = 4,
  kAttention = 6,
  kTransaction = 14,
  kLogin7 = 16,
  kPreLogin = 18,
};

struct TdsMessage {
  PacketType type = PacketType::kSqlBatch;
  std::string payload;
};

struct WireLimits {
  std::size_t maxPacket = 32767;      // what the client may send in one packet
  std::size_t maxMessage = 4u << 20;  // a whole request (batch text, parameters)
  // Waiting for the next request: a client that has not logged in yet gets 30 s; one that has
  // may stay idle as long as it likes, as with the real server (connections are bounded).
  std::chrono::milliseconds idle{30'000};     // zero: no limit
  std::chrono::milliseconds stalled{30'000};  // waiting for the rest of a request
};

class TdsWire {
 public:
  TdsWire(int fd, const std::atomic<bool>& stopping, WireLimits limits)
      : fd_(fd), stopping_(stopping), limits_(limits) {}

  // The next whole message; nullopt when the client closed, broke the framing, went past a
  // limit or timed out, or the server stops.
  std::optional<TdsMessage> Read();
  // Sends `payload` as a message of `type` in packets of at most `packetSize` bytes; false when
  // the client is gone.
  bool Send(PacketType type, std::string_view payload);

  void SetPacketSize(std::size_t size) { packetSize_ = size; }
  // Zero: no limit.
  void SetIdleLimit(std::chrono::milliseconds limit) { limits_.idle = limit; }
  void SetSpid(std::uint16_t spid) { spid_ = spid; }
  // Why the last Read gave up, for the log.
  const std::string& Failure() const { return failure_; }

 private:
  bool ReadExact(char* into, std::size_t count, std::chrono::milliseconds limit);

  int fd_;
  const std::atomic<bool>& stopping_;
  WireLimits limits_;
  std::size_t packetSize_ = 4096;
  std::uint16_t spid_ = 0;
  std::uint8_t packetNumber_ = 1;
  std::string failure_;
};

}  // namespace dbserver_sim
