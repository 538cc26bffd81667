#pragma once
// Where the presenters' work runs. The bridge (polling ticks, settings reloads) runs its jobs one
// at a time on a thread of its own, so the windows keep answering while it waits for the platform
// or the front desk; what it finds comes back to the window thread. Tests run both in place.
#include <functional>

namespace orvanta::shoplink::ui {

using Job = std::function<void()>;

struct Dispatch {
  // Queues a job for the bridge's thread (jobs run in the order given, never two at once).
  std::function<void(Job)> toBridge = [](const Job& job) { job(); };
  // Hands a job to the window thread.
  std::function<void(Job)> toWindow = [](const Job& job) { job(); };
};

}  // namespace orvanta::shoplink::ui
