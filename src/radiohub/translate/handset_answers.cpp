/*
 * Assembles the data bytes of the start-up, login and short-message answers; framing them is left
 * to the link code.
 */
#include "radiohub/translate/handset_answers.h"

#include <chrono>

#include "radiohub/link/answer_layout.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::translate {
namespace {

constexpr int kNameBytes = 20;
constexpr int kMessageTextBytes = 100;

std::string TwoDigits(int value) {
  // Wraps any value into 0..99 before printing: 2024 gives "24", and -1 gives "99".
  value = ((value % 100) + 100) % 100;
  return std::string{char('0' + value / 10), char('0' + value % 10)};
}

}  // namespace

std::string StartupAnswerData(const platform::LocalTime& now, std::string_view restaurant) {
  const std::chrono::weekday weekday(platform::DayOf(now));
  std::string data = TwoDigits(now.year);
  // Sunday (0) gives '1' and Saturday (6) gives '7'.
  data.push_back(char('1' + weekday.c_encoding()));  // c_encoding: 0 = Sunday
  for (int part : {now.month, now.day, now.hour, now.minute, now.second}) data += TwoDigits(part);
  const std::string name = text::CopyWhole(restaurant, 1, kNameBytes);
  // The name is centred with the extra blank on the right. An 8-byte name gets 6 blanks before it
  // and is padded to 14 bytes, 20 in all. With 2 + 1 + 10 digit bytes this makes 33.
  const int before = (kNameBytes - int(name.size())) / 2;
  data.append(std::size_t(before), ' ');
  data += text::FitWidth(name, kNameBytes - before);
  return data;
}

std::string LoginAnswerData(std::uint8_t result, std::string_view name) {
  // The result goes out as a raw byte (1 or 2), not as a digit.
  return std::string(1, char(result)) + text::FitWidth(name, 10);
}

ShortMessage ParseShortMessageLine(std::string_view line) {
  ShortMessage message;
  // A receiver field that is not a number gives 0, which QueueShortMessage rejects.
  message.receiver = text::IntDef(text::RawColumn(line, 5, 3), 0);
  // A sender shorter than 3 bytes is padded, so the text always starts at data byte 4.
  message.data = text::FitWidth(text::Trim(text::RawColumn(line, 1, 3)), 3);
  // Takes the text from byte 9 to the end of the line, cut on a whole character.
  const std::string body = text::CopyWhole(text::ColumnToEnd(line, 9), 1, kMessageTextBytes);
  message.data += link::WrapRows(link::WireSafeText(body));
  return message;
}

}  // namespace orvanta::radiohub::translate
