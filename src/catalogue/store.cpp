/*
 * Loads set meals from the set header and set content files and updates the menu along the way.
 * ParseSetFiles drives a SetLoader in a fixed order. ReadHeaders indexes headers by set
 * identifier, and PrepareLookups builds one lookup over the menu. ReadContents turns content lines
 * into choice-group records and may create set dishes, and ApplyHeaders marks and flags set dishes
 * and adds markers. The loader keeps views into the file bytes and references to the menu and the
 * list, so all of them must outlive it.
 */
#include "catalogue/store.h"

#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "catalogue/gbk_literals.h"
#include "catalogue/product_lookup.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::catalogue {
namespace {

namespace head = layout::set_header;
namespace content = layout::set_content;

// Views into the header file's bytes. Account and id come from the same column; the raw account is
// what the raw set column of content lines is compared against.
struct SetHeader {
  std::string_view account;  // 2 bytes as they stand
  std::string_view id;       // trimmed
  std::string_view name;
  std::string_view flag;
};

// Finds and creates set dishes in the menu and remembers which dishes have set records.
class SetLoader {
 public:
  SetLoader(Variant variant, TMenuList& menu, const TCategoryList* categories, TStoreList& sets)
      : variant_(variant), menu_(menu), categories_(categories), sets_(sets) {}

  void ReadHeaders(std::string_view bytes) {
    for (std::string_view line : RecordLines(bytes)) {
      SetHeader header{layout::CutRaw(line, head::kId), layout::Cut(line, head::kId),
                       layout::Cut(line, head::kName), layout::Cut(line, head::kFlag)};
      // A header without an identifier cannot name a set dish.
      if (header.id.empty()) continue;
      // Headers that share one account keep their file order here, and SetDishOfAccount walks them
      // first to last.
      byAccount_[header.account].push_back(headers_.size());
      headers_.push_back(header);
    }
    // Each header may add one set dish; growing the menu once keeps its slack small.
    menu_.Reserve(menu_.Count() + static_cast<int>(headers_.size()));
  }

  // Finds every dish the headers and the content lines may name in one pass over the menu.
  void PrepareLookups(std::span<const std::string_view> contentLines) {
    std::vector<std::string_view> ids, names;
    for (const SetHeader& header : headers_) {
      ids.push_back(header.id);
      names.push_back(header.name);
    }
    // UnitOf asks the lookup for a line's dish only when the line's unit is blank, so only the
    // codes of those lines are added.
    for (std::string_view line : contentLines) {
      if (!layout::Cut(line, content::kUnit).empty()) continue;  // no need for the dish's unit
      const std::string_view code = layout::Cut(line, content::kDishCode);
      if (!code.empty()) ids.push_back(code);
    }
    // Built once, before ReadContents or ApplyHeaders may add set dishes; both of them dereference
    // it.
    lookup_.emplace(menu_, ids, names);
  }

  void ReadContents(std::span<const std::string_view> lines) {
    std::string lastSet, lastGroup;
    bool lastKept = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (text::Trim(line).empty()) continue;
      const std::string_view account = layout::CutRaw(line, content::kSetId);
      const std::string_view groupCode = layout::Cut(line, content::kGroup);
      // With no group code, the line's position is its group, so such lines never merge: blank
      // group codes at positions 3 and 4 give "3" and "4", which makes two groups. The positions
      // count blank lines too.
      const std::string memo = groupCode.empty() ? std::to_string(i) : std::string(groupCode);
      const std::string_view code = layout::Cut(line, content::kDishCode);
      const std::string_view qty = layout::Cut(line, content::kQty);
      const std::string unit = UnitOf(line, code);

      // Lines of one set and group after the first are alternatives of that group. The lines of
      // a dropped group are dropped with it.
      if (lastKept && account == lastSet && memo == lastGroup) {
        TStore& group = sets_.Last();
        if (group.MailBox.empty()) {
          // The first line's alternative is added when a second line arrives, while Qty still
          // holds the first line's quantity. Example: A with qty 1 and choose 1, then B with qty
          // 2, gives "A,1,u;B,2,u;" and Qty "1".
          AppendAlternative(group.MailBox, group.Code, group.Qty, group.Telephone);
        }
        AppendAlternative(group.MailBox, code, qty, unit);
        // From here Qty is the count to choose; a blank choose column leaves the first dish's
        // quantity.
        if (!group.SQty.empty()) group.Qty = group.SQty;
        continue;
      }
      lastSet = account;
      lastGroup = memo;
      // When no set dish is found below, lastKept stays false, so each later line of this group
      // comes back here and is dropped the same way.
      lastKept = false;

      const int dish = SetDishOfAccount(account);
      if (dish < 0) continue;
      auto group = std::make_unique<TStore>();
      group->Account = account;
      group->Code = code;
      group->Qty = qty;
      group->Fax = layout::Cut(line, content::kPrice);
      group->Telephone = unit;
      group->SQty = layout::Cut(line, content::kChoose);
      group->Memo = memo;
      group->Address = menu_.Items(dish).PID();
      AddRecord(std::move(group));
      lastKept = true;
    }
  }

  // Marks every header's set dish, applies its flag, and gives dishes without contents a marker.
  void ApplyHeaders() {
    for (const SetHeader& header : headers_) {
      int dish = FindSetDish(header);
      const bool found = dish >= 0;
      if (!found) {
        if (!MayCreate(header)) continue;
        dish = CreateSetDish(header);
      }
      TProduct& product = menu_.Items(dish);
      // The flag and category are applied only to a dish the lookup found; a dish created just now
      // keeps what CreateSetDish gave it.
      if (found) {
        product.IsSet = true;
        product.SetCategory4(header.flag);
        ApplyFlag(header.flag, product);
      }
      // addresses_ holds every record's PID, so a dish that has content groups, or that an earlier
      // header already gave a marker, gets no further marker.
      if (!addresses_.count(std::string(product.PID()))) {
        auto marker = std::make_unique<TStore>();
        marker->Account = header.account;
        marker->Address = product.PID();
        marker->Qty = "-1";
        AddRecord(std::move(marker));
      }
    }
  }

