#pragma once
// Settling a bill from the device: ordering and settling in one step (`payadddish`, front-desk
// code DCJZ), reading a member card for the bill (`cardxiaof`, ZTDK) and settling with cards
// (`jies`, DKJZ).
//
// Card numbers and amounts go into fixed-width fields: a value that does not fit, or a card
// number with a blank or a line break, is refused with a clear text before anything reaches the
// front desk (a cut card number would name another card, a cut amount another sum). A card
// password goes into the T-file only, never into the log text.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void PayAddMenu(protocol::CommandContext& ctx);
void HuiykXiaof(protocol::CommandContext& ctx);
void JiesXiaof(protocol::CommandContext& ctx);

// The longest card password a device may send (its own line of the T-file).
inline constexpr std::size_t kMaxCardPasswordBytes = 32;
// The most payments of one settlement.
inline constexpr std::size_t kMaxPayments = 20;

// Why a card number cannot go into a field of `width` bytes (GBK text), nullopt when it can. An
// empty number is refused only when `required`.
std::optional<std::string> CardNumberProblem(std::string_view card, std::size_t width,
                                             bool required);
// Why a card password cannot be sent, nullopt when it can.
std::optional<std::string> CardPasswordProblem(std::string_view password);

}  // namespace orvanta::waiterhub::commands
