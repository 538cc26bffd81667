/*
 * Turns the set list records of one ordered set into choice groups, then checks member dishes
 * against them one call at a time. Each record of the set except the "-1" marker becomes a group:
 * without MailBox it is a single fixed dish with no limit, and with MailBox it lists alternatives.
 * Take counts a member into the first group that holds it and still has room, so the counts build
 * up over the member lines of one set.
 */
#include "waiterhub/commands/set_choices.h"

#include <algorithm>

#include "catalogue/store.h"
#include "text/gbk_width.h"

namespace orvanta::waiterhub::commands {
namespace {

// "code,qty,unit;" for every alternative; the code is the part before the first comma.
std::vector<std::string> AlternativeCodes(std::string_view mailBox) {
  std::vector<std::string> codes;
  for (const std::string& entry : text::SplitText(mailBox, ";")) {
    const std::string_view code = text::Trim(std::string_view(entry).substr(0, entry.find(',')));
    if (!code.empty()) codes.emplace_back(code);
  }
  return codes;
}

}  // namespace

SetChoices::SetChoices(const catalogue::TStoreList& sets, std::string_view setPid, int setCount) {
  for (const auto& record : sets) {
    // A marker record (quantity "-1") stands for a set without contents.
    if (record->Address != setPid || record->Qty == "-1") continue;
    Group group;
    group.code = record->Memo;
    if (record->MailBox.empty()) {
      group.dishes.push_back(record->Code);
    } else {
      group.dishes = AlternativeCodes(record->MailBox);
      const int choose = text::IntDef(record->SQty, 0);
      // Example: SQty "2" with setCount 3 gives a limit of 6. A setCount of 0 or below counts as
      // 1, and an SQty that is not a positive number leaves the group without a limit.
      if (choose > 0) group.limit = choose * std::max(setCount, 1);
    }
    groups_.push_back(std::move(group));
  }
}

std::optional<std::string> SetChoices::Take(std::string_view code) {
  if (groups_.empty()) return std::nullopt;
  const Group* full = nullptr;
  for (Group& group : groups_) {
    if (std::find(group.dishes.begin(), group.dishes.end(), code) == group.dishes.end()) continue;
    if (group.limit > 0 && group.taken >= group.limit) {
      full = &group;
      continue;
    }
    ++group.taken;
    return std::nullopt;
  }
  // A full group is named only when no group holding the dish had room; with several full groups,
  // the last one seen is named.
  return full ? full->code : std::string();
}

int SetChoices::LimitOf(std::string_view groupCode) const {
  for (const Group& group : groups_) {
    if (group.code == groupCode) return group.limit;
  }
  return 0;
}

}  // namespace orvanta::waiterhub::commands
