#pragma once
// The log file 日志/backup_log.txt in the program folder: one entry a line, each the date and
// time followed by what happened and the database or plan. Entries are appended whole (the window,
// a service and the command line may write at once); the text is GBK with CR LF, as the front
// desk's machine reads it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace orvanta::backupkeeper::plans {

inline constexpr char kBackedUp[] = "成功备份数据库：";
inline constexpr char kBackupFailed[] = "备份失败数据库：";
inline constexpr char kPlanCreated[] = "创建备份计划:";
inline constexpr char kPlanDeleted[] = "删除备份计划：";

class BackupLog {
 public:
  // The log of the program folder `folder`.
  explicit BackupLog(const std::filesystem::path& folder);

  const std::filesystem::path& Path() const { return path_; }

  // Creates the folder and an empty file when they are missing.
  void Ensure() const;
  // Appends one entry: "yyyy-mm-dd hh:nn:ss" + what + subject (+ "  " + detail, when given),
  // cut to one line of at most 1 KiB. Returns the entry as written (UTF-8). Throws on failure.
  std::string Append(const platform::LocalTime& at, std::string_view what, std::string_view subject,
                     std::string_view detail = {}) const;
  // The entries (UTF-8), at most the last `maxLines`.
  std::vector<std::string> Lines(std::size_t maxLines = 5000) const;
  // Empties the file.
  void Clear() const;

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::backupkeeper::plans
