#pragma once
// The ordering fixture with the bill, card and QR-payment commands registered, and the bill lines
// of the front desk written column by column: the name in 20 bytes, quantity (4) and unit (4),
// the marker ⊙, two bytes of flags, price (9), user (10), time (8), tastes (40), line id (8).
#include <string>

#include "waiterhub/commands/bill_commands.h"
#include "waiterhub/commands/ordering_fixture.h"

namespace orvanta::waiterhub::testing {

inline std::string BillLine(const std::string& name, const std::string& qty,
                            const std::string& unit, const std::string& flags,
                            const std::string& price, const std::string& tastes = "",
                            const std::string& lineId = "") {
  return Pad(name, 20) + Pad(qty, 4) + Pad(unit, 4) + G("⊙") + Pad(flags, 2) + Pad(price, 9) +
         Pad("w01", 10) + "12:30:05" + Pad(tastes, 40) + lineId;
}

class BillCommandTest : public OrderingTest {
 protected:
  void SetUp() override {
    OrderingTest::SetUp();
    commands::RegisterBillCommands(client_->Commands());
  }
};

}  // namespace orvanta::waiterhub::testing
