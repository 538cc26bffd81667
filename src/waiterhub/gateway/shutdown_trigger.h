#pragma once
// Database failures on the front desk that a restart of the gateway cures: when a request's log
// text carries one of these phrases, the gateway closes itself at the next timer tick (only when
// a watchdog window is there to start it again).
#include <string_view>

namespace orvanta::waiterhub::gateway {

// True when the GBK log text contains "未指定的错误", "无法在此会话中启动更多的事务" or
// "连接异常" as whole characters.
bool HasShutdownTrigger(std::string_view gbkLogText);

// The front desk's answer reports a database failure of its own: it holds one of the phrases
// above, and the command file sent to it does not — the front desk quotes what a device wrote (a
// service call's note, a remark), and a device must not be able to close the gateway that way.
// The command file is compared with its blanks and line breaks left out, so that a phrase broken
// up by them in the command still counts as the device's.
bool HasShutdownTrigger(std::string_view gbkAnswerText, std::string_view gbkSentText);

}  // namespace orvanta::waiterhub::gateway
