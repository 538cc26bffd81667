/*
 * Keeps the device list in memory and mirrors it in a pugixml document that is written out as the
 * registry file. Load fills the list from the document, dropping rows without a name or with a
 * repeated name and restarting the counters of another day. SaveLocked rebuilds every row from the
 * list, while PostValid rewrites only the selected device's counters in its existing row. Every
 * public method that touches the list or the document takes mutex_, and the private Find, Select
 * and Locked helpers expect it held. The document stays in memory between calls, so nodes other
 * than rows survive a save.
 */
#include "waiterhub/registry/mobile_mgr.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/file_names.h"
#include "platform/local_time.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/registry/order_numbers.h"
#include "waiterhub/registry/registry_file.h"

namespace orvanta::waiterhub::registry {
namespace {

// Fields in memory are GBK and the XML library holds UTF-8; these two convert at every crossing
// between the list and the document.
std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }
std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(gbk); }

// Replaces all children of the row with one text node holding the lost-number list; an empty list
// leaves the row with no children.
void SetRowText(pugi::xml_node row, std::string_view gbk) {
  while (pugi::xml_node child = row.first_child()) row.remove_child(child);
  if (!gbk.empty()) row.text().set(Utf8(gbk).c_str());
}

// Updates existing attributes or appends missing ones, so it serves a freshly appended row as well
// as a row read from the file whose other attributes must stay.
void WriteCounters(pugi::xml_node row, const Mobile& m) {
  auto attr = [&row](const char* name) {
    pugi::xml_attribute a = row.attribute(name);
    return a ? a : row.append_attribute(name);
  };
  attr("DishCount").set_value(std::to_string(m.DishCount).c_str());
  attr("Date").set_value(Utf8(m.DishDate).c_str());
  SetRowText(row, m.LostDishID);
}

}  // namespace

TMobileMgr::TMobileMgr(std::filesystem::path programFolder, std::int64_t account,
                       platform::Clock clock)
    : programFolder_(std::move(programFolder)), account_(account), clock_(std::move(clock)) {
  // An empty clock falls back to local time, so clock_() can always be called.
  if (!clock_) clock_ = platform::LocalNow;
  // Starts from an empty document with the GBK declaration, so a save before any Load still writes
  // a complete file.
  ResetDocument();
}

std::filesystem::path TMobileMgr::GetdatFileName() const {
  // For account 12 the name is "wxlist12.dat", resolved against the program folder.
  return platform::ResolveName(programFolder_, "wxlist" + std::to_string(account_) + ".dat");
}

void TMobileMgr::ResetDocument() {
  doc_.reset();
  pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "GBK";
  doc_.append_child("orvanta").append_child("data");
}

// Creates orvanta and data when they are missing, so callers always get a node to read from or
// append to.
pugi::xml_node TMobileMgr::DataNode() {
  pugi::xml_node root = doc_.child("orvanta");
  if (!root) root = doc_.append_child("orvanta");
  pugi::xml_node data = root.child("data");
  if (!data) data = root.append_child("data");
  return data;
}

platform::Loaded<> TMobileMgr::Load() {
  std::lock_guard lock(mutex_);
  // Cleared before reading, so every failure path below leaves an empty registry with no stale
  // selection.
  devices_.clear();
  selected_ = -1;
  keepCorruptCopy_ = false;
  try {
    // False only when the file does not exist, which is a normal first start rather than an error.
    if (!ReadRegistryFile(GetdatFileName(), doc_)) {
      ResetDocument();
      return platform::Loaded<>::Ok();
    }
    // A well-formed document under another root is treated like a corrupt file.
    if (std::string_view(doc_.document_element().name()) != "orvanta") {
      throw ERegistryFile(GetdatFileName().string() + ": the root element is not orvanta");
    }
  } catch (const ERegistryFile& e) {
    // The flag makes the next write keep the unreadable file as .bad; resetting the document means
    // that write cannot reproduce its contents.
    keepCorruptCopy_ = true;
    ResetDocument();
    return platform::Loaded<>::Failed(e.what());
  }
  // Taken once, so every row is compared with the same day even if the clock passes midnight
  // during the loop.
  const std::string today = platform::CompactDate(clock_());  // the counters' day
  for (pugi::xml_node row : DataNode().children("row")) {
    Mobile m;
    m.ID = text::IntDef(row.attribute("id").value(), 0);
    m.UID = Gbk(row.attribute("uid").value());
    m.ProUID = Gbk(row.attribute("prouid").value());
    m.Name = Gbk(row.attribute("name").value());
    // A missing or non-numeric count reads as 1, the first order number.
    m.DishCount = text::IntDef(row.attribute("DishCount").value(), 1);
    m.DishDate = Gbk(row.attribute("Date").value());
    m.LostDishID = Gbk(row.text().get());
    // A row whose Date is any other day than today gets DishCount 1, an empty lost list and
    // today's date.
    if (m.DishDate != today) {
      m.DishCount = 1;
      m.LostDishID.clear();
      m.DishDate = today;
    }
    // FindName searches only the rows accepted so far, so the first of several rows with one name
    // wins and the rest disappear from the file at the next save.
    if (m.Name.empty() || FindName(m.Name) >= 0) continue;
    devices_.push_back(std::move(m));
  }
  return platform::Loaded<>::Ok();
}

