/*
 * Keeps the pad menu list and each menu's dish file in the catalogue folder in step. Ids pass
 * through PadMenuId before use, and ContentFile turns an id into its dish file name or refuses it
 * with EPadMenu. Adding writes the empty dish file before the rewritten list. Removing rewrites
 * the list before deleting the dish file, so a list line never names a dish file that was not yet
 * written or already deleted. Reads treat missing files as empty, while writes throw.
 */
#include "waiterhub/padmenu/pad_menu_files.h"

#include "catalogue/catalogue_source.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::waiterhub::padmenu {
namespace files = catalogue::files;
namespace {

std::string ContentFile(std::string_view id) {
  std::optional<std::string> name = files::PadMenuContent(id);
  // An id the naming rule rejects stops the change before any file is touched; the message ends
  // with the id as given.
  if (!name) throw EPadMenu(text::Utf8ToGbk("菜谱编号不能用作文件名：") + std::string(id));
  return *name;
}

}  // namespace

std::vector<PadMenu> ReadPadMenus(const std::filesystem::path& folder) {
  std::vector<PadMenu> menus;
  for (const auto& row : catalogue::ReadRowFile<catalogue::PadMenuRow>(folder)) {
    menus.push_back(PadMenu{row.id, row.name});
  }
  return menus;
}

std::string PadMenuId(std::string_view typed) {
  // Fitting cuts the typed text to the 5-byte field first, and the trim then drops spaces at the
  // ends, so "12" typed with surrounding spaces gives the id "12".
  return std::string(text::Trim(text::FitWidth(typed, 5)));
}

void AddPadMenu(const std::filesystem::path& folder, std::string_view typedId,
                std::string_view name) {
  const std::string id = PadMenuId(typedId);
  // Emptiness is checked on the trimmed forms, so an id or a name made only of spaces is refused.
  if (id.empty() || text::Trim(name).empty()) {
    throw EPadMenu(text::Utf8ToGbk("请输入菜谱编号和名称"));
  }
  const std::string content = ContentFile(id);
  std::error_code ec;
  // Duplicates are found through the dish file, not the list, so a dish file left behind blocks
  // adding that id again. The error code is ignored, so a check that fails counts as no file.
  if (std::filesystem::exists(catalogue::CatalogueSource{folder}.Resolve(content), ec)) {
    throw EPadMenu(text::Utf8ToGbk("菜谱已存在！") + id);
  }
  // A missing list file starts an empty list. A last line without a newline gets "\r\n" so the new
  // row starts on a line of its own.
  std::string list = catalogue::ReadCatalogueFile(folder, files::kPadMenus).value_or("");
  if (!list.empty() && list.back() != '\n') list += "\r\n";
  // The row holds the id fitted to 5 bytes and the name fitted to 10, the fixed columns of the
  // list.
  list +=
      catalogue::WriteRow(catalogue::PadMenuRow{text::FitWidth(id, 5), text::FitWidth(name, 10)});
  list += "\r\n";
  // The dish file first: a list line never names a menu without its file.
  catalogue::WriteCatalogueFile(folder, content, "");
  catalogue::WriteCatalogueFile(folder, files::kPadMenus, list);
}

bool RemovePadMenu(const std::filesystem::path& folder, std::string_view id) {
  const std::optional<std::string> list = catalogue::ReadCatalogueFile(folder, files::kPadMenus);
  if (!list) return false;
  std::string kept;
  bool removed = false;
  // Every other line stays byte for byte.
  std::string_view rest = *list;
  // Each line keeps its own "\n" or "\r\n", so kept lines are copied unchanged. The last line may
  // have no newline.
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(line.size());
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
    // Blank lines are passed through without being parsed. Only the first row whose id equals `id`
    // exactly is dropped; any later row with the same id stays.
    if (!removed && !text::Trim(bare).empty() &&
        catalogue::ReadRow<catalogue::PadMenuRow>(bare).id == id) {
      removed = true;
      continue;
    }
    kept += line;
  }
  if (!removed) return false;
  // The list is rewritten before the dish file goes. A failed delete is ignored, so the call still
  // returns true.
  catalogue::WriteCatalogueFile(folder, files::kPadMenus, kept);
  if (std::optional<std::string> content = files::PadMenuContent(id)) {
    std::error_code ec;
    std::filesystem::remove(catalogue::CatalogueSource{folder}.Resolve(*content), ec);
  }
  return true;
}

std::vector<std::string> ReadPadMenuDishes(const std::filesystem::path& folder,
                                           std::string_view id) {
  std::optional<std::string> content = files::PadMenuContent(id);
  // An id that cannot name a file reads as no dishes here, while WritePadMenuDishes throws for the
  // same id.
  if (!content) return {};
  std::optional<std::string> bytes = catalogue::ReadCatalogueFile(folder, *content);
  return bytes ? catalogue::ReadPadMenuContent(*bytes) : std::vector<std::string>{};
}

void WritePadMenuDishes(const std::filesystem::path& folder, std::string_view id,
                        const std::vector<std::string>& dishIds) {
  catalogue::WriteCatalogueFile(folder, ContentFile(id), catalogue::WritePadMenuContent(dishIds));
}

}  // namespace orvanta::waiterhub::padmenu
