#pragma once
// Relay of order files another program drops as txt\t0.txt: the order goes to the front desk as
// TXT\T1.TXT and the front desk's answer is kept as TXT\R0.TXT for that program. The shell
// queues it on the worker like a device request, so it never overlaps an exchange.
#include <chrono>
#include <optional>
#include <string>

#include "exchange/exchange_options.h"
#include "exchange/front_desk_channel.h"

namespace orvanta::exchange {

struct RelayResult {
  std::chrono::milliseconds elapsed{0};
  bool answered = false;
  std::string answerText;  // what was saved as TXT\R0.TXT (GBK)
};

class T0Relay {
 public:
  T0Relay(ExchangeOptions options, FrontDeskChannel& frontDesk, FileTextLogger debugLog = {});

  // True when txt\t0.txt exists (the timer's check before queuing the relay).
  bool Pending() const;

  // Relays the file: reads it, writes TXT\T1.TXT, deletes it, posts 1280 (0, 1), waits, copies
  // TXT\R1.TXT to TXT\R0.TXT. The order file is deleted only after T1.TXT is written, and the
  // message posted only after it is deleted, so an order is neither lost nor sent twice.
  // nullopt when there is no order file. Throws ExchangeError on file failures.
  std::optional<RelayResult> Run();

 private:
  ExchangeOptions options_;
  FrontDeskChannel& frontDesk_;
  FileTextLogger debugLog_;
};

}  // namespace orvanta::exchange