void TMobileMgr::WriteDocument() {
  const std::filesystem::path path = GetdatFileName();
  // The flag is cleared only after the rename succeeds; a failed rename throws before the file is
  // overwritten, and the next write tries again.
  if (keepCorruptCopy_) {
    // The unreadable file may still hold a device list someone can recover by hand.
    std::filesystem::path bad = path;
    bad += ".bad";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, bad, ec);
    if (ec)
      throw std::runtime_error("cannot keep " + path.string() + " as " + bad.string() + ": " +
                               ec.message());
    keepCorruptCopy_ = false;
  }
  WriteRegistryFile(path, doc_);
}

void TMobileMgr::SaveLocked() {
  // A file read without a declaration, or with another encoding, is written back declaring GBK.
  pugi::xml_node decl = doc_.first_child();
  if (decl.type() != pugi::node_declaration) {
    decl = doc_.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
  }
  pugi::xml_attribute encoding = decl.attribute("encoding");
  (encoding ? encoding : decl.append_attribute("encoding")) = "GBK";

  pugi::xml_node data = DataNode();
  // The next row is taken before the current one is removed, because the removed node's handle can
  // no longer walk to its sibling; nodes that are not rows stay.
  for (pugi::xml_node row = data.child("row"); row;) {
    pugi::xml_node next = row.next_sibling("row");
    data.remove_child(row);
    row = next;
  }
  // Only ID, UIDs, Name and the counters are written, in the list's order.
  for (const Mobile& m : devices_) {
    pugi::xml_node row = data.append_child("row");
    row.append_attribute("id") = m.ID;
    row.append_attribute("uid") = Utf8(m.UID).c_str();
    row.append_attribute("prouid") = Utf8(m.ProUID).c_str();
    row.append_attribute("name") = Utf8(m.Name).c_str();
    WriteCounters(row, m);
  }
  WriteDocument();
}

void TMobileMgr::Save() {
  std::lock_guard lock(mutex_);
  SaveLocked();
}

void TMobileMgr::PostValid() {
  std::lock_guard lock(mutex_);
  const Mobile* m = SelectedDevice();
  if (!m) return;
  // The row is found by the UID as it stands in the document, and only the first matching row is
  // updated.
  const std::string uid = Utf8(m->UID);
  for (pugi::xml_node row : DataNode().children("row")) {
    if (uid == row.attribute("uid").value()) {
      WriteCounters(row, *m);
      WriteDocument();
      return;
    }
  }
  SaveLocked();  // a device added since the last write: write the whole list
}

int TMobileMgr::AddMobile(std::string_view uid, std::string_view proUid, int id) {
  std::lock_guard lock(mutex_);
  if (uid.empty()) return -1;
  // For example, id 7 gives the name "0007".
  const std::string name = text::PadLeft(std::to_string(id), '0', 4);
  // This lookup also moves the selection: to the device with this UID, or to none when the UID is
  // new.
  int index = SelectUid(uid);
  int named = FindName(name);
  // The device that already owns the name is itself allowed, so adding a device again under its
  // own number works.
  if (named >= 0 && named != index) return -1;
  if (index < 0) {
    devices_.emplace_back();
    devices_.back().UID = uid;
    index = selected_ = static_cast<int>(devices_.size()) - 1;
  }
  Mobile& m = devices_[index];
  m.ID = id;
  m.ProUID = proUid;
  // The whole Name is replaced, so any bound table, user and password are gone.
  m.Name = name;
  m.DishCount = 1;
  m.DishDate = platform::CompactDate(clock_());
  m.LostDishID.clear();
  SaveLocked();
  return index;
}

int TMobileMgr::FindUid(std::string_view uid) const {
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    // HasUid matches the UID or the second UID, and an empty uid matches neither.
    if (devices_[i].HasUid(uid)) return static_cast<int>(i);
  }
  return -1;
}

int TMobileMgr::SelectUid(std::string_view uid) { return selected_ = FindUid(uid); }

const Mobile* TMobileMgr::SelectedDevice() const {
  return selected_ >= 0 && selected_ < static_cast<int>(devices_.size()) ? &devices_[selected_]
                                                                         : nullptr;
}

