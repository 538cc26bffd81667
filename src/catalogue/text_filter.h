#pragma once
// A quick "surely not" before a real lookup, for loaders that test every line of a large file
// against a few hundred texts: one bit per 16-bit fingerprint of a text's length and up to eight
// of its bytes. MayContain() is never false for an added text; it is true for some others.
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace orvanta::catalogue {

enum class LetterCase { kExact, kIgnored };

class TextFilter {
 public:
  // With LetterCase::kIgnored, texts that differ only in the case of ASCII letters match.
  explicit TextFilter(LetterCase letterCase = LetterCase::kExact)
      : fold_(letterCase == LetterCase::kIgnored ? 0x2020202020202020ull : 0) {}

  void Add(std::string_view text) {
    bits_->set(Fingerprint(text));
    empty_ = false;
  }
  bool MayContain(std::string_view text) const { return !empty_ && bits_->test(Fingerprint(text)); }

 private:
  static std::uint64_t Load(const char* bytes, std::size_t size) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, size);
    return word;
  }

  // Fixed-size loads only, as this runs for every line. Setting bit 5 of every byte folds ASCII
  // capitals onto small letters (and a few other bytes together, which only costs a rare
  // false "maybe").
  std::size_t Fingerprint(std::string_view text) const {
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t word = 0;
    if (size >= 8) {
      word = Load(bytes, 8);
    } else if (size >= 4) {
      word = Load(bytes, 4) | Load(bytes + size - 4, 4) << 32;
    } else if (size > 0) {
      word = Load(bytes, 1) | Load(bytes + size / 2, 1) << 8 | Load(bytes + size - 1, 1) << 16;
    }
    return static_cast<std::size_t>((((word | fold_) ^ size) * 0x9E3779B97F4A7C15ull) >> 48);
  }

  std::unique_ptr<std::bitset<65536>> bits_ = std::make_unique<std::bitset<65536>>();
  std::uint64_t fold_;
  bool empty_ = true;
};

}  // namespace orvanta::catalogue
