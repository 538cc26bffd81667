#pragma once
// The test page's wait-time box (the no-answer interval in milliseconds), applied when the box is
// left and at every press of the start/stop button: empty keeps the focus in the box, the current
// value changes nothing, less than 30 is refused ("等待时间必须大于30毫秒", caption "提示!"), a
// text that is no whole number is refused ("非法的类型转换!", caption "错误"); any other value
// becomes the interval (its low 16 bits) and is written to radiohub.dat at once.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::radiohub::ui {

struct WaitTimeResult {
  enum class Kind { kRefocus, kUnchanged, kRefused, kApplied } kind = Kind::kUnchanged;
  std::uint16_t interval = 0;    // kApplied: the new configured interval
  std::string message, caption;  // kRefused
};

WaitTimeResult ApplyWaitTime(const std::filesystem::path& programFolder, std::string_view box,
                             std::uint16_t configured);

}  // namespace orvanta::radiohub::ui
