/*
 * Converts between registry file bytes and a pugixml document. Reading guesses the encoding from
 * the first bytes, converts the text to UTF-8 and parses it. Writing serializes the whole document
 * as UTF-16LE into memory and hands it to an atomic file write. Parse failures arrive as
 * ERegistryFile, and ReadRegistryFile puts the path in front of the message.
 */
#include "waiterhub/registry/registry_file.h"

#include <optional>
#include <system_error>

#include "platform/files.h"
#include "text/codec.h"

namespace orvanta::waiterhub::registry {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The document text as UTF-8 for the parser.
std::string DecodeRegistryText(std::string_view bytes) {
  if (!bytes.empty() && bytes.front() == '\0') bytes.remove_prefix(1);
  if (StartsWith(bytes, "\xFF\xFE")) bytes.remove_prefix(2);
  // A zero second byte is taken as UTF-16LE, as when an ASCII '<' is followed by its zero high
  // byte; anything else is read as GBK.
  const bool utf16 = bytes.size() >= 2 && bytes[1] == '\0';
  if (!utf16) return text::GbkToUtf8(bytes);
  // An odd trailing byte is dropped so that only whole UTF-16 units remain.
  bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
  // A writer that counted the terminating zero of its string leaves a zero character at the end.
  while (bytes.size() >= 2 && bytes[bytes.size() - 1] == '\0' && bytes[bytes.size() - 2] == '\0') {
    bytes.remove_suffix(2);
  }
  return text::Utf16LeToUtf8(bytes);
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

void ParseRegistryBytes(std::string_view bytes, pugi::xml_document& doc) {
  const std::string utf8 = DecodeRegistryText(bytes);
  pugi::xml_parse_result result = doc.load_buffer(
      utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!result) {
    // The document is emptied so that a half-built tree is never used.
    doc.reset();
    throw ERegistryFile(std::string("not well-formed XML (") + result.description() +
                        " at offset " + std::to_string(result.offset) + ")");
  }
}

bool ReadRegistryFile(const std::filesystem::path& path, pugi::xml_document& doc) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw ERegistryFile("cannot read " + path.string() + ": " + ec.message());
  // Checked before reading, so an oversized file is never loaded into memory.
  if (size > kMaxRegistryFileBytes) {
    throw ERegistryFile(path.string() + " is larger than " + std::to_string(kMaxRegistryFileBytes) +
                        " bytes");
  }
  std::optional<std::string> bytes = platform::ReadFile(path);
  if (!bytes) throw ERegistryFile("cannot read " + path.string());
  try {
    ParseRegistryBytes(*bytes, doc);
  } catch (const ERegistryFile& e) {
    throw ERegistryFile(path.string() + ": " + e.what());
  }
  return true;
}

std::string RegistryBytes(const pugi::xml_document& doc) {
  StringWriter writer;
  // format_no_declaration stops pugixml from adding a declaration of its own; the document's GBK
  // declaration node is written as it stands.
  doc.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration,
           pugi::encoding_utf16_le);
  return std::move(writer.out);
}

void WriteRegistryFile(const std::filesystem::path& path, const pugi::xml_document& doc) {
  platform::WriteFileAtomically(path, RegistryBytes(doc));
}

}  // namespace orvanta::waiterhub::registry
