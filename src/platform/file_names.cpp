/*
 * Resolves a Windows-style name one component at a time: each component is looked up in the folder
 * built so far and takes the spelling found on disk when an ASCII case-insensitive match exists,
 * so later components are searched inside the real folder.
 */
#include "platform/file_names.h"

#include <string>
#include <system_error>

#include "platform/ascii.h"
#include "platform/program_folder.h"

namespace orvanta::platform {
namespace {

// The existing entry of `dir` spelled like `component`, preferring the exact spelling.
std::filesystem::path Match(const std::filesystem::path& dir, std::string_view component) {
  std::filesystem::path exact = dir / std::string(component);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  // An error opening or reading the folder, for example a folder that does not exist, ends the
  // scan, and the component keeps the spelling it was given.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualsAsciiNoCase(it->path().filename().native(), component)) return it->path();
  }
  return exact;
}

}  // namespace

std::filesystem::path ResolveName(const std::filesystem::path& folder, std::string_view name) {
  std::filesystem::path current = folder;
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) current = "/";
  std::size_t start = 0;
  // The `<=` test and `start = end + 1` let a trailing separator yield one empty final component,
  // which is skipped; "TXT\" gives "TXT" and then "".
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      // ".." drops the last component of the path built so far without touching the disk.
      current = current.parent_path();
    } else if (!component.empty() && component != ".") {
      current = Match(current, component);
    }
    start = end + 1;
  }
  return current;
}

std::filesystem::path InProgramFolder(std::string_view name) {
  return ResolveName(ProgramFolder(), name);
}

}  // namespace orvanta::platform
