#pragma once
// The station table as the front desk describes it: 基站.Txt (one line per base station: its
// number first, its port name last) and 点菜机.Txt (one line per handset: its number in the first
// three characters, its station's number last); 酒店名称.Txt holds the restaurant's name.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/loaded.h"
#include "radiohub/link/station.h"

namespace orvanta::radiohub::translate {

inline constexpr const char* kStationFile = "TXT\\基站.Txt";
inline constexpr const char* kHandsetFile = "TXT\\点菜机.Txt";
inline constexpr const char* kRestaurantFile = "TXT\\酒店名称.Txt";

struct StationTable {
  std::vector<link::TMComDcj> stations;
  // The lines and handsets left out and why (UTF-8), for the status log.
  std::vector<std::string> problems;
};

// One station per line of the station file, in file order, each with the handsets whose station
// number equals its own (letters compared without case), in the handset file's order. When
// either file cannot be read the table is empty. Handsets whose number cannot address a frame
// (not 1..253) are left out. Nothing, with the reason (UTF-8), when either file cannot be read:
// radiohub runs on without stations.
platform::Loaded<StationTable> LoadStations(const std::filesystem::path& programFolder);

// The port name of a station line: the last word after the station number ("Com1" in "1 Com1",
// also "Com12" in "1 Com12").
std::string StationPortName(const std::string& line);

// The first line of the restaurant file, trimmed (GBK); nullopt when it cannot be read.
std::optional<std::string> ReadRestaurant(const std::filesystem::path& programFolder);

}  // namespace orvanta::radiohub::translate
