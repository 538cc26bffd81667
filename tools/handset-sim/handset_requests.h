#pragma once
// What a waiter keys into a handset, as the request it sends: a code and the data packets (none
// for a request without data). The field layouts are the handsets' own; text is GBK.
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace orvanta::handsetsim {

struct HandsetRequest {
  int code = 0;
  std::vector<std::string> packets;  // data of each packet, in order; empty: a control frame
  std::string label;                 // what was asked, for the log (UTF-8)
  std::string waiter;                // a login's employee (UTF-8)
  std::vector<std::string> words;    // as keyed
};

// The words of one request, the first being the request's name (UTF-8 in, GBK out):
//   power                                  switched on (code 5)
//   login WAITER PASSWORD                  code 29: terminal (10), waiter (4), password (8)
//   password OLD NEW                       code 30: old (8), new (8)
//   open TABLE GUESTS [WAITER]             code 13: table (4), guests (2), waiter (5)
//   order TABLE DISH[*QTY][/TASTE] ...     code 18: one record of 40 bytes per dish and packet
//   query TABLE                            code 26: table (7)
//   message RECEIVER TEXT...               code 28: receiver (3), text (at most 100 bytes)
//   next | prev                            codes 4 and 3: the next or previous answer screen
//   send CODE [DATA...]                    any code; the data words joined by blanks
// `waiter` is the employee logged in on the handset (order records carry it); `now` stamps order
// records. nullopt with the reason in `error` for words that make no request.
std::optional<HandsetRequest> BuildRequest(const std::vector<std::string>& words, int handset,
                                           const std::string& waiter,
                                           const platform::LocalTime& now, std::string* error);

}  // namespace orvanta::handsetsim
