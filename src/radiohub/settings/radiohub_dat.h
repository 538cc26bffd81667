#pragma once
// radiohub's settings file (radiohub.dat in the program folder): lines of the form
// "[key] ==value", every byte stored as its two's-complement negation (256 - b, 0 stays 0) so the
// file does not read as plain text. Text is GBK.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/loaded.h"

namespace orvanta::radiohub::settings {

inline constexpr const char* kSettingsFile = "radiohub.dat";

// Negates every byte; the same call decodes and encodes.
std::string NegateBytes(std::string_view bytes);

// The text after the first "==" of the first line that contains "[key]"; empty when the file or
// the line is missing.
std::string ReadSetting(const std::filesystem::path& file, std::string_view key);

// Replaces the value of the first line that holds "[key]", or appends "[key] ==value"; the file
// is rewritten atomically with every other line as it was.
void WriteSetting(const std::filesystem::path& file, std::string_view key, std::string_view value);

// The no-answer interval used when the settings file does not give one.
inline constexpr double kDefaultNoAnswerMs = 60;

// The no-answer interval of the serial link ("点菜机无应答间隔时间"), in milliseconds:
// kDefaultNoAnswerMs when the file or the key is missing. Nothing, with the reason (UTF-8, for the
// status log), when the file cannot be read or the value is not a whole number; the caller runs on
// with kDefaultNoAnswerMs. Only its low 16 bits count (the setting is an unsigned 16-bit number),
// and at least 30 (the settings window refuses less: a shorter wait leaves a handset no time to
// answer).
platform::Loaded<double> ReadNoAnswerInterval(const std::filesystem::path& programFolder);
// The interval, kDefaultNoAnswerMs when it cannot be read.
double NoAnswerIntervalMs(const std::filesystem::path& programFolder);

}  // namespace orvanta::radiohub::settings
