/*
 * Reads and rewrites keyed lines of the byte-negated settings file, and derives the no-answer
 * interval from it. Reading decodes the whole file with NegateBytes and scans it line by line.
 * Writing decodes the file, edits or appends one line, encodes it again and replaces the file
 * atomically. ReadNoAnswerInterval checks that the file exists and can be read before it calls
 * ReadSetting, because ReadSetting returns the same empty value for a missing file and for a
 * missing key.
 */
#include "radiohub/settings/radiohub_dat.h"

#include <algorithm>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::settings {
namespace {

// Larger files make ReadFile return nothing. ReadSetting then gives an empty value, WriteSetting
// starts from no lines, and ReadNoAnswerInterval reports a failure.
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;

// Lines are matched by searching for this marker anywhere in the line, not only at its start.
std::string Marker(std::string_view key) { return "[" + std::string(key) + "]"; }

}  // namespace

std::string NegateBytes(std::string_view bytes) {
  std::string out(bytes);
  // Maps b to (256 - b) mod 256, so 0x01 becomes 0xFF, 0x80 stays 0x80 and 0 stays 0. Applying it
  // twice gives back the original byte.
  for (char& c : out) c = char((256 - static_cast<unsigned char>(c)) & 0xFF);
  return out;
}

std::string ReadSetting(const std::filesystem::path& file, std::string_view key) {
  const auto bytes = platform::ReadFile(file, kMaxSettingsBytes);
  if (!bytes) return {};
  const std::string decoded = NegateBytes(*bytes);
  std::string value;
  bool found = false;
  text::ForEachLine(decoded, [&](std::string_view line) {
    // Only the first line holding the marker counts. If that line has no "==", the value stays
    // empty even when a later line has one.
    if (found || line.find(Marker(key)) == std::string_view::npos) return;
    found = true;
    const std::size_t eq = line.find("==");
    // Everything after "==" is taken untrimmed: "[k] ==42" gives "42", and "[k] == 42" gives "
    // 42", so callers trim.
    if (eq != std::string_view::npos) value = std::string(line.substr(eq + 2));
  });
  return value;
}

void WriteSetting(const std::filesystem::path& file, std::string_view key, std::string_view value) {
  std::vector<std::string> lines;
  // When the file cannot be read, the rewritten file holds only this setting.
  if (const auto bytes = platform::ReadFile(file, kMaxSettingsBytes)) {
    lines = text::SplitLinesCopy(NegateBytes(*bytes));
  }
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(Marker(key)) != std::string::npos;
  });
  if (it == lines.end()) {
    // The blank before "==" gives appended lines the same form the header describes.
    lines.push_back(Marker(key) + " ==" + std::string(value));
  } else {
    const std::size_t eq = it->find("==");
    // A marker line without "==" gets "==value" joined straight onto its end.
    if (eq == std::string::npos) {
      *it += "==" + std::string(value);
    } else {
      *it = it->substr(0, eq + 2) + std::string(value);
    }
  }
  // The lines are joined first and then negated as one block, so the line breaks are encoded too.
  platform::WriteFileAtomically(file, NegateBytes(text::JoinLines(lines)));
}

platform::Loaded<double> ReadNoAnswerInterval(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = platform::ResolveName(programFolder, kSettingsFile);
  std::error_code ec;
  // A failed existence check (ec set) also counts as a missing file and gives the default.
  if (!std::filesystem::exists(file, ec)) return kDefaultNoAnswerMs;
  // This separate read tells an unreadable or oversized file apart from a missing key, which
  // ReadSetting alone cannot do.
  if (!platform::ReadFile(file, kMaxSettingsBytes)) {
    return platform::Loaded<double>::Failed(std::string(kSettingsFile) +
                                            " cannot be read or is over 64 KiB; the "
                                            "no-answer interval is 60 ms");
  }
  // The key is converted to GBK because the decoded file text is GBK.
  const std::string value(text::Trim(ReadSetting(file, text::Utf8ToGbk("点菜机无应答间隔时间"))));
  if (value.empty()) return kDefaultNoAnswerMs;
  // At most 9 digits keeps std::stoi within int (999999999 < 2^31). A sign, a decimal point or an
  // inner blank makes the value invalid.
  const bool digits = value.size() <= 9 && std::all_of(value.begin(), value.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    return platform::Loaded<double>::Failed(
        std::string(kSettingsFile) + ": 点菜机无应答间隔时间 \"" +
        text::GbkToUtf8(text::FitWidth(value, std::min<int>(int(value.size()), 20))) +
        "\" is not a whole number of milliseconds (非法的类型转换!); 60 ms is used");
  }
  // The mask keeps the low 16 bits: "70000" gives 4464, and "65566" gives 30.
  const int ms = std::stoi(value) & 0xFFFF;  // kept as an unsigned 16-bit number
  // Results below 30 are raised to 30: "10" gives 30, and "65536" masks to 0 and also gives 30.
  return double(std::max(ms, 30));
}

double NoAnswerIntervalMs(const std::filesystem::path& programFolder) {
  // Both failure cases of ReadNoAnswerInterval end up as kDefaultNoAnswerMs here.
  return ReadNoAnswerInterval(programFolder).ValueOr(kDefaultNoAnswerMs);
}

}  // namespace orvanta::radiohub::settings
