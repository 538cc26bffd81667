#pragma once
// The registry's stand-in: an INI-style file with one section per key path, root included
// ([HKEY_LOCAL_MACHINE\Software\...]), and its values as name=value; read it with IniFile.
#include <filesystem>

namespace orvanta::platform {

// Where the installed system keeps it (a package's configuration file).
inline constexpr const char* kSystemRegistryFile = "/etc/orvanta/registry.ini";
// The name of a program folder's own registry file.
inline constexpr const char* kFolderRegistryFile = "registry.ini";

// The registry file in use: $ORVANTA_REGISTRY when set; else the program folder's registry.ini
// when there is one (its name matched without case), so that a restaurant set-up copied to a
// folder brings its own; else kSystemRegistryFile, whether or not it exists (a missing file is an
// empty registry).
std::filesystem::path RegistryFilePath(const std::filesystem::path& programFolder);

}  // namespace orvanta::platform
