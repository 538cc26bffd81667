/*
 * Scrambles and unscrambles bytes with material built from a key and a 156-byte table, and loads a
 * replacement table from a file. LoadScrambleTable checks the file's size and reads it, and
 * ParseScrambleTable accepts the binary or the hexadecimal form. Scramble and Unscramble share
 * Run, which adds or subtracts the same byte sequence, so the two are exact inverses.
 */
#include "waiterhub/protocol/scrambler.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace orvanta::waiterhub::protocol {
namespace {

// The built-in table, shared with the devices (data/scramble_table.inc says how it was made).
constexpr ScrambleTable kBuiltIn = {
#include "scramble_table.inc"
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLayout(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Key material: every key byte minus the table byte at its position (the table repeats for keys
// longer than the table), followed by the table itself.
std::vector<std::uint8_t> KeyMaterial(std::string_view key, const ScrambleTable& table) {
  std::vector<std::uint8_t> m;
  m.reserve(key.size() + table.size());
  for (std::size_t i = 0; i < key.size(); ++i) {
    m.push_back(
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(key[i]) - table[i % table.size()]));
  }
  m.insert(m.end(), table.begin(), table.end());
  return m;
}

// sign +1 scrambles, -1 unscrambles.
std::string Run(std::string_view text, std::string_view key, const ScrambleTable& table, int sign) {
  const std::vector<std::uint8_t> m = KeyMaterial(key, table);
  const std::size_t n = m.size();
  std::uint8_t x = 0;
  for (char k : key) x ^= static_cast<std::uint8_t>(k);
  // n is at least 156, so n - 1 is never zero; s lies in 1..n-1 and step in 1..9. For key "A"
  // (0x41): x = 65, n = 157, s = 66, step = 4, so the walk starts at material byte 66.
  const std::size_t s = x % (n - 1) + 1;
  const std::size_t step = s % 9 + 1;
  std::size_t pos = s;
  unsigned add = 0;
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned d = static_cast<std::uint8_t>(text[i]);
    // mix depends only on the key and the position, never on the text, which is why subtracting it
    // in the -1 direction restores the input.
    const unsigned mix = m[pos] + add;
    out[i] = static_cast<char>(static_cast<std::uint8_t>(sign > 0 ? d + mix : d - mix));
    pos += step;
    // Past the end the position wraps and add grows by step (mod 256), so later laps use shifted
    // bytes; for key "A" the walk visits 66, 70, ... 154, then 158 wraps to 1 with add = 4.
    if (pos > n - 1) {
      pos %= n;
      add = (add + step) & 0xFF;
    }
  }
  return out;
}

}  // namespace

const ScrambleTable& BuiltInScrambleTable() { return kBuiltIn; }

platform::Loaded<ScrambleTable> ParseScrambleTable(std::string_view bytes) {
  // Any input of exactly 156 bytes is taken as the binary form, even when those bytes are
  // hexadecimal digits.
  if (bytes.size() == kScrambleTableSize) {
    ScrambleTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(bytes[i]);
    return table;
  }
  ScrambleTable parsed{};
  std::size_t digits = 0;
  for (char c : bytes) {
    if (IsLayout(c)) continue;
    const int v = HexValue(c);
    // A non-hex character or a 313th digit resets the count to zero, so the length check below
    // fails.
    if (v < 0 || digits >= 2 * kScrambleTableSize) {
      digits = 0;
      break;
    }
    parsed[digits / 2] = static_cast<std::uint8_t>(parsed[digits / 2] << 4 | v);
    ++digits;
  }
  if (digits != 2 * kScrambleTableSize) {
    return platform::Loaded<ScrambleTable>::Failed(
        std::string(kScrambleKeyFile) + " must hold exactly 156 bytes or 312 hexadecimal " +
        "digits; it has " + std::to_string(bytes.size()) + " bytes of another form");
  }
  return parsed;
}

platform::Loaded<std::optional<ScrambleTable>> LoadScrambleTable(
    const std::filesystem::path& file) {
  using Result = platform::Loaded<std::optional<ScrambleTable>>;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::optional<ScrambleTable>();
  // Anything much larger than the hexadecimal form with generous layout is not a table.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > 4096) return Result::Failed(file.string() + ": not a scramble table (size)");
  std::optional<std::string> bytes = platform::ReadFile(file);
  if (!bytes) return Result::Failed("cannot read " + file.string());
  platform::Loaded<ScrambleTable> table = ParseScrambleTable(*bytes);
  if (!table) return Result::Failed(file.string() + ": " + table.Reason());
  return std::optional<ScrambleTable>(table.Value());
}

std::string Scramble(std::string_view text, std::string_view key, const ScrambleTable& table) {
  return Run(text, key, table, +1);
}

std::string Unscramble(std::string_view text, std::string_view key, const ScrambleTable& table) {
  return Run(text, key, table, -1);
}

bool IsScramblingDevice(std::string_view dev, std::string_view uid) {
  return dev == "ipad" || dev == "iphone" || dev == "ipadhd" || dev == "ipadwait" ||
         uid.size() == 40;
}

}  // namespace orvanta::waiterhub::protocol
