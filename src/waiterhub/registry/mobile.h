#pragma once
// One known device of the registry. Text fields are GBK.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::registry {

struct Mobile {
  int ID = 0;            // the device's number
  std::string UID;       // the device's UID
  std::string OpenUUID;  // session id of the first login since start-up (not saved)
  std::string ProUID;    // a second UID under which the device is also found
  // "device name,bound table,bound user id,password": the device name is the padid of every
  // front-desk command; a table tablet is named "#" + table number.
  std::string Name;
  std::int64_t DishCount = 1;  // next expected order number of the day
  std::string LostDishID;      // skipped order numbers, each followed by ","
  std::string DishDate;        // "yyyymmdd", the day the counters belong to
  std::string UserID;          // user signed in on this device (shoplink; not saved)
  std::string SendXML;         // last answer sent to this device (not saved)

  bool HasUid(std::string_view uid) const { return !uid.empty() && (UID == uid || ProUID == uid); }
};

// The parts of a device's Name: 0 device name, 1 table, 2 user id; empty when missing. Part 0 of a
// name without a comma is the whole name.
std::string_view NamePart(std::string_view name, int part);
// Everything after the third comma: the password, which may itself hold commas.
std::string_view NamePassword(std::string_view name);

}  // namespace orvanta::waiterhub::registry
