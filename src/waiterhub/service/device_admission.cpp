/*
 * Builds the admission check a TPDAClient runs before any handler: check, login and registered
 * UIDs pass with nullopt, and any other request gets login's refusal text.
 */
#include "waiterhub/service/device_admission.h"

#include "waiterhub/commands/session_commands.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::service {

using commands::UnregisteredDeviceText;

using protocol::TPDAClient;
using registry::TMobileMgr;

TPDAClient::Admission RegistryAdmission(const TMobileMgr& registry) {
  // The registry is captured by reference, so it must outlive every client that holds this check.
  return [&registry](std::string_view uid, std::string_view word) -> std::optional<std::string> {
    if (word == "check" || word == "login" || registry.IndexOfUID(uid) >= 0) return std::nullopt;
    return UnregisteredDeviceText(uid);
  };
}

}  // namespace orvanta::waiterhub::service
