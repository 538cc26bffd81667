#pragma once
// Signing in: a waiter on a device (`login`, front-desk code DL) and a guest with a phone number
// at a table tablet (`phonenumber`, ZTSJ).
//
// login admits only devices of the registry: the registry entry binds a UID to its device number,
// user and session, so an unknown UID is refused before anything reaches the front desk. A UID is
// also bound to the session id (`openuid`) of its first successful login since the gateway
// started; another session under the same UID is refused until the next start.
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void pda_login(protocol::CommandContext& ctx);
void PhoneLogin(protocol::CommandContext& ctx);

// login's refusal of a device outside the registry, "设备未登记，请在接口设置中添加：" + UID (GBK);
// the gateway refuses the other commands of such a device with the same text.
std::string UnregisteredDeviceText(std::string_view uid);

// The flags of a phone-login dish line (columns 14-17, read from the second column on): "Exp"
// is "1" for "%"; "fs" is "4" for "!!", else "1" for "!", else "7" for "$". Empty when absent.
struct DishLineFlags {
  std::string exp;
  std::string fs;
};
DishLineFlags ReadDishLineFlags(std::string_view dishLine);

}  // namespace orvanta::waiterhub::commands
