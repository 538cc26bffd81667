#pragma once
// A station of the station table for tests: its port and its handsets' numbers, nobody logged in.
#include <string>
#include <vector>

#include "radiohub/link/station.h"

namespace orvanta::testing {

inline radiohub::link::TMComDcj StationOf(const std::string& port,
                                          const std::vector<std::string>& numbers) {
  radiohub::link::TMComDcj station;
  station.PortName = port;
  for (const std::string& n : numbers) {
    radiohub::link::TDcjXx handset;
    handset.MachineNo = n;
    station.Handsets.push_back(handset);
  }
  return station;
}

}  // namespace orvanta::testing
