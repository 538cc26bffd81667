/*
 * Each function builds one fixed status-log or daily-log text. It converts its UTF-8 literal to
 * GBK with Utf8ToGbk and joins it with times from the platform formatters and numbers written by
 * std::to_string. The functions hold no state and can be called in any order. The leading and
 * inner spaces in the literals are part of each line's layout.
 */
#include "waiterhub/gateway/status_texts.h"

#include "text/codec.h"
#include "waiterhub/gateway/request_log_line.h"

namespace orvanta::waiterhub::gateway {

using text::Utf8ToGbk;

std::string BannerLine(const platform::LocalTime& now, std::string_view version,
                       const platform::LocalTime& fileDate, std::int64_t watchdogHandle,
                       std::int64_t frontDeskHandle) {
  // The current time is written to the minute, while the file date uses the full DateTimeText
  // form. Handles are written in decimal, so a negative one would show a minus sign.
  return platform::DateTimeMinutes(now) + Utf8ToGbk("  电子菜谱接口 － 版本:") +
         std::string(version) + " / " + platform::DateTimeText(fileDate) +
         " P:" + std::to_string(watchdogHandle) + " P:" + std::to_string(frontDeskHandle);
}

std::string StartupFailedText(std::string_view message) {
  return Utf8ToGbk("启动失败。\n") + std::string(message);
}

std::string PostedHandleLine(std::int64_t ownHandle) {
  // Only ASCII is joined here, so no GBK conversion is needed.
  return "Post my handle : " + std::to_string(ownHandle);
}

std::string LocalAddressStatusLine(std::string_view address) {
  return Utf8ToGbk("          地址：") + std::string(address);
}

std::string LocalAddressLogLine(std::string_view address) {
  // This differs from the status-log line only in its longer run of leading spaces.
  return Utf8ToGbk("                     地址：") + std::string(address);
}

std::string SelfTestModeText() {
  return Utf8ToGbk("自测试模式！！仅供数据测试，恢复请删除radaru.ini后重新启动！");
}

std::string ClockText(const platform::LocalTime& now) { return platform::DateTimeText(now); }

std::string FrontDeskMessageLine(std::int64_t wParam, std::int64_t lParam) {
  // Both values are written as signed decimals, with no conversion to GBK.
  return " GetMessage WParam:" + std::to_string(wParam) + " LParam:" + std::to_string(lParam);
}

std::string AutoShutdownLine(const platform::LocalTime& now) {
  return platform::DateTimeText(now) + Utf8ToGbk("  自动关闭！");
}

std::string StoppingText() { return Utf8ToGbk("        正在停止接口程序... ..."); }

std::string StoppedLine(const platform::LocalTime& now) {
  return platform::DateTimeText(now) + Utf8ToGbk("  接口程序关闭！");
}

std::string DestroyedLine(const platform::LocalTime& now) {
  return platform::DateTimeText(now) + Utf8ToGbk(" 关闭！");
}

std::string OnlineOrderLine(const platform::LocalTime& now) {
  // This uses TimeOfDay rather than the date-and-time form of the other closing lines.
  return platform::TimeOfDay(now) + Utf8ToGbk("  ----- 网上订单 -----");
}

std::string ExitQuestionText() { return Utf8ToGbk("你确定要退出接口程序吗？"); }

std::string DeviceTextDroppedLine(const platform::LocalTime& now, std::string_view address,
                                  std::string_view uid) {
  // The address and UID both go through LoggedText, so a device-given UID cannot break the line or
  // make it arbitrarily long.
  return platform::TimeWithMillis(now) + "," + LoggedText(address) + " ," + LoggedText(uid) +
         Utf8ToGbk(" 设备日志文本超出每分钟限额，本分钟内其余文本未写入");
}

}  // namespace orvanta::waiterhub::gateway
