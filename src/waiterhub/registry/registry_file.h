#pragma once
// The registry file's bytes: an XML document stored as UTF-16LE without byte-order mark whose
// declaration names encoding "GBK" (the devices' management tools expect exactly this form).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace orvanta::waiterhub::registry {

// A registry file larger than this is not a registry: it is refused as corrupt.
inline constexpr std::uintmax_t kMaxRegistryFileBytes = 16u << 20;

// Thrown when the file exists but cannot be read or parsed.
class ERegistryFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the file's bytes into `doc`. Tolerates a leading zero byte (skipped), a UTF-16LE
// byte-order mark and trailing zero characters; a file whose second byte is not zero is taken as
// single-byte GBK text. Throws ERegistryFile when the text is not well-formed XML.
void ParseRegistryBytes(std::string_view bytes, pugi::xml_document& doc);

// Reads and parses `path`. False when the file does not exist; throws ERegistryFile when it exists
// but is unreadable, too large or not well-formed.
bool ReadRegistryFile(const std::filesystem::path& path, pugi::xml_document& doc);

// The document as UTF-16LE text without byte-order mark.
std::string RegistryBytes(const pugi::xml_document& doc);

// Writes the document atomically (a temporary file, then a rename).
void WriteRegistryFile(const std::filesystem::path& path, const pugi::xml_document& doc);

}  // namespace orvanta::waiterhub::registry
