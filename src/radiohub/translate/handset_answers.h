#pragma once
// The data of the single-frame answers a handset gets: the start-up answer, login results and
// short messages. Text is GBK.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace orvanta::radiohub::translate {

inline constexpr std::uint8_t kCodeStartup = 5;
inline constexpr std::uint8_t kCodeShortMessage = 28;
inline constexpr std::uint8_t kCodeLogin = 29;
inline constexpr std::uint8_t kCodePasswordChange = 30;

inline constexpr std::uint8_t kLoginAccepted = 1;
inline constexpr std::uint8_t kLoginRefused = 2;

// 33 bytes: the year in two digits, the day of the week (1 Sunday .. 7 Saturday), month, day,
// hour, minute and second in two digits each, then the restaurant name centred in 20 bytes (a
// longer name is cut to 20 bytes without splitting a character).
std::string StartupAnswerData(const platform::LocalTime& now, std::string_view restaurant);

// The result byte (1 accepted, 2 refused) and the name padded with blanks to 10 bytes.
std::string LoginAnswerData(std::uint8_t result, std::string_view name);

// A line of DX.Txt: the sender in bytes 1-3, the receiver's number in bytes 5-7, the text from
// byte 9.
struct ShortMessage {
  int receiver = 0;  // 0 when the receiver is no number
  std::string data;  // the sender in 3 bytes, then the text wrapped into screen rows
};

// The text is cut to 100 bytes (whole characters), the most a message field holds.
ShortMessage ParseShortMessageLine(std::string_view line);

}  // namespace orvanta::radiohub::translate
