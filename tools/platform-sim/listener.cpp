#include "listener.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace platform_sim {

int StartListening(httplib::Server& server, const std::string& host, int port, std::size_t maxBody,
                   std::thread& thread) {
  server.set_payload_max_length(maxBody);
  // httplib's default also sets SO_REUSEPORT, with which a second platform-sim would share a port
  // that one already serves. SO_REUSEADDR alone only lets a restart take its port back at once.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  errno = 0;
  const int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    const int error = errno;
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                             (error != 0 ? std::string(": ") + std::strerror(error) : "") +
                             (error == EADDRINUSE ? " (another program serves that port)" : ""));
  }
  thread = std::thread([&server] { server.listen_after_bind(); });
  // A stop before the loop runs would be missed and leave the loop serving for ever.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void StopListening(httplib::Server& server, std::thread& thread) {
  if (!thread.joinable()) return;
  server.stop();
  thread.join();
}

}  // namespace platform_sim
