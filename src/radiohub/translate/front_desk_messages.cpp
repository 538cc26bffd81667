/*
 * Sorts a window message into a FrontDeskEvent by message number first. The lParam of message 1280
 * is read only once a front-desk handle is known.
 */
#include "radiohub/translate/front_desk_messages.h"

namespace orvanta::radiohub::translate {

FrontDeskEvent ClassifyMessage(const platform::BusMessage& m, bool frontDeskKnown) {
  if (m.msg == platform::kMsgClose) return FrontDeskEvent::kClose;
  if (m.msg == kMsgHandOver) return FrontDeskEvent::kHandOver;
  if (m.msg != platform::kMsgExchange) return FrontDeskEvent::kIgnore;
  // Until a handle is known, every message 1280 is taken as the handle, even with lParam 0, 10 or
  // 11.
  if (!frontDeskKnown) return FrontDeskEvent::kAdoptHandle;
  switch (m.lParam) {
    case 0:
      return FrontDeskEvent::kShortMessage;
    case 10:
      return FrontDeskEvent::kLoginApproval;
    case 11:
      return FrontDeskEvent::kDownloadConsent;
    default:
      return FrontDeskEvent::kAnswerReady;
  }
}

}  // namespace orvanta::radiohub::translate
