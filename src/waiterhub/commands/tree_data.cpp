/*
 * Answers a treedata request at once: GetATreeData picks one list builder from the fourth field,
 * and each builder appends row nodes with code and stat attributes to the same answer.
 * Market-price dishes come from the menu after a reload, folder rows from the served-folder
 * listing, and templates and dish lists from fixed-column records read through the catalogue
 * source, where a file that cannot be read gives no rows.
 */
#include "waiterhub/commands/tree_data.h"

#include <algorithm>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/file_rows.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/menu_commands.h"
#include "waiterhub/commands/served_files.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;

namespace {

void AddRow(AnswerNode& answer, std::string_view text, std::string_view code,
            std::string_view stat) {
  answer.Add("row", text).Set("code", code).Set("stat", stat);
}

// Codes compared as a person reads them: letters without regard to case first, then bytes.
bool CodeBefore(std::string_view a, std::string_view b) {
  const std::string foldedA = text::ToLowerAscii(a);
  const std::string foldedB = text::ToLowerAscii(b);
  // Ties after folding fall back to raw bytes so the order is total: "ab" and "AB" fold equal,
  // then "AB" sorts first since 'A' (0x41) is below 'a' (0x61).
  return foldedA != foldedB ? foldedA < foldedB : a < b;
}

void AnswerMarketPriceDishes(CommandContext& ctx, AnswerNode& answer) {
  std::string notes;
  // The menu is reloaded before it is filtered, and whatever notes the reload writes are appended
  // to the request's log line.
  ReloadMenu(ctx, notes);
  ctx.AppendLog(notes);
  const catalogue::TMenuList& menu = ctx.Catalogue().MenuList();
  std::vector<const catalogue::TProduct*> dishes;
  for (int i = 0; i < menu.Count(); ++i) {
    if (menu[i].PriceFlag() == "T") dishes.push_back(&menu[i]);
  }
  // A stable sort keeps menu order among dishes whose codes compare equal both folded and raw.
  std::stable_sort(dishes.begin(), dishes.end(), [](const auto* a, const auto* b) {
    return CodeBefore(a->GdsCode(), b->GdsCode());
  });
  for (const catalogue::TProduct* dish : dishes) {
    AddRow(answer, dish->Name1(), dish->GdsCode(),
           dish->Price().ToString() + "/" + std::string(dish->Units()));
  }
}

void AnswerFolder(CommandContext& ctx, AnswerNode& answer, std::string_view folder) {
  const FolderListing listing = ListServedFolder(ctx.ProgramFolder(), folder);
  for (const ListedFile& file : listing.files) {
    // For a file row the code attribute carries its size and stat its packed date, both as decimal
    // text.
    AddRow(answer, file.gbkName, std::to_string(file.size), std::to_string(file.packedDate));
  }
  // A listing cut at kMaxListedFiles is noted only in the log; the answer itself carries no
  // marker.
  if (listing.cut) {
    ctx.AppendLog(", " + std::to_string(kMaxListedFiles) + " files listed, more left out");
  }
}

std::vector<std::string_view> FileLines(const std::optional<std::string>& bytes) {
  // A file the source could not read yields no lines rather than an error.
  return bytes ? catalogue::RecordLines(*bytes) : std::vector<std::string_view>{};
}

void AnswerDiscountTemplates(CommandContext& ctx, AnswerNode& answer) {
  const auto bytes = ctx.Catalogue().Source().Read(kDiscountTemplates);
  for (std::string_view line : FileLines(bytes)) {
    // Name from the field at 5 of width 20, trimmed; code from the field at 1 of width 4; stat is
    // left empty.
    AddRow(answer, text::Trim(text::CopyWhole(line, 5, 20)), text::Column(line, 1, 4), "");
  }
}

void AnswerDishList(CommandContext& ctx, AnswerNode& answer, std::string_view file) {
  const auto bytes = ctx.Catalogue().Source().Read(file);
  for (std::string_view line : FileLines(bytes)) {
    const std::string_view code = text::Column(line, 1, 5);
    // Records whose code field is empty give no row.
    if (code.empty()) continue;
    // Stat is the price field (at 28, width 9) and the trimmed unit field (at 37, width 4) joined
    // by "/".
    AddRow(answer, text::Trim(text::CopyWhole(line, 8, 20)), code,
           std::string(text::Column(line, 28, 9)) + "/" +
               std::string(text::Trim(text::CopyWhole(line, 37, 4))));
  }
}

}  // namespace

void GetATreeData(CommandContext& ctx) {
  const std::string kind = ctx.Field(4);
  // The log line is set before dispatch, so it names the kind even when no branch matches.
  ctx.SetLog(Gbk("查询 ") + kind);
  AnswerNode answer = ctx.Answer();
  if (kind == "shitj") {
    AnswerMarketPriceDishes(ctx, answer);
  } else if (kind == "picdir") {
    AnswerFolder(ctx, answer, kPictureFolder);
  } else if (kind == "skindir") {
    AnswerFolder(ctx, answer, kSkinFolder);
  } else if (kind == "mediadir") {
    AnswerFolder(ctx, answer, kMediaFolder);
  } else if (kind == "game" || kind == "rebate") {
    AnswerDiscountTemplates(ctx, answer);
  } else if (kind == "Dailynew") {
    AnswerDishList(ctx, answer, kDailyNewDishes);
  } else if (kind == "Recommend") {
    AnswerDishList(ctx, answer, kChefRecommendations);
  }
}

}  // namespace orvanta::waiterhub::commands
