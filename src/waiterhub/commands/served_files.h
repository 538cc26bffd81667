#pragma once
// Files the gateway hands to devices: pictures and device text files (CaipPic), skins (Skins),
// media (media) and query page templates (the program folder itself).
//
// Devices name the files, so a name is only ever looked up inside its own folder: it must be a
// plain file name (no folder separator, no drive colon, no "." or "..", no control byte, at most
// kMaxServedNameBytes), and whatever the case-blind lookup finds must be a regular file in that
// folder, also after following symbolic links. Names arrive as GBK and are UTF-8 on disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/open_file.h"

namespace orvanta::waiterhub::commands {

// Folders under the program folder, Windows-style names.
inline constexpr std::string_view kPictureFolder = "CaipPic";
inline constexpr std::string_view kSkinFolder = "Skins";
inline constexpr std::string_view kMediaFolder = "media";

inline constexpr std::size_t kMaxServedNameBytes = 255;
// A file larger than this is not sent.
inline constexpr std::uintmax_t kMaxServedFileBytes = 64u << 20;
// A folder listing stops after this many files.
inline constexpr std::size_t kMaxListedFiles = 50000;

// Why a device's file name is refused; nullopt for a plain file name.
std::optional<std::string> RefusedFileName(std::string_view gbkName);

// The file `gbkName` names in `folder` (a Windows-style name under the program folder), or the
// reason it cannot be served (refused name, missing, not a regular file, outside the folder).
struct ServedFile {
  std::filesystem::path path;  // set when found
  std::string problem;         // set when not
  explicit operator bool() const { return problem.empty(); }
};
ServedFile FindServedFile(const std::filesystem::path& programFolder, std::string_view folder,
                          std::string_view gbkName);

// The bytes of a found file, or the reason they cannot be read (too large, unreadable).
struct FileBytes {
  std::optional<std::string> bytes;
  std::string problem;
};
FileBytes ReadServedFile(const std::filesystem::path& path);

// A found file opened to be sent from, or the reason it cannot be (too large, unreadable).
struct OpenedFile {
  std::optional<platform::OpenFile> file;
  std::string problem;
};
OpenedFile OpenServedFile(const std::filesystem::path& path);

// A packed date and time as the devices know file times: bits 25-31 the year since 1980, 21-24
// the month, 16-20 the day, 11-15 the hour, 5-10 the minute, 0-4 the seconds halved.
std::uint32_t PackedFileDate(const platform::LocalTime& t);

struct ListedFile {
  std::string gbkName;
  std::uintmax_t size = 0;
  std::uint32_t packedDate = 0;
};
struct FolderListing {
  std::vector<ListedFile> files;  // sorted by name
  bool cut = false;               // more than kMaxListedFiles files; the rest are left out
};
// The regular files of `folder` (a Windows-style name under the program folder); a missing
// folder has none.
FolderListing ListServedFolder(const std::filesystem::path& programFolder, std::string_view folder);

}  // namespace orvanta::waiterhub::commands
