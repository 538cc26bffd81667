#pragma once
// The restaurant as the front desk knows it, read from the catalogue files of a program folder.
#include <filesystem>

#include "table_book.h"

namespace orvanta::frontdesk {

// Tables from the table file and users from the user file; missing files give empty lists.
TableBook LoadTableBook(const std::filesystem::path& programFolder);

}  // namespace orvanta::frontdesk
