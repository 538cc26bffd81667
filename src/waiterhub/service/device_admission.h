#pragma once
// Which devices may use which commands. A device outside the registry may ask for the time
// (`check`) and try to sign in (`login`, which refuses it by itself); every other command it sends
// is refused with login's text, before any handler runs and before the front desk hears of it. A
// registered device may use every command, signed in or not: its registry entry is what admits
// it, every command file carries its device number, and table tablets, which never use `login`,
// must still call a waiter and order.
#include "waiterhub/protocol/pda_client.h"

namespace orvanta::waiterhub::registry {
class TMobileMgr;
}

namespace orvanta::waiterhub::service {

protocol::TPDAClient::Admission RegistryAdmission(const registry::TMobileMgr& registry);

}  // namespace orvanta::waiterhub::service
