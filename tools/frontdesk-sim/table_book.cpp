/*
 * Finds tables and users by linear scans of the in-memory lists.
 */
#include "table_book.h"

#include "text/gbk_width.h"

namespace orvanta::frontdesk {

TableBook::TableBook(std::vector<Table> tables, std::vector<User> users)
    : tables_(std::move(tables)), users_(std::move(users)) {}

Table* TableBook::Find(const std::string& text) {
  const std::string wanted(text::Trim(text));
  if (wanted.empty()) return nullptr;
  const std::string padded = text::PadLeft(wanted, '0', 4);
  for (Table& t : tables_) {
    if (t.id == wanted || t.id == padded) return &t;
  }
  // Ids are all tried before any name, so "7" matches the table with id "0007" even when another
  // table is named "7".
  for (Table& t : tables_) {
    if (t.name == wanted) return &t;
  }
  return nullptr;
}

const User* TableBook::FindUser(const std::string& id) const {
  const std::string wanted(text::Trim(id));
  for (const User& u : users_) {
    if (u.id == wanted) return &u;
  }
  return nullptr;
}

}  // namespace orvanta::frontdesk
