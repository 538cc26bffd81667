#pragma once
// A deployment's own scramble table, as its devices carry it and the gateway reads it from
// "scramble.key": exactly 156 bytes, or 312 hexadecimal digits with blanks and line breaks
// allowed between them.
#include <filesystem>
#include <optional>
#include <string_view>

#include "device_scrambler.h"
#include "platform/loaded.h"

namespace orvanta::devclient {

// The table held by file bytes; the reason when they have neither form.
platform::Loaded<ScrambleTable> ScrambleTableFromBytes(std::string_view bytes);

// The table of `file`: nullopt when there is no such file (the devices' own table stays in use),
// the reason when the file is there but unreadable or of another form.
platform::Loaded<std::optional<ScrambleTable>> ReadScrambleKeyFile(
    const std::filesystem::path& file);

}  // namespace orvanta::devclient
