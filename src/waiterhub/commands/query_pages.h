#pragma once
// `htmcx`: a query page that the front desk fills (front-desk code CHAX). The T-file names the
// query (`file`) and carries the second and third fields; the front desk answers with one value
// per line.
//
// When the program folder holds a page template of that name (a page: ".htm" or ".html", so that
// no other file of the program folder, settings and keys among them, can be sent as a page), the
// answer is the filled page: every "/STRING<n>/" (n = 1, 2, ..., letters in any case) becomes
// R-file line n + 1 (empty when the R-file is shorter), the page is scrambled with the query page
// key and sent as Base64 in the field `encrypt`. Without a template, each R-file line after the
// first becomes a `row`.
//
// The query page key is a text of kQueryPageKeyLength characters shared with the devices. A
// deployment whose devices carry another key puts it into the program folder as
// "querypage.key" (its first line, exactly 11 printable ASCII characters); a file of another
// form is refused (the log line says so) and the built-in key stays in use.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void htmcx(protocol::CommandContext& ctx);

inline constexpr std::size_t kQueryPageKeyLength = 11;
inline constexpr std::string_view kBuiltInQueryPageKey = "OrvQryPage7";
inline constexpr const char* kQueryPageKeyFile = "querypage.key";

// A template larger than this is not read; a filled page may grow to kMaxFilledPageBytes.
inline constexpr std::size_t kMaxTemplateBytes = 4u << 20;
inline constexpr std::size_t kMaxFilledPageBytes = 16u << 20;

// Only pages are templates: names ending in ".htm" or ".html", in any case.
bool IsPageTemplateName(std::string_view name);

// The key from "querypage.key" in `programFolder`, the built-in one when there is no such file;
// `problem` tells why a present file was not used.
std::string QueryPageKey(const std::filesystem::path& programFolder, std::string* problem);

// The template with its placeholders filled from `rLines` (line n + 1 for "/STRING<n>/"); the
// values are not searched again. nullopt when the page would grow past `maxBytes`.
std::optional<std::string> FillPageTemplate(std::string_view pageTemplate,
                                            const std::vector<std::string>& rLines,
                                            std::size_t maxBytes = kMaxFilledPageBytes);

}  // namespace orvanta::waiterhub::commands
