/*
 * Builds the two-level category list from the big category and category files. CategoryAdder adds
 * TCategory entries and records their IDs in a multiset, so a later line can ask whether an ID
 * already exists. With groups, each group head is followed by its categories and the remaining
 * categories are appended last; without groups, a category's parent is accepted only when it was
 * added earlier.
 */
#include "catalogue/category.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"

namespace orvanta::catalogue {
namespace {

namespace col = layout::category;
constexpr int kLoadedType = 3;

// Adds a category and remembers its ID for the lookups that follow.
class CategoryAdder {
 public:
  explicit CategoryAdder(TCategoryList& list) : list_(list) {}

  TCategory& Add(std::string id, std::string_view name, std::string parentId) {
    auto category = std::make_unique<TCategory>();
    category->ID = std::move(id);
    category->Name = name;
    category->CateType = kLoadedType;
    category->ParentID = std::move(parentId);
    // A multiset is used so that duplicate IDs from the files are all recorded.
    ids_.insert(category->ID);
    TCategory& added = *category;
    list_.Add(std::move(category));
    return added;
  }
  // A group that turned out to have no categories becomes a plain category.
  void Rename(TCategory& category, std::string id) {
    // find cannot miss here because Add inserted the ID; erasing through the iterator removes one
    // occurrence only, so an identical ID added elsewhere stays recorded.
    ids_.erase(ids_.find(category.ID));
    category.ID = category.ParentID = std::move(id);
    ids_.insert(category.ID);
  }
  bool Has(const std::string& id) const { return ids_.count(id) != 0; }

 private:
  TCategoryList& list_;
  std::unordered_multiset<std::string> ids_;
};

std::string Key(std::string_view prefix, std::string_view code) {
  std::string key(prefix);
  key += code;
  return key;
}

void LoadWithGroups(std::string_view bigBytes, std::string_view categoryBytes,
                    TCategoryList& list) {
  CategoryAdder adder(list);
  const std::vector<std::string_view> categories = RecordLines(categoryBytes);
  // The group column is compared as it stands with the group's trimmed code.
  std::unordered_map<std::string_view, std::vector<std::string_view>> byGroup;
  for (std::string_view line : categories)
    byGroup[layout::CutRaw(line, col::kGroup)].push_back(line);

  for (std::string_view groupLine : RecordLines(bigBytes)) {
    const std::string_view group = layout::Cut(groupLine, layout::big_category::kCode);
    // For example, group code "01" gives the head ID "9901", which is also its own ParentID.
    const std::string groupId = Key("99", group);
    TCategory& head =
        adder.Add(groupId, layout::Cut(groupLine, layout::big_category::kName), groupId);
    auto members = byGroup.find(group);
    if (members == byGroup.end()) {
      // With no category naming group "01", the head becomes the plain category "0901", its own
      // parent.
      adder.Rename(head, Key("09", group));
      continue;
    }
    for (std::string_view line : members->second) {
      // A category with code "05" in group "01" gets the ID "0905" and the parent "9901".
      adder.Add(Key("09", layout::Cut(line, col::kCode)), layout::Cut(line, col::kName), groupId);
    }
  }
  // When the big category file yields no groups, the list stays empty and no category is added.
  if (list.Empty()) return;
  for (std::string_view line : categories) {
    // This skips categories already added under a group; the key here is built from the raw code
    // column.
    if (adder.Has(Key("09", layout::CutRaw(line, col::kCode)))) continue;
    const std::string id = Key("09", layout::Cut(line, col::kCode));
    adder.Add(id, layout::Cut(line, col::kName), id);
  }
}

void LoadWithoutGroups(std::string_view categoryBytes, TCategoryList& list) {
  CategoryAdder adder(list);
  for (std::string_view line : RecordLines(categoryBytes)) {
    std::string id = Key("09", layout::Cut(line, col::kCode));
    const std::string_view parent = layout::Cut(line, col::kGroup);
    // For example, code "03" in group "01" gets the parent "0901" if that category was added
    // earlier, and otherwise its own ID "0903".
    std::string parentId = parent.empty() ? id : Key("09", parent);
    if (!adder.Has(parentId)) parentId = id;  // only an earlier category can be a parent
    adder.Add(std::move(id), layout::Cut(line, col::kName), std::move(parentId));
  }
}

}  // namespace

bool TCategory::hasCaip(const TProductList& menu) const {
  // A linear scan over the whole menu, comparing each dish's Category() with this ID.
  for (const auto& dish : menu) {
    if (dish->Category() == ID) return true;
  }
  return false;
}

void ParseCategoryFiles(std::optional<std::string_view> bigCategoryBytes,
                        std::optional<std::string_view> categoryBytes, TCategoryList& categories) {
  categories.Clear();
  // A big category file alone yields an empty list.
  if (!categoryBytes) return;  // both ways need the category file
  if (bigCategoryBytes) {
    LoadWithGroups(*bigCategoryBytes, *categoryBytes, categories);
  } else {
    LoadWithoutGroups(*categoryBytes, categories);
  }
}

void ParsePadMenuCategories(std::string_view fileBytes, TCategoryList& categories) {
  categories.Clear();
  for (std::string_view line : RecordLines(fileBytes)) {
    auto category = std::make_unique<TCategory>();
    category->ID = layout::Cut(line, layout::pad_menu_category::kId);
    category->Name = layout::Cut(line, layout::pad_menu_category::kName);
    category->ParentID = layout::Cut(line, layout::pad_menu_category::kParent);
    category->CateType = kLoadedType;
    categories.Add(std::move(category));
  }
}

TCategoryList::TCategoryList(CatalogueSource source) : source_(std::move(source)) {}

void TCategoryList::refresh() {
  const std::optional<std::string> big = source_.Read(files::kBigCategories);
  const std::optional<std::string> categories = source_.Read(files::kCategories);
  ParseCategoryFiles(View(big), View(categories), *this);
}

void TCategoryList::LoadCaipuCate(std::string_view fileName) {
  const std::optional<std::string> bytes = source_.Read(fileName);
  if (bytes) ParsePadMenuCategories(*bytes, *this);
}

int TCategoryList::IndexOf(std::string_view categoryId) const {
  return FirstWith(&TCategory::ID, categoryId);
}

}  // namespace orvanta::catalogue
