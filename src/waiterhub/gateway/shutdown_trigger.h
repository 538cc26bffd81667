#pragma once
// Database failures on the front desk that a restart of the gateway cures: when the front desk
// reports one of these phrases, the gateway closes itself at the next timer tick (only when a
// watchdog window is there to start it again).
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::waiterhub::gateway {

// True when the GBK text contains "未指定的错误", "无法在此会话中启动更多的事务" or "连接异常" as
// whole characters.
bool HasShutdownTrigger(std::string_view gbkText);

// The front desk reports a database failure of its own. It speaks for itself only in the message
// line of an answer that reports failure: the line after the code line, when the device got the
// error answer. Everything else in an answer is data the front desk keeps for the restaurant and
// quotes back — bill lines, the bill's head with its note, names, tastes, notes — much of it
// written by devices earlier, so it never counts; nor does a message line that is a bill's head
// (its total "合计") or a bill line (the marker "⊙"). The message line counts only when the command
// file sent did not carry the phrase either (compared with blanks and line breaks left out): the
// front desk quotes what the device wrote, such as a service call's note. No device may close the
// gateway.
bool FrontDeskReportsDatabaseFailure(const std::vector<std::string>& gbkAnswerLines,
                                     bool answerReportsFailure, std::string_view gbkSentText);

}  // namespace orvanta::waiterhub::gateway
