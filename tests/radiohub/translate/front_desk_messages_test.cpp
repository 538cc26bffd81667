/*
 * Checks ClassifyMessage against a table of bus messages, each given as msg, wParam and lParam
 * plus whether the sender is already known. A failing case prints its inputs, so the wrong row can
 * be found at once.
 */
#include "radiohub/translate/front_desk_messages.h"

#include <gtest/gtest.h>

namespace orvanta::radiohub::translate {
namespace {

// Message 1280 from an unknown sender is kAdoptHandle whatever its parameters. From a known sender
// the lParam picks the event, with 0, 10, 11 and 1 giving four different ones.
TEST(FrontDeskMessages, EveryMessageHasItsMeaning) {
  struct Case {
    platform::BusMessage m;
    bool known;
    FrontDeskEvent event;
  } cases[] = {
      {{16, 0, 0}, true, FrontDeskEvent::kClose},
      {{1924, 777, 0}, true, FrontDeskEvent::kHandOver},
      {{1280, 5, 4321}, false, FrontDeskEvent::kAdoptHandle},
      {{1280, 0, 0}, false, FrontDeskEvent::kAdoptHandle},
      {{1280, 0, 0}, true, FrontDeskEvent::kShortMessage},
      {{1280, 0, 10}, true, FrontDeskEvent::kLoginApproval},
      {{1280, 0, 11}, true, FrontDeskEvent::kDownloadConsent},
      {{1280, 0, 1}, true, FrontDeskEvent::kAnswerReady},
      {{1280, 9, 8}, true, FrontDeskEvent::kAnswerReady},
      {{1281, 0, 1}, true, FrontDeskEvent::kIgnore},
      {{3037, 0, 0}, true, FrontDeskEvent::kIgnore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyMessage(c.m, c.known), c.event)
        << c.m.msg << " " << c.m.wParam << " " << c.m.lParam << " known " << c.known;
  }
}

}  // namespace
}  // namespace orvanta::radiohub::translate
