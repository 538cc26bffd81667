#pragma once
// Database failures on the front desk that a restart of the gateway cures: when a request's log
// text carries one of these phrases, the gateway closes itself at the next timer tick (only when
// a watchdog window is there to start it again).
#include <string_view>

namespace orvanta::waiterhub::gateway {

// True when the GBK log text contains "未指定的错误", "无法在此会话中启动更多的事务" or
// "连接异常" as whole characters.
bool HasShutdownTrigger(std::string_view gbkLogText);

}  // namespace orvanta::waiterhub::gateway
