#include "device_scrambler.h"

#include <vector>

namespace orvanta::devclient {
namespace {

constexpr ScrambleTable kDevicesTable = {
#include "scramble_table.inc"
};

// Walks the key material: starts at s = (XOR of the key bytes) mod (n - 1) + 1 and moves on by
// s mod 9 + 1; each time it runs past the end it wraps around and the offset added to every
// byte grows by the step. `direction` +1 scrambles, -1 unscrambles.
std::string Mix(std::string_view text, std::string_view key, const ScrambleTable& table,
                int direction) {
  std::vector<std::uint8_t> material;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // A key longer than the table takes the table again from its start.
    material.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(key[i]) -
                                                 table[i % kScrambleTableSize]));
  }
  material.insert(material.end(), table.begin(), table.end());
  const std::size_t n = material.size();

  unsigned keyXor = 0;
  for (char c : key) keyXor ^= static_cast<std::uint8_t>(c);
  const std::size_t start = keyXor % (n - 1) + 1;
  const std::size_t step = start % 9 + 1;

  std::string out;
  out.reserve(text.size());
  std::size_t pos = start;
  unsigned offset = 0;
  for (char c : text) {
    const unsigned mix = material[pos] + offset;
    const unsigned byte = static_cast<std::uint8_t>(c);
    out += static_cast<char>(static_cast<std::uint8_t>(direction > 0 ? byte + mix : byte - mix));
    pos += step;
    if (pos >= n) {
      pos %= n;
      offset += step;
    }
  }
  return out;
}

}  // namespace

const ScrambleTable& DevicesScrambleTable() { return kDevicesTable; }

std::string Scramble(std::string_view text, std::string_view key, const ScrambleTable& table) {
  return Mix(text, key, table, +1);
}

std::string Unscramble(std::string_view text, std::string_view key, const ScrambleTable& table) {
  return Mix(text, key, table, -1);
}

}  // namespace orvanta::devclient
