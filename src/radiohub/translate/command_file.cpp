/*
 * Shapes a station's request into T-file lines and names and writes that station's command files.
 * SplitFields, OrderLineWithTime, CommandHeader and OneLine turn raw request bytes into lines.
 * CommandFileNumber supplies the number that both CommandFileName and AnswerFileName use, so a
 * port's T-file and R-file always share it. WriteStationCommand removes the old R-file before it
 * writes the new T-file.
 */
#include "radiohub/translate/command_file.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "exchange/command_files.h"
#include "platform/file_names.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::translate {
namespace {

// 31 attempts are the first try plus the 30 retries.
constexpr int kFileAttempts = 31;
constexpr auto kFileRetryPause = std::chrono::milliseconds(5);

// Pads 0..9 with a leading zero: 5 gives "05", 23 gives "23".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::string SplitFields(std::string_view data, const std::vector<int>& widths) {
  std::string line;
  std::size_t at = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i > 0) line.push_back(' ');
    // A negative width counts as 0 but still adds its blank. Example: "ABCDEF" with {2, 3} gives
    // "AB CDE", and "AB" with {2, 3} gives "AB " (empty last piece).
    const std::size_t width = std::size_t(std::max(widths[i], 0));
    // Once `at` passes the data, the remaining pieces are empty; substr also clamps a piece that
    // runs past the end.
    if (at < data.size()) line.append(data.substr(at, width));
    at += width;
  }
  return line;
}

std::string OrderLineWithTime(std::string_view splitLine) {
  // 40 bytes are needed: 37 kept bytes plus the three time bytes at indices 37..39.
  if (splitLine.size() < 40) return std::string(splitLine);
  // In a line split with OrderRecordWidths, the 7, 5, 4, 12, 2 and 1 byte fields plus six blanks
  // fill indices 0..36, so indices 37..39 are exactly the 3-byte field.
  std::string line(splitLine.substr(0, 37));
  for (int i = 0; i < 3; ++i) {
    if (i > 0) line.push_back(':');
    // Each byte is lowered by 1 before formatting: bytes 11, 31 and 1 give "10:30:00".
    line += TwoDigits(int(static_cast<unsigned char>(splitLine[37 + i])) - 1);
  }
  line.append(splitLine.substr(40));
  return line;
}

std::string CommandHeader(std::string_view word, std::string_view machineNo) {
  // The word is fitted to exactly 4 bytes so the handset number always starts at byte 6.
  return text::FitWidth(word, 4) + " " + std::string(machineNo);
}

std::string OneLine(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    // Only control bytes change. GBK lead and trail bytes are all 0x40 or above, so Chinese text
    // survives.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

std::string CommandFileNumber(std::string_view portName) {
  // Takes 2 characters from column 4: "Com1" gives "1" and "Com12" gives "12".
  std::string number(text::Trim(text::RawColumn(portName, 4, 2)));
  for (char& c : number) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Separators, dots and any non-ASCII byte become '_', so the name cannot climb out of the TXT
    // folder.
    if (!plain) c = '_';
  }
  return number;
}

std::int64_t AnnounceNumber(std::string_view portName) {
  if (portName.empty()) return 0;
  const char last = portName.back();
  // Only the last character counts: "Com12" gives 2.
  return (last >= '0' && last <= '9') ? last - '0' : 0;
}

std::string CommandFileName(std::string_view portName) {
  return "TXT\\T" + CommandFileNumber(portName) + ".Txt";
}

std::string AnswerFileName(std::string_view portName) {
  return "TXT\\R" + CommandFileNumber(portName) + ".Txt";
}

bool WriteStationCommand(const std::filesystem::path& programFolder, std::string_view portName,
                         const std::vector<std::string>& lines) {
  const auto answer = platform::ResolveName(programFolder, AnswerFileName(portName));
  for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
    std::error_code ec;
    // The loop stops as soon as the R-file is absent or removed. After 31 failed removals the
    // T-file is still written.
    if (!std::filesystem::exists(answer, ec) || std::filesystem::remove(answer, ec)) break;
    std::this_thread::sleep_for(kFileRetryPause);
  }
  const auto command = platform::ResolveName(programFolder, CommandFileName(portName));
  for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
    try {
      // Only ExchangeError is retried; any other exception leaves this function.
      exchange::WriteCommandFile(command, lines);
      return true;
    } catch (const exchange::ExchangeError&) {
      std::this_thread::sleep_for(kFileRetryPause);
    }
  }
  return false;
}

}  // namespace orvanta::radiohub::translate
