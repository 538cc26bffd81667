#pragma once
// What a device of the scrambling group (the iOS types, or a 40-character UID) does differently:
// its command word is scrambled with its UID and sent as Base64, a login's waiter id and password
// are scrambled with the restaurant's account number, and a `query` answer comes back as Base64
// of the scrambled text followed by "</orvanta>".
#include <optional>
#include <string>
#include <string_view>

#include "device_request.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::devclient {

bool IsScramblingDevice(const DeviceRequest& request);

// Scrambles the command word and, for login, the first two fields. `account` is the USERID
// setting as decimal text.
void ScrambleRequest(DeviceRequest& request, std::string_view account,
                     const waiterhub::protocol::ScrambleTable& table);

// The plain text of a scrambled answer ("<Base64></orvanta>" and its line end); nullopt for an
// answer that is plain XML (error answers are never scrambled).
std::optional<std::string> UnscrambleAnswer(std::string_view answer, std::string_view uid,
                                            const waiterhub::protocol::ScrambleTable& table);

}  // namespace orvanta::devclient
