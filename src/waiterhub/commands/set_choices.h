#pragma once
// The member lines of a set meal checked against its contents. A set's contents come in choice
// groups (one record per group in the set list): a member must be a dish of one of the groups,
// and a group with alternatives takes at most its count to choose for each set ordered.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::catalogue {
class TStoreList;
}

namespace orvanta::waiterhub::commands {

class SetChoices {
 public:
  // The set dish `setPid` ordered `setCount` times (a whole number of sets, at least 1). A set
  // without content records (only a marker) takes any member.
  SetChoices(const catalogue::TStoreList& sets, std::string_view setPid, int setCount);

  // Takes the member dish `code` (its front-desk code). nullopt when it is a choice the set
  // offers; otherwise the group code that refused it: "" when no group holds the dish.
  std::optional<std::string> Take(std::string_view code);

  // The most members the group of `groupCode` takes.
  int LimitOf(std::string_view groupCode) const;

 private:
  struct Group {
    std::string code;
    std::vector<std::string> dishes;
    int limit = 0;  // 0: no limit (a group without alternatives)
    int taken = 0;
  };
  std::vector<Group> groups_;
};

}  // namespace orvanta::waiterhub::commands
