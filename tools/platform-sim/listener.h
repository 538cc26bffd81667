#pragma once
// One HTTP listener of platform-sim (the platform's API or the payment relay) on a thread of its
// own. The httplib server is the caller's; this only binds, serves and stops it.
#include <cstddef>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform_sim {

// Binds to host:port (port 0: any free port), starts serving on `thread` and returns the port
// once the server loop runs, so a Stop right after it is never missed. Throws when it cannot bind.
int StartListening(httplib::Server& server, const std::string& host, int port, std::size_t maxBody,
                   std::thread& thread);

// Stops the loop and joins its thread; nothing when it never started.
void StopListening(httplib::Server& server, std::thread& thread);

}  // namespace platform_sim