 private:
  static void AppendAlternative(std::string& mailBox, std::string_view code, std::string_view qty,
                                std::string_view unit) {
    mailBox.append(code).append(",").append(qty).append(",").append(unit).append(";");
  }

  // The content line's unit, else the dish's own, else a portion.
  std::string UnitOf(std::string_view line, std::string_view code) const {
    std::string unit(layout::Cut(line, content::kUnit));
    if (unit.empty()) {
      // Reached only for a blank unit, which is the case whose codes PrepareLookups put in the
      // lookup.
      const int dish = lookup_->IndexOfMenuId(code);
      if (dish >= 0) unit = menu_.Items(dish).Units();
    }
    if (unit.empty()) unit = gbk::kPortion;
    return unit;
  }

  int FindSetDish(const SetHeader& header) const {
    const int byId = lookup_->IndexOfMenuId(header.id);
    return byId >= 0 ? byId : lookup_->IndexofName(header.name);
  }

  bool MayCreate(const SetHeader& header) const {
    return variant_ == Variant::Waiterhub || !header.name.empty();
  }

  // The set dish of the first header of that set that has one or may create one; -1 if none.
  int SetDishOfAccount(std::string_view account) {
    auto positions = byAccount_.find(account);
    if (positions == byAccount_.end()) return -1;
    // The first header in file order that finds or may create a dish decides; later headers of
    // that set are not tried.
    for (std::size_t at : positions->second) {
      const SetHeader& header = headers_[at];
      const int dish = FindSetDish(header);
      if (dish >= 0) return dish;
      if (MayCreate(header)) return CreateSetDish(header);
    }
    return -1;
  }

  int CreateSetDish(const SetHeader& header) {
    DishTexts texts;
    texts[DishText::PID] = texts[DishText::GdsCode] = header.id;
    texts[DishText::Name1] = header.name;
    texts[DishText::PriceFlag] = "G";
    if (variant_ == Variant::Waiterhub && categories_ && !categories_->Empty()) {
      texts[DishText::Category] = categories_->Last().ID;
    }
    TProduct& dish = menu_.Add(texts);
    dish.VariantPrice = true;
    dish.IsSet = true;
    // Returns the menu's last index, taken as the position of the dish just added.
    return menu_.Count() - 1;
  }

  void ApplyFlag(std::string_view flag, TProduct& dish) const {
    const bool shoplink = variant_ == Variant::Shoplink;
    // Other flags change nothing. X resets the price to a default Currency in every variant, while
    // Custom is set only in shoplink.
    if (flag == "S") {
      dish.InStock = true;
    } else if (flag == "X") {
      dish.SetPrice(text::Currency());
      if (shoplink) dish.Custom = true;
    } else if (flag == "M" && shoplink) {
      dish.Custom = true;
    }
  }

  void AddRecord(std::unique_ptr<TStore> record) {
    addresses_.insert(record->Address);
    sets_.Add(std::move(record));
  }

  Variant variant_;
  TMenuList& menu_;
  const TCategoryList* categories_;
  TStoreList& sets_;
  std::optional<ProductLookup> lookup_;
  std::vector<SetHeader> headers_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> byAccount_;
  std::unordered_set<std::string> addresses_;
};

}  // namespace

void ParseSetFiles(std::optional<std::string_view> headerBytes,
                   std::optional<std::string_view> contentBytes, Variant variant, TMenuList& menu,
                   const TCategoryList* categories, TStoreList& sets) {
  sets.Clear();
  SetLoader loader(variant, menu, categories, sets);
  std::vector<std::string_view> contentLines;
  if (headerBytes) {
    loader.ReadHeaders(*headerBytes);
    // Content lines are split only when headers exist, so contents alone add nothing; the lines
    // view contentBytes, which must outlive the loader.
    if (contentBytes) contentLines = text::SplitLines(*contentBytes);
  }
  // Called even when there are no lines, so the lookup exists before ApplyHeaders runs.
  loader.PrepareLookups(contentLines);
  loader.ReadContents(contentLines);
  loader.ApplyHeaders();
}

TStoreList::TStoreList(CatalogueSource source, SetMealTargets targets)
    : source_(std::move(source)), targets_(std::move(targets)) {
  refresh();
}

void TStoreList::refresh() {
  // Both strings stay alive until ParseSetFiles returns, since the loader keeps views into them.
  const std::optional<std::string> headers = source_.Read(files::kSetHeaders);
  const std::optional<std::string> contents =
      headers ? source_.Read(files::kSetContents) : std::nullopt;
  const TCategoryList* categories = nullptr;
  if (source_.variant == Variant::Waiterhub && targets_.categories) {
    categories = &targets_.categories();
  }
  ParseSetFiles(View(headers), View(contents), source_.variant, targets_.menu(), categories, *this);
}

int TStoreList::IndexOfAddress(std::string_view address) const {
  return FirstWith(&TStore::Address, address);
}

std::string TStoreList::findAccountByPid(std::string_view pid) const {
  // Every set dish gets a group or marker record with its PID as Address, so a dish without one
  // yields an empty account.
  const int at = IndexOfAddress(pid);
  return at >= 0 ? Items(at).Account : std::string();
}

}  // namespace orvanta::catalogue
