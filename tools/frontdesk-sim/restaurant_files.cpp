/*
 * Builds the table book from the catalogue's table and user row files, skipping rows with an empty
 * id; every table starts in Table's default free state with no guests.
 */
#include "restaurant_files.h"

#include "catalogue/file_rows.h"

namespace orvanta::frontdesk {

TableBook LoadTableBook(const std::filesystem::path& programFolder) {
  std::vector<Table> tables;
  for (const catalogue::TableRow& row :
       catalogue::ReadRowFile<catalogue::TableRow>(programFolder)) {
    if (!row.id.empty()) tables.push_back(Table{.id = row.id, .name = row.name});
  }
  std::vector<User> users;
  for (const catalogue::UserRow& row : catalogue::ReadRowFile<catalogue::UserRow>(programFolder)) {
    if (!row.id.empty()) users.push_back(User{row.id, row.name, row.password});
  }
  return TableBook(std::move(tables), std::move(users));
}

}  // namespace orvanta::frontdesk
