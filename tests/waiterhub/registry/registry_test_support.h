#pragma once
// Registry files as the devices' tools write them: UTF-16LE text of an XML document.
#include <string>
#include <string_view>

#include "text/codec.h"

namespace orvanta::testing {

inline std::string RegistryXml(std::string_view rowsUtf8) {
  return std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><orvanta><data>") +
         std::string(rowsUtf8) + "</data></orvanta>";
}

inline std::string Utf16(std::string_view utf8) { return text::Utf8ToUtf16Le(utf8); }

}  // namespace orvanta::testing
