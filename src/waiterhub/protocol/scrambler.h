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
#include <optional>
#include <string>
#include <string_view>

#include "platform/loaded.h"

namespace orvanta::waiterhub::protocol {

inline constexpr std::size_t kScrambleTableSize = 156;
inline constexpr const char* kScrambleKeyFile = "scramble.key";

using ScrambleTable = std::array<std::uint8_t, kScrambleTableSize>;

const ScrambleTable& BuiltInScrambleTable();

// The table of `file` in the form above: nullopt when there is no such file (the built-in table
// stays in use), the reason when the file is there but unreadable or malformed.
platform::Loaded<std::optional<ScrambleTable>> LoadScrambleTable(const std::filesystem::path& file);
// The table from file bytes; the reason when they have neither form.
platform::Loaded<ScrambleTable> ParseScrambleTable(std::string_view bytes);

// The devices that scramble their command word (and their login credentials): the iOS device
// types, or any device with a 40-character UID.
bool IsScramblingDevice(std::string_view dev, std::string_view uid);

// Bytewise, modulo 256. Unscramble(Scramble(t, k), k) == t for every text and key.
std::string Scramble(std::string_view text, std::string_view key,
                     const ScrambleTable& table = BuiltInScrambleTable());
std::string Unscramble(std::string_view text, std::string_view key,
                       const ScrambleTable& table = BuiltInScrambleTable());

}  // namespace orvanta::waiterhub::protocol
