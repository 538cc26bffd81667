#pragma once
// The key-string scrambler as a device runs it. A scrambling device scrambles its command word
// with its UID, its login's waiter id and password with the restaurant's account number, and
// unscrambles its query answers (UID), the first 1024 bytes of a downloaded picture (UID) and a
// query page (the page key) the same way.
//
// Every byte is mixed with key material: each key byte minus the table byte at its position, then
// the 156-byte table itself. The table is the one value the devices share with the gateway.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::devclient {

inline constexpr std::size_t kScrambleTableSize = 156;

using ScrambleTable = std::array<std::uint8_t, kScrambleTableSize>;

// The table the devices carry unless a deployment gives them another one.
const ScrambleTable& DevicesScrambleTable();

// Bytewise, modulo 256; Unscramble undoes Scramble with the same key and table.
std::string Scramble(std::string_view text, std::string_view key, const ScrambleTable& table);
std::string Unscramble(std::string_view text, std::string_view key, const ScrambleTable& table);

}  // namespace orvanta::devclient
