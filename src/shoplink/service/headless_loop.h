#pragma once
// shoplink without windows: the front desk's messages taken from the bus on a thread of their
// own, and a polling tick at intervals, until a stop is asked for.
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/message_bus.h"
#include "shoplink/service/bridge_service.h"

namespace orvanta::shoplink::service {

struct HeadlessTiming {
  std::chrono::milliseconds firstTick{1000};
  std::chrono::milliseconds interval{10000};
};

// Runs until `stop` is set (a signal, or WM_CLOSE from the bus, which sets it). The front desk's
// answer messages on `endpoint` reach the bridge at once; the ticks run on the calling thread.
// `turned` is called on every turn of the tick loop between ticks (the service's watchdog ping:
// a tick that never ends stops it).
void RunHeadless(BridgeService& bridge, platform::BusEndpoint& endpoint, std::atomic<bool>& stop,
                 HeadlessTiming timing, const std::function<void()>& turned = {});

}  // namespace orvanta::shoplink::service
