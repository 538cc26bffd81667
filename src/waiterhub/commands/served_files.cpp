/*
 * Decides which files of the program folder may be served to devices, then reads, opens or lists
 * them within size limits. RefusedFileName turns away names that could reach another folder.
 * FindServedFile follows symbolic links only where one appears and requires the target to stay
 * directly in its folder. PackedFileDate packs a local time into 32 bits for listings and
 * reservation numbers.
 */
#include "waiterhub/commands/served_files.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"

namespace orvanta::waiterhub::commands {
namespace {

namespace fs = std::filesystem;

// Inside `folder` after every symbolic link is followed (the folder itself may be a link).
bool StaysInside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path realFile = fs::canonical(file, ec);
  if (ec) return false;
  const fs::path realFolder = fs::canonical(folder, ec);
  if (ec) return false;
  // Only a file directly in the folder passes; a target in one of its subfolders is refused, like
  // one outside it.
  return realFile.parent_path() == realFolder;
}

}  // namespace

std::optional<std::string> RefusedFileName(std::string_view gbkName) {
  // The checks go from cheap to costly, and the first failing rule gives the reason.
  if (gbkName.empty()) return "empty file name";
  if (gbkName.size() > kMaxServedNameBytes) {
    return "file name longer than " + std::to_string(kMaxServedNameBytes) + " bytes";
  }
  if (gbkName == "." || gbkName == "..") return "not a file name";
  for (char c : gbkName) {
    if (static_cast<unsigned char>(c) < 0x20) return "control byte in file name";
    // Any slash, backslash or colon is refused, so a name cannot name a folder, a drive or a path.
    if (c == '/' || c == '\\' || c == ':') return "folder in file name";
  }
  return std::nullopt;
}

ServedFile FindServedFile(const fs::path& programFolder, std::string_view folder,
                          std::string_view gbkName) {
  ServedFile found;
  if (std::optional<std::string> refused = RefusedFileName(gbkName)) {
    found.problem = *refused;
    return found;
  }
  const fs::path dir = platform::ResolveName(programFolder, folder);
  // The GBK name is turned into UTF-8 before it is joined to the folder path.
  const fs::path file = platform::ResolveName(dir, text::GbkToUtf8(gbkName));
  // The name is plain, so the file lies in `dir`; only a symbolic link can lead elsewhere, and
  // only then is the whole path followed (it costs a look-up per folder level).
  std::error_code ec;
  // symlink_status does not follow a link, so a link is found as such; fs::status is then used to
  // check what it points to.
  const fs::file_status entry = fs::symlink_status(file, ec);
  const bool link = fs::is_symlink(entry);
  if (ec || !fs::exists(entry)) {
    found.problem = "no such file";
  } else if (!fs::is_regular_file(link ? fs::status(file, ec) : entry)) {
    found.problem = "not a regular file";
  } else if (link && !StaysInside(file, dir)) {
    found.problem = "outside its folder";
  } else {
    found.path = file;
  }
  return found;
}

FileBytes ReadServedFile(const fs::path& path) {
  FileBytes read;
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never loaded. ReadFile's own limit
  // also bounds a file that grows meanwhile.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    read.problem = ec.message();
    return read;
  }
  if (size > kMaxServedFileBytes) {
    read.problem = "larger than " + std::to_string(kMaxServedFileBytes >> 20) + " MiB";
    return read;
  }
  read.bytes = platform::ReadFile(path, kMaxServedFileBytes);
  if (!read.bytes) read.problem = "cannot be read";
  return read;
}

OpenedFile OpenServedFile(const fs::path& path) {
  OpenedFile opened;
  std::string problem;
  opened.file = platform::OpenFile::Open(path, &problem);
  if (!opened.file) {
    opened.problem = "cannot be read: " + problem;
  } else if (opened.file->Size() > kMaxServedFileBytes) {
    opened.file.reset();
    opened.problem = "larger than " + std::to_string(kMaxServedFileBytes >> 20) + " MiB";
  }
  return opened;
}

std::uint32_t PackedFileDate(const platform::LocalTime& t) {
  // The year counts from 1980 and is clamped to 0 to 127 to fit its 7 bits. Seconds are halved to
  // fit 5 bits.
  const auto year = static_cast<std::uint32_t>(std::clamp(t.year - 1980, 0, 127));
  // Bits are, from the top: year 7, month 4, day 5, hour 5, minute 6, seconds/2 5. For example,
  // 12:34:56 fills the low 16 bits with 12<<11 + 34<<5 + 28 = 25692.
  return year << 25 | static_cast<std::uint32_t>(t.month) << 21 |
         static_cast<std::uint32_t>(t.day) << 16 | static_cast<std::uint32_t>(t.hour) << 11 |
         static_cast<std::uint32_t>(t.minute) << 5 | static_cast<std::uint32_t>(t.second / 2);
}

FolderListing ListServedFolder(const fs::path& programFolder, std::string_view folder) {
  FolderListing listing;
  const fs::path dir = platform::ResolveName(programFolder, folder);
  std::error_code ec;
  // An error on opening or advancing the iterator ends the listing with what has been gathered so
  // far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    // Counting happens before an entry is added, so `cut` is set only when a further regular file
    // exists beyond kMaxListedFiles.
    if (listing.files.size() == kMaxListedFiles) {
      listing.cut = true;
      break;
    }
    ListedFile file;
    file.gbkName = text::Utf8ToGbk(it->path().filename().string());
    file.size = it->file_size(entryError);
    const auto written = it->last_write_time(entryError);
    // A file whose write time cannot be read stays listed, with its date left unset.
    if (!entryError) {
      file.packedDate =
          PackedFileDate(platform::LocalTimeOf(std::chrono::file_clock::to_sys(written)));
    }
    listing.files.push_back(std::move(file));
  }
  // Sorting is by the GBK bytes of the name, so the order does not depend on the order the
  // directory returns.
  std::sort(listing.files.begin(), listing.files.end(),
            [](const ListedFile& a, const ListedFile& b) { return a.gbkName < b.gbkName; });
  return listing;
}

}  // namespace orvanta::waiterhub::commands
