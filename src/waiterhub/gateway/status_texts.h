#pragma once
// Fixed texts of the gateway's status log and daily log (GBK).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

// "yyyy-mm-dd hh:nn  电子菜谱接口 － 版本:<version> / <file date> P:<watchdog> P:<front desk>";
// a handle that is not known is written as 0. The file date is "yyyy-mm-dd hh:nn:ss".
std::string BannerLine(const platform::LocalTime& now, std::string_view version,
                       const platform::LocalTime& fileDate, std::int64_t watchdogHandle,
                       std::int64_t frontDeskHandle);

std::string StartupFailedText(std::string_view message);       // "启动失败。\n" + message
std::string PostedHandleLine(std::int64_t ownHandle);          // "Post my handle : " + handle
std::string LocalAddressStatusLine(std::string_view address);  // status log
std::string LocalAddressLogLine(std::string_view address);     // daily log
std::string SelfTestModeText();                                // shown when AUTOREADR1 = YES
std::string ClockText(const platform::LocalTime& now);         // the timer's "yyyy-mm-dd hh:nn:ss"
std::string FrontDeskMessageLine(std::int64_t wParam, std::int64_t lParam);
std::string AutoShutdownLine(const platform::LocalTime& now);  // time + "  自动关闭！"
std::string StoppingText();  // "        正在停止接口程序... ..."
std::string StoppedLine(const platform::LocalTime& now);      // time + "  接口程序关闭！"
std::string DestroyedLine(const platform::LocalTime& now);    // time + " 关闭！"
std::string OnlineOrderLine(const platform::LocalTime& now);  // the t0 relay's marker
std::string ExitQuestionText();  // "你确定要退出接口程序吗？"
// A device handed in more text for its log files than a minute allows: "hh:nn:ss.zzz,<address>
// ,<UID> 设备日志文本超出每分钟限额，本分钟内其余文本未写入" (address and UID as logged texts).
std::string DeviceTextDroppedLine(const platform::LocalTime& now, std::string_view address,
                                  std::string_view uid);

}  // namespace orvanta::waiterhub::gateway
