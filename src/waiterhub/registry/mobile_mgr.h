#pragma once
// The device registry: every known device, its number and name, the table and user it is bound
// to and its order numbering of the day, kept in "wxlist<account>.dat" in the program folder.
//
// Many operations work on the selected device; callers select it by UID first (SetIndexOfID or
// one of the Get... functions with a UID). Every public operation locks the registry, so the UDP
// discovery and the settings window may call it beside the request worker; a sequence "select,
// then act on the selection" is only meaningful from the one request worker.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/clock.h"
#include "platform/loaded.h"
#include "waiterhub/registry/mobile.h"

namespace orvanta::waiterhub::registry {

class TMobileMgr {
 public:
  // `clock` gives today's date; the counters of another day start again at 1.
  TMobileMgr(std::filesystem::path programFolder, std::int64_t account,
             platform::Clock clock = platform::LocalNow);
  TMobileMgr(const TMobileMgr&) = delete;
  TMobileMgr& operator=(const TMobileMgr&) = delete;

  // Clears the list and the selection and reads the file. A missing file is an empty registry.
  // A file that cannot be read or parsed also leaves the registry empty and gives the reason;
  // the file is left as it is, and the next write first keeps a copy of it as "<file>.bad" so
  // that no device list is lost without a trace.
  platform::Loaded<> Load();

  // Rebuilds every row from the list and writes the file. Throws std::runtime_error when the file
  // cannot be written.
  void Save();
  // Writes the selected device's counters into its row and writes the file.
  void PostValid();

  // Selects the device with `uid` and gives it number `id`, the name of the number padded to four
  // digits and fresh counters; a new device is appended. Then saves. Returns the device's index,
  // or -1 (nothing changed) when `uid` is empty or another device already has that name: a
  // second device with the same name would be dropped on the next load.
  int AddMobile(std::string_view uid, std::string_view proUid, int id);

  int IndexOfUID(std::string_view uid) const;  // by UID or second UID; -1 when none or empty
  int SetIndexOfID(std::string_view uid);      // selects by UID; the index or -1
  int IndexOfID(int id) const;
  int IndexOfName(std::string_view name) const;  // whole Name

  // With a non-empty `uid` these select that device first; with an empty one they read the
  // selected device. Empty when there is no such device or part.
  std::string GetName(std::string_view uid = {});    // device name (padid)
  std::string GetDeskID(std::string_view uid = {});  // bound table
  std::string GetUserID(std::string_view uid = {});  // bound user id
  std::string GetPasswd(std::string_view uid = {});  // everything after the third comma

  // UID of the table tablet named "#" + table; empty when none.
  std::string FindSrcidByDesk(std::string_view table) const;

  std::string GetOpenUUID() const;
  void SetOpenUUID(std::string_view openUuid);
  std::int64_t GetFDishCount() const;  // 0 without a selection

  // Order-number bookkeeping of the selected device; false for a repeated number. Without a
  // selection nothing is booked and the number is accepted.
  bool bIfValid(std::string_view orderNumber);
  bool bIfValid(long long orderNumber);

  std::string GetSendXML(std::string_view uid) const;
  void SetSendXML(std::string_view uid, std::string answer);  // ignored for an unknown UID

  std::filesystem::path GetdatFileName() const;

  // The list as it is now (copies), for lists and windows.
  int Count() const;
  int Selected() const;
  Mobile At(int index) const;  // throws std::out_of_range
  std::vector<Mobile> Items() const;
  // The settings window's edit of a device row.
  void SetUidAndName(int index, std::string_view uid, std::string_view name);

 private:
  int FindUid(std::string_view uid) const;
  int FindName(std::string_view name) const;
  int SelectUid(std::string_view uid);
  const Mobile* SelectedDevice() const;
  Mobile* SelectedDevice();
  std::string NamePartOf(std::string_view uid, int part);
  pugi::xml_node DataNode();
  void ResetDocument();
  void WriteDocument();
  void SaveLocked();

  mutable std::mutex mutex_;
  std::filesystem::path programFolder_;
  std::int64_t account_;
  platform::Clock clock_;
  std::vector<Mobile> devices_;
  int selected_ = -1;
  pugi::xml_document doc_;
  bool keepCorruptCopy_ = false;
};

}  // namespace orvanta::waiterhub::registry
