#pragma once
// Base64 for the scrambled texts of iOS devices: the project's one encoder (text/base64.h).
#include "text/base64.h"

namespace orvanta::waiterhub::protocol {

using text::DecodeBase64;
using text::EncodeBase64;

}  // namespace orvanta::waiterhub::protocol
