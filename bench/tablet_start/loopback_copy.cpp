/*
 * Measures the cost of moving the same bytes over loopback TCP with no protocol work. Pair sets up
 * a connected client and server socket with Nagle's algorithm off. PingPongCopy replays exchanges
 * one at a time, with a server thread answering each request, either from memory or by reading the
 * picture from disk, while the calling thread acts as the client. StreamCopy sends all bytes in
 * one direction in 1 MiB chunks. SendAll and ReadExactly loop until their count is done and throw
 * when the socket fails or the peer closes.
 */
#include "loopback_copy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/files.h"

namespace orvanta::bench {
namespace {

void SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ReadExactly(int fd, std::string& buffer, std::size_t size) {
  // The buffer grows to at most 1 MiB and is reused; each recv overwrites it, since only the byte
  // count matters. Reading 3 MiB takes at least three recv calls of up to 1 MiB.
  buffer.resize(std::max(buffer.size(), std::min<std::size_t>(size, 1 << 20)));
  while (size > 0) {
    const ssize_t n = ::recv(fd, buffer.data(), std::min(size, buffer.size()), 0);
    if (n <= 0) throw std::runtime_error("recv failed");
    size -= static_cast<std::size_t>(n);
  }
}

// A listening socket and a connected pair on loopback.
struct Pair {
  int client = -1;
  int server = -1;
  // Binding to port 0 and reading it back with getsockname gives a free port; the connect
  // completes before accept because listen queues it.
  Pair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      throw std::runtime_error("connect failed");
    }
    server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    // TCP_NODELAY on both ends so small requests and answers leave at once instead of waiting to
    // be merged.
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~Pair() {
    ::close(client);
    ::close(server);
  }
};

}  // namespace

double PingPongCopy(const std::vector<Exchange>& exchanges,
                    const std::optional<std::filesystem::path>& storeIn) {
  std::size_t largest = 0;
  // One buffer the size of the largest answer serves every answer sent from memory.
  for (const Exchange& e : exchanges) largest = std::max(largest, e.answerBytes);
  const std::string fromMemory(largest, 'a');
  const std::string request(4096, 'r');
  if (storeIn) std::filesystem::create_directories(*storeIn);
  Pair pair;
  // The clock starts before the server thread, so its start is timed too.
  const auto start = std::chrono::steady_clock::now();
  std::thread server([&] {
    std::string buffer;
    for (const Exchange& e : exchanges) {
      ReadExactly(pair.server, buffer, e.requestBytes);
      // Lists and tables, and every exchange when nothing is stored, are answered from memory.
      if (!storeIn || e.file.empty()) {
        SendAll(pair.server, fromMemory.data(), e.answerBytes);
        continue;
      }
      // The picture is read from disk for every exchange.
      const std::string bytes = platform::ReadFile(e.file).value_or(std::string());
      SendAll(pair.server, bytes.data(), bytes.size());
    }
  });
  std::string answer;
  for (const Exchange& e : exchanges) {
    SendAll(pair.client, request.data(), std::min(e.requestBytes, request.size()));
    // The client reads exactly the expected count before sending the next request.
    answer.resize(e.answerBytes);
    for (std::size_t got = 0; got < answer.size();) {
      const ssize_t n = ::recv(pair.client, answer.data() + got, answer.size() - got, 0);
      if (n <= 0) throw std::runtime_error("recv failed");
      got += static_cast<std::size_t>(n);
    }
    if (storeIn && !e.file.empty()) {
      // Each picture is stored under its own file name, as a tablet would.
      platform::WriteFileAtomically(*storeIn / e.file.filename(), answer,
                                    platform::Durability::kTransient);
    }
  }
  server.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The stored copies are removed after the clock stops, so cleanup is not timed.
  if (storeIn) std::filesystem::remove_all(*storeIn);
  return seconds;
}

double StreamCopy(std::size_t bytes) {
  // 1 MiB chunks: 20 MiB goes out in 20 SendAll calls.
  const std::string chunk(1 << 20, 's');
  Pair pair;
  const auto start = std::chrono::steady_clock::now();
  std::thread server([&] {
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t n = std::min(left, chunk.size());
      SendAll(pair.server, chunk.data(), n);
      left -= n;
    }
  });
  std::string buffer;
  // The client reads every byte before the server thread is joined.
  ReadExactly(pair.client, buffer, bytes);
  server.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orvanta::bench
