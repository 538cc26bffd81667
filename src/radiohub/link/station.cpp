/*
 * Turns a handset's number text into its wire address, giving 0 for any text that is not a number
 * from 1 to 253.
 */
#include "radiohub/link/station.h"

#include "text/gbk_width.h"

namespace orvanta::radiohub::link {

std::uint8_t HandsetNumber(const std::string& machineNo) {
  const int n = text::IntDef(machineNo, 0);
  return (n >= 1 && n <= 253) ? std::uint8_t(n) : 0;
}

std::uint8_t TDcjXx::Number() const { return HandsetNumber(MachineNo); }

}  // namespace orvanta::radiohub::link