Mobile* TMobileMgr::SelectedDevice() {
  // Reuses the const lookup; the cast only takes away a const that this overload added to a
  // non-const manager.
  return const_cast<Mobile*>(std::as_const(*this).SelectedDevice());
}

int TMobileMgr::IndexOfUID(std::string_view uid) const {
  std::lock_guard lock(mutex_);
  return FindUid(uid);
}

int TMobileMgr::SetIndexOfID(std::string_view uid) {
  std::lock_guard lock(mutex_);
  return SelectUid(uid);
}

int TMobileMgr::IndexOfID(int id) const {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i].ID == id) return static_cast<int>(i);
  }
  return -1;
}

int TMobileMgr::IndexOfName(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return FindName(name);
}

int TMobileMgr::FindName(std::string_view name) const {
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string TMobileMgr::NamePartOf(std::string_view uid, int part) {
  std::lock_guard lock(mutex_);
  // An empty uid keeps the current selection; an unknown uid clears it, and the result is then
  // empty.
  if (!uid.empty()) SelectUid(uid);
  const Mobile* m = SelectedDevice();
  if (!m) return {};
  // Any part of 3 or more gives the password.
  return std::string(part < 3 ? NamePart(m->Name, part) : NamePassword(m->Name));
}

std::string TMobileMgr::GetName(std::string_view uid) { return NamePartOf(uid, 0); }
std::string TMobileMgr::GetDeskID(std::string_view uid) { return NamePartOf(uid, 1); }
std::string TMobileMgr::GetUserID(std::string_view uid) { return NamePartOf(uid, 2); }
std::string TMobileMgr::GetPasswd(std::string_view uid) { return NamePartOf(uid, 3); }

std::string TMobileMgr::FindSrcidByDesk(std::string_view table) const {
  std::lock_guard lock(mutex_);
  for (const Mobile& m : devices_) {
    // The size test runs first, so front() never sees an empty Name and "#12,..." with a bound
    // table does not match table "12".
    if (m.Name.size() == table.size() + 1 && m.Name.front() == '#' &&
        std::string_view(m.Name).substr(1) == table) {
      return m.UID;
    }
  }
  return {};
}

std::string TMobileMgr::GetOpenUUID() const {
  std::lock_guard lock(mutex_);
  const Mobile* m = SelectedDevice();
  return m ? m->OpenUUID : std::string();
}

void TMobileMgr::SetOpenUUID(std::string_view openUuid) {
  std::lock_guard lock(mutex_);
  if (Mobile* m = SelectedDevice()) m->OpenUUID = openUuid;
}

std::int64_t TMobileMgr::GetFDishCount() const {
  std::lock_guard lock(mutex_);
  const Mobile* m = SelectedDevice();
  return m ? m->DishCount : 0;
}

bool TMobileMgr::bIfValid(std::string_view orderNumber) {
  // Text that is not numeric becomes 0 and is booked like any other number.
  return bIfValid(OrderNumberOf(orderNumber));
}

bool TMobileMgr::bIfValid(long long orderNumber) {
  std::lock_guard lock(mutex_);
  Mobile* m = SelectedDevice();
  // Booking changes only the in-memory counters; PostValid or Save writes them to the file.
  return m ? BookOrderNumber(*m, orderNumber) : true;
}

std::string TMobileMgr::GetSendXML(std::string_view uid) const {
  std::lock_guard lock(mutex_);
  int index = FindUid(uid);
  // Answers are kept only in memory, so every device starts without one after a restart.
  return index >= 0 ? devices_[index].SendXML : std::string();
}

void TMobileMgr::SetSendXML(std::string_view uid, std::string answer) {
  std::lock_guard lock(mutex_);
  int index = FindUid(uid);
  if (index >= 0) devices_[index].SendXML = std::move(answer);
}

int TMobileMgr::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(devices_.size());
}

int TMobileMgr::Selected() const {
  std::lock_guard lock(mutex_);
  return selected_;
}

Mobile TMobileMgr::At(int index) const {
  std::lock_guard lock(mutex_);
  return devices_.at(static_cast<std::size_t>(index));
}

std::vector<Mobile> TMobileMgr::Items() const {
  std::lock_guard lock(mutex_);
  return devices_;
}

void TMobileMgr::SetUidAndName(int index, std::string_view uid, std::string_view name) {
  std::lock_guard lock(mutex_);
  Mobile& m = devices_.at(static_cast<std::size_t>(index));
  m.UID = uid;
  // Changes memory only, with no name clash check and no change of selection; the file changes at
  // the next Save.
  m.Name = name;
}

}  // namespace orvanta::waiterhub::registry
