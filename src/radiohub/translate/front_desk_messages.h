#pragma once
// What the window messages radiohub's main window receives mean: the front desk's message 1280
// carries its meaning in lParam, a second radiohub start hands over a new front-desk handle with
// 1924, WM_CLOSE ends the program.
#include <cstdint>

#include "platform/message_bus.h"

namespace orvanta::radiohub::translate {

inline constexpr std::int64_t kMsgHandOver = 1924;

enum class FrontDeskEvent {
  kIgnore,
  kClose,            // WM_CLOSE
  kHandOver,         // 1924: wParam is the new front-desk handle
  kAdoptHandle,      // 1280 while no front-desk handle is known: lParam is it
  kShortMessage,     // 1280, lParam 0: a short message waits in DX.Txt
  kLoginApproval,    // 1280, lParam 10: for the login window
  kDownloadConsent,  // 1280, lParam 11: for the worker's download
  kAnswerReady,      // 1280, any other lParam: the R-file of that number is ready
};

FrontDeskEvent ClassifyMessage(const platform::BusMessage& m, bool frontDeskKnown);

}  // namespace orvanta::radiohub::translate
