#pragma once
// The key-string scrambler shared with the devices: the command word and the answers of iOS
// devices (key: the device UID), the login credentials (key: the account number as decimal text)
// and the query page and file downloads.
//
// It mixes every byte with key material made of the key and a 156-byte table that the gateway
// and the devices must share. The built-in table is fixed (see scrambler.cpp for how it was
// made); a deployment whose devices carry another table puts it into the program folder as
// "scramble.key": either exactly 156 bytes (binary), or 312 hexadecimal digits (blanks and line
// breaks between them allowed). A file of any other form is rejected and the built-in table
// stays in use.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::waiterhub {

inline constexpr std::size_t kScrambleTableSize = 156;
inline constexpr const char* kScrambleKeyFile = "scramble.key";

using ScrambleTable = std::array<std::uint8_t, kScrambleTableSize>;

const ScrambleTable& BuiltInScrambleTable();

struct ScrambleTableLoad {
  ScrambleTable table;
  bool fromFile = false;  // false: the built-in table
  std::string problem;    // why the file was not used; empty when fine or absent
};

// The table from `file` in the form above; the built-in one when the file is missing, and also
// (with `problem` set) when it is unreadable or malformed.
ScrambleTableLoad LoadScrambleTable(const std::filesystem::path& file);
// The table from file bytes; false with `problem` set when they have neither form.
bool ParseScrambleTable(std::string_view bytes, ScrambleTable& table, std::string& problem);

// The devices that scramble their command word (and their login credentials): the iOS device
// types, or any device with a 40-character UID.
bool IsScramblingDevice(std::string_view dev, std::string_view uid);

// Bytewise, modulo 256. Unscramble(Scramble(t, k), k) == t for every text and key.
std::string Scramble(std::string_view text, std::string_view key,
                     const ScrambleTable& table = BuiltInScrambleTable());
std::string Unscramble(std::string_view text, std::string_view key,
                       const ScrambleTable& table = BuiltInScrambleTable());

}  // namespace orvanta::waiterhub
