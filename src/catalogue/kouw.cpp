/*
 * Builds the taste list from the taste group file and the taste file, and looks tastes up by id or
 * by name. ParseTasteFiles clears the list and first tries a grouped load. In that load, each
 * group that has tastes adds a head record followed by its tastes, and every taste not yet listed
 * is then appended without a group. If this leaves the list empty, every taste line is read in
 * file order with no grouping. TKouwMgr keeps its source and reruns the parse on Refresh, and
 * GetKouwStr maps a comma list of ids to names.
 */
#include "catalogue/kouw.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "text/gbk_width.h"

namespace orvanta::catalogue {
namespace {

namespace col = layout::taste;

// The long name, or the short one when the long one is blank.
std::string_view NameOf(std::string_view line) {
  const std::string_view longName = layout::Cut(line, col::kLongName);
  return longName.empty() ? layout::Cut(line, col::kShortName) : longName;
}

std::unique_ptr<TKouw> TasteOf(std::string_view line, std::string_view id, int kind) {
  auto taste = std::make_unique<TKouw>();
  taste->iType = kind;
  taste->ID = id;
  taste->Name = NameOf(line);
  taste->Code = layout::Cut(line, col::kQuickCode);
  return taste;
}

int KindOf(std::string_view line, int fallback) {
  return text::IntDef(layout::Cut(line, col::kKind), fallback);
}

// Each group line heads the tastes whose group column names it; a group without tastes is left
// out. Then every taste not yet listed follows without a group.
void LoadGrouped(std::string_view groupBytes, std::string_view tasteBytes, Variant variant,
                 TKouwList& list) {
  const std::vector<std::string_view> tastes = RecordLines(tasteBytes);
  std::unordered_map<std::string_view, std::vector<std::string_view>> byGroup;
  // Tastes are bucketed by their trimmed group code, keeping file order within each bucket; the
  // keys are views into tasteBytes, which outlives the map.
  for (std::string_view line : tastes) byGroup[layout::Cut(line, col::kGroup)].push_back(line);

  for (std::string_view groupLine : RecordLines(groupBytes)) {
    const std::string_view group = layout::Cut(groupLine, layout::taste_group::kCode);
    // Skipping a blank code keeps tastes with a blank group column out of every group.
    if (group.empty()) continue;
    auto members = byGroup.find(group);
    if (members == byGroup.end()) continue;
    const TKouw* head = nullptr;
    for (std::string_view line : members->second) {
      const std::string_view id = layout::Cut(line, col::kId);
      if (id.empty()) continue;
      // The head record is made at the first member with a nonblank id: group "01" whose first
      // taste is "001" gets ID "01001", and each member's KouwLB points at it.
      if (!head) {
        auto record = std::make_unique<TKouw>();
        record->Name = layout::Cut(groupLine, layout::taste_group::kName);
        record->ID = std::string(group) + std::string(id);
        record->KouwLB = record->ID;
        head = record.get();
        list.Add(std::move(record));
      }
      // The Waiterhub variant ignores the kind column: grouped tastes get kind 0 and the ungrouped
      // ones below get kind 1.
      const int kind = variant == Variant::Waiterhub ? 0 : KindOf(line, 0);
      auto taste = TasteOf(line, id, kind);
      taste->KouwLB = head->ID;
      list.Add(std::move(taste));
    }
  }
  // When nothing was grouped, the list is left empty so that ParseTasteFiles falls back to the
  // ungrouped load.
  if (list.Empty()) return;

  std::unordered_set<std::string> listed;
  // Ids are compared in ASCII lower case, as Indexof does, and the set also drops a taste id that
  // appears again later in the file.
  for (const auto& record : list) listed.insert(text::ToLowerAscii(record->ID));
  for (std::string_view line : tastes) {
    const std::string_view id = layout::CutRaw(line, col::kId);
    if (!listed.insert(text::ToLowerAscii(id)).second) continue;
    const int kind = variant == Variant::Waiterhub ? 1 : KindOf(line, 1);
    list.Add(TasteOf(line, id, kind));
  }
}

void LoadUngrouped(std::string_view tasteBytes, TKouwList& list) {
  for (std::string_view line : RecordLines(tasteBytes)) {
    list.Add(TasteOf(line, layout::CutRaw(line, col::kId), KindOf(line, 0)));
  }
}

}  // namespace

void ParseTasteFiles(std::optional<std::string_view> groupFileBytes,
                     std::optional<std::string_view> tasteFileBytes, Variant variant,
                     TKouwList& tastes) {
  tastes.Clear();
  // Without the taste file the list stays empty, whatever the group file holds.
  if (!tasteFileBytes) return;  // both stages need the taste file
  if (groupFileBytes) LoadGrouped(*groupFileBytes, *tasteFileBytes, variant, tastes);
  if (tastes.Empty()) LoadUngrouped(*tasteFileBytes, tastes);
}

int TKouwList::Indexof(std::string_view id) const {
  for (int i = 0; i < Count(); ++i) {
    if (text::EqualsNoCase(Items(i).ID, id)) return i;
  }
  return -1;
}

std::string TKouwList::GetID(std::string_view name) const {
  for (const auto& record : *this) {
    if (text::EqualsNoCase(record->Name, name)) return record->ID;
  }
  return {};
}

TKouwMgr::TKouwMgr(CatalogueSource source) : source_(std::move(source)) { Refresh(); }

void TKouwMgr::Refresh() {
  // Both files are read before parsing and kept in locals for the whole call, since the parser
  // cuts views into these bytes.
  const std::optional<std::string> groups = source_.Read(files::kTasteGroups);
  const std::optional<std::string> tastes = source_.Read(files::kTastes);
  ParseTasteFiles(View(groups), View(tastes), source_.variant, *this);
}

std::string TKouwMgr::GetKouwStr(std::string_view kouwIds) const {
  std::string names;
  // For "001,,xyz" where 001 is named "less salt", the result is "less salt,xyz"; the trailing
  // comma is removed below.
  for (const std::string& id : text::SplitText(kouwIds, ",")) {
    const int at = Indexof(id);
    names += at >= 0 ? Items(at).Name : id;
    names += ',';
  }
  if (!names.empty()) names.pop_back();
  return names;
}

}  // namespace orvanta::catalogue
