#pragma once
// The front desk's tables as the stand-in keeps them in memory: which are free, in use or
// reserved, with their guests and waiter. Table ids are the 4-character ids of the table file.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::frontdesk {

enum class TableState { Free, InUse, Reserved };

struct Table {
  std::string id;    // GBK, as in the table file
  std::string name;  // GBK
  TableState state = TableState::Free;
  int guests = 0;
  std::string waiter{};
  std::string mergedInto{};  // id of the table this one was merged into, empty otherwise
};

struct User {
  std::string id;
  std::string name;
  std::string password;
};

class TableBook {
 public:
  TableBook() = default;
  TableBook(std::vector<Table> tables, std::vector<User> users);

  // The table a device names: its id, its id padded with "0" to 4 characters, or its name.
  Table* Find(const std::string& text);
  const User* FindUser(const std::string& id) const;
  const std::vector<Table>& Tables() const { return tables_; }

 private:
  std::vector<Table> tables_;
  std::vector<User> users_;
};

}  // namespace orvanta::frontdesk
