/*
 * Reads a deployment's scramble table. ReadScrambleKeyFile checks that the file exists and is
 * small, reads it, and hands the bytes to ScrambleTableFromBytes, which accepts the raw table or
 * its hexadecimal spelling. A missing file is no error but an empty optional; a file of the wrong
 * size or form gives a failure that names the file.
 */
#include "scramble_key_file.h"

#include <string>
#include <system_error>

#include "platform/files.h"

namespace orvanta::devclient {
namespace {

// Larger than the hexadecimal form with generous layout: not a table.
constexpr std::uintmax_t kLargestKeyFile = 4096;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

platform::Loaded<ScrambleTable> ScrambleTableFromBytes(std::string_view bytes) {
  ScrambleTable table{};
  // Bytes exactly as long as the table are taken raw, even when they happen to be hexadecimal
  // characters.
  if (bytes.size() == table.size()) {
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(bytes[i]);
    return table;
  }
  std::size_t digits = 0;
  bool wellFormed = true;
  for (char c : bytes) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int value = HexDigit(c);
    // A non-hex character, or a digit beyond the table's last byte, stops the parse as malformed.
    if (value < 0 || digits == 2 * table.size()) {
      wellFormed = false;
      break;
    }
    // The table starts zeroed and each byte takes two digits, the first in the high half: "3f"
    // gives 0x3f.
    table[digits / 2] = static_cast<std::uint8_t>(table[digits / 2] << 4 | value);
    ++digits;
  }
  if (!wellFormed || digits != 2 * table.size()) {
    return platform::Loaded<ScrambleTable>::Failed(
        "a scramble table is exactly 156 bytes or 312 hexadecimal digits; this one has " +
        std::to_string(bytes.size()) + " bytes of another form");
  }
  return table;
}

platform::Loaded<std::optional<ScrambleTable>> ReadScrambleKeyFile(
    const std::filesystem::path& file) {
  using Result = platform::Loaded<std::optional<ScrambleTable>>;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::optional<ScrambleTable>();
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // The size is checked before reading, so a large file is never loaded; a size query that fails
  // is refused here too.
  if (ec || size > kLargestKeyFile) {
    return Result::Failed(file.string() + ": not a scramble table (size)");
  }
  const std::optional<std::string> bytes = platform::ReadFile(file);
  if (!bytes) return Result::Failed("cannot read " + file.string());
  platform::Loaded<ScrambleTable> table = ScrambleTableFromBytes(*bytes);
  if (!table) return Result::Failed(file.string() + ": " + table.Reason());
  return std::optional<ScrambleTable>(table.Value());
}

}  // namespace orvanta::devclient
