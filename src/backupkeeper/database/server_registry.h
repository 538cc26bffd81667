#pragma once
// Where the front desk's database server is: the value ServerName of the first of the front-desk
// system's registry keys that exists.
#include <array>
#include <string>
#include <string_view>

#include "platform/loaded.h"
#include "platform/system_registry.h"

namespace orvanta::backupkeeper::database {

// The keys under HKEY_LOCAL_MACHINE, in the order they are tried.
inline constexpr std::array<std::string_view, 4> kFrontDeskKeys = {
    "HKEY_LOCAL_MACHINE\\Software\\Qarnix\\tuvex\\7.0",
    "HKEY_LOCAL_MACHINE\\Software\\Qarnix\\sirnut\\5.0\\sqlca",
    "HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8",
    "HKEY_LOCAL_MACHINE\\Software\\Qarnix\\kolpv5\\sqlca",
};

inline constexpr char kNoRegistryKey[] = "未找到软件注册表信息";

// The server as written in ServerName of the first key that exists. Fails with kNoRegistryKey
// when no key exists, and with a reason of its own when that key has no (or an empty) ServerName.
platform::Loaded<std::string> FindServerName(const platform::SystemRegistry& registry);

}  // namespace orvanta::backupkeeper::database
