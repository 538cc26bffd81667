#pragma once
// A device's TCP connection to the gateway: send a request, read its answer.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::devclient {

// Where an answer ends in a byte stream: "</orvanta>" then CR LF; for UTF-16 requests the same in
// UTF-16LE, then two zero bytes, then CR LF. Returns the length of the first complete answer in
// `buffer` (terminator included), or 0 when none is complete yet.
std::size_t AnswerLength(std::string_view buffer, bool utf16);

// True for bytes that are a whole error answer of the gateway ("errorflag" in its data).
bool IsErrorAnswer(std::string_view bytes);

// The answer as readable UTF-8: GBK and UTF-16 answers are converted by what they are.
std::string AnswerForDisplay(std::string_view answer, bool utf16);

class DeviceConnection {
 public:
  DeviceConnection() = default;
  ~DeviceConnection();
  DeviceConnection(const DeviceConnection&) = delete;
  DeviceConnection& operator=(const DeviceConnection&) = delete;

  // Returns an error message, empty on success. A refused connection is tried again until
  // `timeout` has passed (a gateway that is still starting); with 0 it is reported at once.
  std::string Connect(const std::string& host, int port, std::chrono::milliseconds timeout);
  bool Send(std::string_view bytes);
  // The next answer, or nullopt when the gateway closed the connection or the time ran out
  // (`closed` tells which).
  std::optional<std::string> ReadAnswer(bool utf16, std::chrono::milliseconds timeout,
                                        bool* closed = nullptr);
  // Reads whatever arrives until the peer closes or the time runs out (binary answers).
  std::string ReadUntilClosed(std::chrono::milliseconds timeout);
  // A file download of `size` bytes (a device knows the size from the folder listing), or the
  // XML error answer the gateway sends instead (IsErrorAnswer). nullopt when the connection
  // closed or the time ran out first.
  std::optional<std::string> ReadDownload(std::size_t size, std::chrono::milliseconds timeout);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  // Reads once into pending_ (waiting up to the deadline); false when closed or timed out.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  std::string pending_;  // bytes read past the last answer
};

}  // namespace orvanta::devclient
