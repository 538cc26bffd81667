/*
 * Checks the wait-time box text and decides whether the box takes the focus back, nothing changes,
 * the text is refused or it becomes the new interval; an accepted value is written to the settings
 * file.
 */
#include "radiohub/ui/wait_time.h"

#include <algorithm>

#include "platform/file_names.h"
#include "radiohub/settings/radiohub_dat.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::ui {

WaitTimeResult ApplyWaitTime(const std::filesystem::path& programFolder, std::string_view box,
                             std::uint16_t configured) {
  WaitTimeResult result;
  const std::string text(text::Trim(box));
  if (text.empty()) {
    result.kind = WaitTimeResult::Kind::kRefocus;
    return result;
  }
  // The nine-digit cap keeps std::stol under 1,000,000,000, so it cannot overflow; a sign, a
  // decimal point or an inner space fails the check.
  const bool digits = text.size() <= 9 && std::all_of(text.begin(), text.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    result.kind = WaitTimeResult::Kind::kRefused;
    result.message = "非法的类型转换!";
    result.caption = "错误";
    return result;
  }
  const long value = std::stol(text);
  // The unchanged test comes before the limit, so a configured value under 30 typed again still
  // counts as unchanged.
  if (value == configured) return result;
  if (value < 30) {
    result.kind = WaitTimeResult::Kind::kRefused;
    result.message = "等待时间必须大于30毫秒";
    result.caption = "提示!";
    return result;
  }
  result.kind = WaitTimeResult::Kind::kApplied;
  // Only the low 16 bits are kept: 70000 gives 4464, while the file gets the text "70000".
  result.interval = std::uint16_t(value & 0xFFFF);
  settings::WriteSetting(platform::ResolveName(programFolder, settings::kSettingsFile),
                         text::Utf8ToGbk("点菜机无应答间隔时间"), text);
  return result;
}

}  // namespace orvanta::radiohub::ui
