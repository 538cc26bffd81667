#pragma once
// The T-file a station's request becomes, and the names of a station's command files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::radiohub::translate {

// Consecutive pieces of `data` with the given widths, joined by single blanks; a piece past the
// end of the data is short or empty, bytes past the sum of the widths are dropped; no widths give
// an empty line.
std::string SplitFields(std::string_view data, const std::vector<int>& widths);

// An order record split into fields carries its time as three bytes (hour, minute, second, each
// increased by 1) at bytes 38 to 40; they become "hh:mm:ss". A line too short to hold them stays.
std::string OrderLineWithTime(std::string_view splitLine);

// Line 1 of a T-file: the 4-byte command word, a blank, the handset number.
std::string CommandHeader(std::string_view word, std::string_view machineNo);

// Bytes below 0x20 in data a handset sent become blanks, so no request can add lines to the
// front desk's command.
std::string OneLine(std::string_view line);

// The number in a station's command file names: characters 4 and 5 of the port name, trimmed
// ("1" for "Com1", "12" for "Com12"). Anything but letters and digits becomes "_", so a name
// from the station file never leaves the txt folder.
std::string CommandFileNumber(std::string_view portName);

// lParam of the message that announces a station's T-file: the last character of the port name
// as a number (0 when it is no digit).
std::int64_t AnnounceNumber(std::string_view portName);

// "TXT\T<n>.Txt" and "TXT\R<n>.Txt".
std::string CommandFileName(std::string_view portName);
std::string AnswerFileName(std::string_view portName);

// Deletes the R-file (an answer to the previous command must not be taken for this one's) and
// writes the T-file, each retried up to 30 more times 5 ms apart. False when the T-file could
// not be written.
bool WriteStationCommand(const std::filesystem::path& programFolder, std::string_view portName,
                         const std::vector<std::string>& lines);

}  // namespace orvanta::radiohub::translate
