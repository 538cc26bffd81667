/*
 * Frames TDS messages over a connected socket. Read assembles one message from packets, checking
 * each header's length against the packet and message limits. It requires every packet to share
 * the first packet's type and stops at the end-of-message bit. ReadExact does blocking reads in
 * short poll slices, so a stop request or a timeout can end them, and it records the reason in
 * failure_. Send splits a payload into packets of packetSize_ bytes and writes them all.
 */
#include "tds_wire.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace dbserver_sim {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kEndOfMessage = 0x01;
constexpr int kPollSliceMs = 200;  // how soon a stopping server is noticed

}  // namespace

bool TdsWire::ReadExact(char* into, std::size_t count, std::chrono::milliseconds limit) {
  // A limit of zero or less means no deadline, and clamping it keeps the deadline from being set
  // in the past.
  const auto deadline =
      std::chrono::steady_clock::now() + std::max(limit, std::chrono::milliseconds::zero());
  std::size_t done = 0;
  while (done < count) {
    if (stopping_) {
      failure_ = "the server stops";
      return false;
    }
    if (limit.count() > 0 && std::chrono::steady_clock::now() >= deadline) {
      failure_ = "the client was silent too long";
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    // Each poll waits at most one slice, so the stop and deadline checks above still run while no
    // data arrives.
    const int ready = poll(&p, 1, kPollSliceMs);
    if (ready < 0 && errno != EINTR) {
      failure_ = "the connection broke";
      return false;
    }
    // A poll timeout or an interrupted poll loops back to recheck the stop flag and the deadline.
    if (ready <= 0) continue;
    const ssize_t n = recv(fd_, into + done, count - done, 0);
    if (n == 0) {
      failure_ = "the client closed the connection";
      return false;
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      failure_ = "the connection broke";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<TdsMessage> TdsWire::Read() {
  TdsMessage message;
  bool first = true;
  for (;;) {
    unsigned char header[kHeaderSize];
    if (!ReadExact(reinterpret_cast<char*>(header), kHeaderSize,
                   first ? limits_.idle : limits_.stalled)) {
      return std::nullopt;
    }
    const auto type = static_cast<PacketType>(header[0]);
    // Bytes 2 and 3 hold the packet length big-endian, with the header included.
    const std::size_t length = static_cast<std::size_t>(header[2]) << 8 | header[3];
    if (length < kHeaderSize || length > limits_.maxPacket) {
      failure_ = "a packet of " + std::to_string(length) + " bytes";
      return std::nullopt;
    }
    if (!first && type != message.type) {
      failure_ = "a message mixes packet types";
      return std::nullopt;
    }
    // This check runs before the resize, so an oversized request is rejected before its buffer
    // grows.
    if (message.payload.size() + length - kHeaderSize > limits_.maxMessage) {
      failure_ = "a request larger than " + std::to_string(limits_.maxMessage) + " bytes";
      return std::nullopt;
    }
    message.type = type;
    const std::size_t at = message.payload.size();
    message.payload.resize(at + length - kHeaderSize);
    if (!ReadExact(message.payload.data() + at, length - kHeaderSize, limits_.stalled)) {
      return std::nullopt;
    }
    first = false;
    // Bit 0 of the status byte ends the message; otherwise the loop reads the next packet.
    if (header[1] & kEndOfMessage) return message;
  }
}

bool TdsWire::Send(PacketType type, std::string_view payload) {
  // packetSize_ must be larger than the eight-byte header for room to be positive.
  const std::size_t room = packetSize_ - kHeaderSize;
  std::string packets;
  std::size_t at = 0;
  // The do-while makes an empty payload still go out as one header-only packet marked end of
  // message.
  do {
    const std::size_t part = std::min(room, payload.size() - at);
    const bool last = at + part == payload.size();
    const std::size_t length = part + kHeaderSize;
    packets += static_cast<char>(type);
    packets += static_cast<char>(last ? kEndOfMessage : 0);
    packets += static_cast<char>(length >> 8);
    packets += static_cast<char>(length & 0xFF);
    packets += static_cast<char>(spid_ >> 8);
    packets += static_cast<char>(spid_ & 0xFF);
    // The packet number counts up across every packet sent on this wire and wraps at 256 through
    // the char conversion.
    packets += static_cast<char>(packetNumber_++);
    packets += '\0';
    packets.append(payload.substr(at, part));
    at += part;
  } while (at < payload.size());
  std::size_t sent = 0;
  while (sent < packets.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
    const ssize_t n = send(fd_, packets.data() + sent, packets.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte or failed write ends the send with false, and any bytes already written stay
    // sent.
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace dbserver_sim
