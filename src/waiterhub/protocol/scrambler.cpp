#include "waiterhub/protocol/scrambler.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace orvanta::waiterhub::protocol {
namespace {

// The built-in table: the first 156 bytes of SHA-256("orvanta scramble table " + byte i) for
// i = 0, 1, 2, 3, 4, concatenated. Nothing about it is secret; it only has to be the same in the
// gateway and the devices.
constexpr ScrambleTable kBuiltIn = {
    0x6C, 0xC3, 0x02, 0x59, 0x87, 0x3F, 0x8B, 0x78, 0xAD, 0xEC, 0x39, 0xC3, 0x2F, 0x65, 0x38, 0x2E,
    0x50, 0x3F, 0xD8, 0x6D, 0xFE, 0x7A, 0x70, 0x4E, 0xF8, 0x87, 0x26, 0x2E, 0x00, 0xD5, 0xEF, 0x6F,
    0xDA, 0x08, 0x36, 0xBB, 0x3D, 0x84, 0xFD, 0xDF, 0x9D, 0x1B, 0x5A, 0x59, 0x99, 0xE7, 0x66, 0x98,
    0xB1, 0xD0, 0xC0, 0x05, 0x1F, 0x52, 0x02, 0x78, 0x79, 0x91, 0x53, 0xA9, 0xB7, 0x65, 0x91, 0xBD,
    0x86, 0x53, 0x16, 0x32, 0x45, 0xE4, 0x45, 0x41, 0x26, 0xF9, 0xDB, 0x31, 0x3A, 0x27, 0xA1, 0x6F,
    0xFE, 0x62, 0xB8, 0xD4, 0xA4, 0xC8, 0xCB, 0x3A, 0x78, 0xE7, 0x51, 0x1F, 0xF6, 0x59, 0x31, 0x86,
    0xB1, 0xC9, 0x6A, 0x15, 0xF7, 0x08, 0x92, 0x63, 0xE0, 0x15, 0x2C, 0xB1, 0x95, 0x67, 0x6D, 0x80,
    0xD7, 0x14, 0x7B, 0xA7, 0x3C, 0xC8, 0x7B, 0x0D, 0xBF, 0x76, 0x24, 0xE2, 0x5E, 0x15, 0x8F, 0xD5,
    0x8A, 0x4C, 0xAA, 0x4E, 0x00, 0x96, 0xA2, 0x9A, 0xF2, 0xAC, 0x44, 0x2C, 0x17, 0x62, 0xE5, 0xC9,
    0x65, 0x80, 0x68, 0xFC, 0xA4, 0x50, 0x39, 0x4A, 0x15, 0xC3, 0xF6, 0x83,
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
  const std::size_t s = x % (n - 1) + 1;
  const std::size_t step = s % 9 + 1;
  std::size_t pos = s;
  unsigned add = 0;
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned d = static_cast<std::uint8_t>(text[i]);
    const unsigned mix = m[pos] + add;
    out[i] = static_cast<char>(static_cast<std::uint8_t>(sign > 0 ? d + mix : d - mix));
    pos += step;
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
