#include "listener.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace platform_sim {

int StartListening(httplib::Server& server, const std::string& host, int port, std::size_t maxBody,
                   std::thread& thread) {
  server.set_payload_max_length(maxBody);
  const int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen on " + host);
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
