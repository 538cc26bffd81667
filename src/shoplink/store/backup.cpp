/*
 * Copies the store's SQLite database with SQLite's online backup into a hidden temporary file
 * beside the target and flushes it, then gives it its final name. CopyDatabase renames it over the
 * target, while BackupDatabase links it to an hourly name that it never replaces. The folder is
 * flushed afterwards so the new name persists. Temporary copies of processes that no longer exist
 * are removed before each hourly backup.
 */
#include "shoplink/store/backup.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/file_names.h"

namespace orvanta::shoplink::store {

namespace {

constexpr std::string_view kPartialSuffix = ".partial";
// How long a copy waits for writers of other processes to let it read.
constexpr auto kBusyPatience = std::chrono::seconds(10);

[[noreturn]] void FailErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void SyncPath(const std::filesystem::path& path, bool folder) {
  // A folder can only be opened read-only, so folders and files take different flags.
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) FailErrno("cannot open", path);
  // The descriptor is closed before the result is checked, so a failed flush does not leave it
  // open.
  const int result = ::fsync(fd);
  ::close(fd);
  if (result != 0) FailErrno("cannot flush", path);
}

void RemoveCopy(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  // The journal beside the copy is removed too; failures to remove are ignored.
  std::filesystem::remove(file.string() + "-journal", ec);
}

// Writes every page of `source` into a new database file `temp` and flushes it.
void WriteCopy(Database& source, const std::filesystem::path& temp) {
  // A temp left by an earlier failed attempt of this process is cleared first.
  RemoveCopy(temp);
  sqlite3* dest = nullptr;
  int result =
      sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    // sqlite3_open_v2 can return a handle even when it fails; the catch closes it, and
    // sqlite3_close accepts null.
    CheckResult(dest, result);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source.Handle(), "main");
    if (!backup) CheckResult(dest, sqlite3_errcode(dest));
    // One step copies every page under one read lock: a consistent picture even while other
    // processes write. It is retried while they hold the lock.
    const auto giveUp = std::chrono::steady_clock::now() + kBusyPatience;
    do {
      result = sqlite3_backup_step(backup, -1);
      if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
      // Retried every 20 ms until kBusyPatience (10 s) has passed; any other result ends the loop
      // at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < giveUp);
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE) {
      throw DatabaseError(result, std::string("backup: ") + sqlite3_errstr(result));
    }
    CheckResult(dest, sqlite3_close(dest));
    // Cleared so that the catch does not close the handle a second time.
    dest = nullptr;
    SyncPath(temp, false);
  } catch (...) {
    sqlite3_close(dest);
    RemoveCopy(temp);
    throw;
  }
}

// Temporary copies of processes that died mid-copy: ".<name>.<pid>.partial".
void RemoveAbandonedCopies(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    // ".name.4711.partial-journal" reduces to ".name.4711.partial", then to ".name.4711", giving
    // pid 4711.
    if (name.ends_with("-journal")) name.resize(name.size() - 8);
    if (!name.starts_with('.') || !name.ends_with(kPartialSuffix)) continue;
    name.resize(name.size() - kPartialSuffix.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const long pid = std::strtol(name.c_str() + dot + 1, nullptr, 10);
    // Only copies of a process that kill reports as gone (ESRCH) are removed. A live process's
    // copies, this one's included, stay, and so do names without a positive pid.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
}

std::filesystem::path TempFor(const std::filesystem::path& target) {
  // The temp sits in the target's folder and so on its filesystem, which both rename and link
  // require.
  return target.parent_path() / ("." + target.filename().string() + "." +
                                 std::to_string(::getpid()) + std::string(kPartialSuffix));
}

}  // namespace

std::filesystem::path BackupFileFor(const std::filesystem::path& programFolder,
                                    const platform::LocalTime& t) {
  char name[48];
  // The name holds only the date and hour, so every backup in one clock hour maps to the same
  // file.
  std::snprintf(name, sizeof name, "dbbackup\\vuveri_%04d%02d%02d_%02d", t.year, t.month, t.day,
                t.hour);
  return platform::ResolveName(programFolder, name);
}

void CopyDatabase(Database& source, const std::filesystem::path& target) {
  const std::filesystem::path temp = TempFor(target);
  WriteCopy(source, temp);
  std::error_code ec;
  // rename replaces an existing target.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    RemoveCopy(temp);
    throw std::runtime_error("cannot rename " + temp.string() + ": " + ec.message());
  }
  // An empty parent stands for the current folder.
  SyncPath(target.parent_path().empty() ? "." : target.parent_path(), true);
}

BackupOutcome BackupDatabase(LocalStore& store, bool recreate) {
  BackupOutcome outcome;
  outcome.file = BackupFileFor(store.Folder(), store.Log().Now());
  try {
    const std::filesystem::path folder = outcome.file.parent_path();
    std::filesystem::create_directories(folder);
    RemoveAbandonedCopies(folder);
    if (std::filesystem::exists(outcome.file)) {
      // An existing file means this hour is already backed up, so nothing is copied.
      outcome.kind = BackupOutcome::kAlreadyThere;
    } else {
      const std::filesystem::path temp = TempFor(outcome.file);
      WriteCopy(store.Db(), temp);
      // link() never replaces: a copy that another process made meanwhile stays as it is.
      const int linked = ::link(temp.c_str(), outcome.file.c_str());
      // errno is saved before RemoveCopy, whose filesystem calls may change it.
      const int error = linked == 0 ? 0 : errno;
      // The temp name goes in every case; after a link, the backup name keeps the data.
      RemoveCopy(temp);
      // EEXIST means another process named this hour's backup between the check and the link,
      // which counts as already there.
      if (error != 0 && error != EEXIST) {
        errno = error;
        FailErrno("cannot name the backup", outcome.file);
      }
      const bool made = error == 0;
      SyncPath(folder, true);
      outcome.kind = made ? BackupOutcome::kMade : BackupOutcome::kAlreadyThere;
    }
  } catch (const std::exception& e) {
    outcome.kind = BackupOutcome::kFailed;
    outcome.error = e.what();
    store.Log().Event("database backup failed: " + outcome.error);
  }
  // recreate runs even after a failed backup.
  if (recreate) store.Recreate();
  return outcome;
}

}  // namespace orvanta::shoplink::store
