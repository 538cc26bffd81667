/*
 * Builds the station table from the station and handset list files, and reads the restaurant name.
 * Each non-blank station line collects every handset line whose last character equals the station
 * line's first character. Limits and bad lines are recorded as UTF-8 text in problems instead of
 * failing the load. Only an unreadable list file fails it.
 */
#include "radiohub/translate/station_files.h"

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::translate {
namespace {

// The front desk writes these files with a line per station or handset: a few kilobytes.
constexpr std::size_t kMaxListFileBytes = 1 << 20;
// Station lines past the 64th are left out, each with a problem entry.
constexpr std::size_t kMaxStations = 64;
// Handsets past the 253rd of one station are dropped without a problem entry.
constexpr std::size_t kMaxHandsetsPerStation = 253;

// Both list files go through the same path resolution and the same 1 MiB cap.
std::optional<std::string> ReadList(const std::filesystem::path& folder, const char* name) {
  return platform::ReadFile(platform::ResolveName(folder, name), kMaxListFileBytes);
}

// Makes GBK text one line and converts it to UTF-8 for problem messages.
std::string Shown(std::string_view gbk) { return text::GbkToUtf8(text::OnOneLine(gbk)); }

}  // namespace

std::string StationPortName(const std::string& line) {
  // A line of one character holds only the number, so it has no port name.
  if (line.size() < 2) return {};
  // Skips the first character (the number) and trailing blanks. " Com1" has its blank at 0 and
  // gives "Com1", and "1Com1" with no blank gives "Com1" too.
  const std::string_view rest = text::TrimRight(std::string_view(line).substr(1));
  const std::size_t blank = rest.find_last_of(" \t");
  return std::string(blank == std::string_view::npos ? rest : rest.substr(blank + 1));
}

platform::Loaded<StationTable> LoadStations(const std::filesystem::path& programFolder) {
  const auto stations = ReadList(programFolder, kStationFile);
  const auto handsets = ReadList(programFolder, kHandsetFile);
  if (!stations || !handsets) {
    // When both files fail, only the station file is named.
    return platform::Loaded<StationTable>::Failed(std::string("cannot read ") +
                                                  (!stations ? "基站.Txt" : "点菜机.Txt") +
                                                  ": no station is served");
  }
  StationTable table;
  // The handset file is split once and scanned again for every station line.
  const std::vector<std::string> handsetLines = text::SplitLinesCopy(*handsets);
  text::ForEachLine(*stations, [&](std::string_view raw) {
    // Blank lines are skipped silently and do not count toward the 64.
    const std::string line(text::Trim(raw));
    if (line.empty()) return;
    if (table.stations.size() >= kMaxStations) {
      table.problems.push_back("station line left out (at most 64 stations): " + Shown(line));
      return;
    }
    link::TMComDcj station;
    station.PortName = StationPortName(line);
    // Only the first byte is the station number, so two station lines starting with the same
    // character collect the same handsets.
    const std::string number = line.substr(0, 1);
    for (const std::string& rawHandset : handsetLines) {
      const std::string handsetLine(text::Trim(rawHandset));
      // Handset lines shorter than 2 characters are skipped without a problem entry.
      if (handsetLine.size() < 2) continue;
      // The handset line's last byte is its station number, compared without letter case.
      if (!text::EqualsNoCase(handsetLine.substr(handsetLine.size() - 1), number)) continue;
      link::TDcjXx handset;
      handset.MachineNo = std::string(text::Trim(handsetLine.substr(0, 3)));
      // Number() of 0 marks a handset that no frame can address, as the problem text states.
      if (handset.Number() == 0) {
        table.problems.push_back("handset " + Shown(handset.MachineNo) +
                                 " left out: its number must be 1 to 253");
        continue;
      }
      if (station.Handsets.size() >= kMaxHandsetsPerStation) continue;
      station.Handsets.push_back(std::move(handset));
    }
    // A station without a port name is still added to the table; it is only reported.
    if (station.PortName.empty()) {
      table.problems.push_back("station line without a port name: " + Shown(line));
    }
    table.stations.push_back(std::move(station));
  });
  return table;
}

std::optional<std::string> ReadRestaurant(const std::filesystem::path& programFolder) {
  const auto bytes = ReadList(programFolder, kRestaurantFile);
  if (!bytes) return std::nullopt;
  std::string first;
  // The mutable done flag keeps only the first line, because the callback cannot stop ForEachLine.
  // An empty file gives an empty string, not nullopt.
  text::ForEachLine(*bytes, [&, done = false](std::string_view line) mutable {
    if (!done) first = std::string(text::Trim(line));
    done = true;
  });
  return first;
}

}  // namespace orvanta::radiohub::translate
