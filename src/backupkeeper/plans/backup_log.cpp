/*
 * Reads and writes the shared backup log. Entries are built in UTF-8, cut to 1 KiB, and converted
 * to GBK with CR LF only when appended. Lines converts them back from GBK.
 */
#include "backupkeeper/plans/backup_log.h"

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/rotating_log.h"
#include "text/codec.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace orvanta::backupkeeper::plans {
namespace {

// Passed to AppendToRotatingLog as the file's size limit; Lines reads at most kMaxReadBytes.
constexpr std::uintmax_t kMaxLogBytes = std::uintmax_t{4} * 1024 * 1024;
constexpr std::size_t kMaxEntryBytes = 1024;
constexpr std::size_t kMaxReadBytes = std::size_t{8} * 1024 * 1024;

}  // namespace

BackupLog::BackupLog(const std::filesystem::path& folder)
    : path_(folder / "日志" / "backup_log.txt") {}

// Appending an empty string creates the file when it is missing and leaves existing entries
// untouched.
void BackupLog::Ensure() const { platform::AppendToFile(path_, ""); }

std::string BackupLog::Append(const platform::LocalTime& at, std::string_view what,
                              std::string_view subject, std::string_view detail) const {
  std::string entry = platform::DateTimeText(at) + std::string(what) + text::OnOneLine(subject);
  if (!detail.empty()) entry += "  " + text::OnOneLine(detail);
  // Cuts on the UTF-8 length at a character boundary, before the GBK conversion, so no multibyte
  // character is split.
  entry.resize(text::Utf8CutSize(entry, kMaxEntryBytes));
  platform::AppendToRotatingLog(path_, text::Utf8ToGbk(entry) + "\r\n", kMaxLogBytes);
  return entry;
}

std::vector<std::string> BackupLog::Lines(std::size_t maxLines) const {
  std::vector<std::string> lines;
  const auto bytes = platform::ReadFile(path_, kMaxReadBytes);
  if (!bytes) return lines;
  for (std::string_view line : text::SplitLines(*bytes)) {
    if (line.empty()) continue;
    lines.push_back(text::GbkToUtf8(line));
  }
  // Keeps the newest entries: with 6000 lines and maxLines 5000, the first 1000 are dropped.
  if (lines.size() > maxLines)
    lines.erase(lines.begin(), lines.end() - static_cast<long>(maxLines));
  return lines;
}

void BackupLog::Clear() const { platform::WriteFileAtomically(path_, ""); }

}  // namespace orvanta::backupkeeper::plans
