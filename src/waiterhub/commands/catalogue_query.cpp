/*
 * Answers the device's query command, which names one catalogue table in field 1 and gets its rows
 * back as record nodes. pda_getdbrecord first sets the log, writes any device note to a rotating
 * log and opens the answer with the table name. It then dispatches on that name to one Answer
 * function; an unknown name leaves only the table node. Several lists are refreshed from their
 * files before they are read, and users and customers go only to registered devices. The dish list
 * may instead be replaced by a ready-made XML answer, and then the handler returns early with its
 * own log.
 */
#include "waiterhub/commands/catalogue_query.h"

#include <exception>
#include <optional>

#include "catalogue/catalogue.h"
#include "catalogue/file_rows.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/rotating_log.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/check_command.h"
#include "waiterhub/commands/dish_records.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/menu_commands.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using registry::TMobileMgr;
using settings::GatewaySettings;

namespace {

namespace files = catalogue::files;

// A device's note goes into wxdebug.log on one line, cut like the device logs of `check`; the
// file is moved to wxdebug.log.1 when it would grow past their size. The answer never depends
// on it.
void AppendDeviceNote(CommandContext& ctx, std::string& notes) {
  // Without a txt field nothing is written.
  const std::string txt = ctx.Named("txt");
  if (txt.empty()) return;
  // An entry is the date and time, a space, the note cut to kMaxDeviceLogEntryBytes of whole
  // characters and joined onto one line, then CRLF.
  const std::string entry = platform::DateTimeText(ctx.Now()) + " " +
                            text::OnOneLine(text::CopyWhole(txt, 1, int(kMaxDeviceLogEntryBytes))) +
                            "\r\n";
  // When MayWriteDeviceText declines this size, the note is dropped without any mark in notes.
  if (!ctx.MayWriteDeviceText(entry.size())) return;
  try {
    platform::AppendToRotatingLog(platform::ResolveName(ctx.ProgramFolder(), kDeviceNoteLog), entry,
                                  kMaxDeviceLogBytes);
  } catch (const std::exception& e) {
    // A failed write only adds its message to notes, which ends up in the log; the query is still
    // answered.
    notes += ", " + std::string(e.what());
  }
}

std::optional<std::string> PadMenuFile(CommandContext& ctx,
                                       std::optional<std::string> (*name)(std::string_view)) {
  // This gives nullopt at each step: no param1, a name the file-name function refuses, or a file
  // the source cannot give.
  const std::string menuId = ctx.Named("param1");
  if (menuId.empty()) return std::nullopt;
  const std::optional<std::string> file = name(menuId);
  if (!file) return std::nullopt;
  return ctx.Catalogue().Source().Read(*file);
}

// True when the ready-made answer was sent.
bool AnswerDishes(CommandContext& ctx, AnswerNode& answer, std::string& notes) {
  if (std::optional<std::string> ready =
          catalogue::ReadCatalogueFile(ctx.ProgramFolder(), kReadyDishAnswer)) {
    // The ready-made file replaces the whole answer document, so the table node already added is
    // gone. Returning true tells the caller to skip its final log.
    if (ctx.ReplaceAnswerDocument(*ready)) return true;
    notes += ", caip.dat is no XML document";
  }
  // A caip.dat that is not XML is only noted, and the dish list is then built from the reloaded
  // menu.
  ReloadMenu(ctx, notes);
  std::optional<PadMenuFilter> filter;
  // With pad menu content the dish records are filtered by it; without it, every dish of the menu
  // list goes out.
  if (std::optional<std::string> content = PadMenuFile(ctx, files::PadMenuContent)) {
    filter.emplace(std::move(*content));
  }
  AddDishRecords(answer, ctx.Catalogue().MenuList(), filter ? &*filter : nullptr,
                 ctx.Settings().scaleMid);
  return false;
}

void AnswerTables(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TZuotList& tables = ctx.Catalogue().GetZuotList();
  tables.refresh();
  for (int i = 0; i < tables.Count(); ++i) {
    const catalogue::TZuot& table = tables[i];
    answer.Add("record")
        .Set("f1", table.ID)
        .Set("f2", table.Name)
        .Set("f3", table.DeptID)
        .Set("f4", "")
        .Set("f6", table.DeskType);
  }
}

void AnswerTableTypes(CommandContext& ctx, AnswerNode& answer) {
  for (const auto& row : catalogue::ReadRowFile<catalogue::TableTypeRow>(ctx.ProgramFolder())) {
    answer.Add("record").Set("f1", row.code).Set("f2", row.name).Set("f3", "");
  }
}

void AnswerCategories(CommandContext& ctx, AnswerNode& answer) {
  // A list of its own: the program's category list stays as loaded.
  catalogue::TCategoryList categories(ctx.Catalogue().Source());
  if (std::optional<std::string> padMenu = PadMenuFile(ctx, files::PadMenuCategories)) {
    catalogue::ParsePadMenuCategories(*padMenu, categories);
  } else {
    categories.refresh();
  }
  for (int i = 0; i < categories.Count(); ++i) {
    answer.Add("record")
        .Set("f1", categories[i].ID)
        .Set("f2", categories[i].Name)
        .Set("f3", categories[i].ParentID)
        .Set("f4", std::to_string(i));
  }
}

// Staff passwords and guests' addresses go to devices of the registry only.
bool RefuseUnregistered(CommandContext& ctx) {
  // Registration is looked up by the device uid. An unregistered device gets a failure naming its
  // uid and no records.
  if (ctx.Registry().IndexOfUID(ctx.DeviceUid()) >= 0) return false;
  ctx.Fail(Gbk("设备未登记，请在接口设置中添加：") + ctx.DeviceUid());
  return true;
}

void AnswerUsers(CommandContext& ctx, AnswerNode& answer) {
  for (const auto& row : catalogue::ReadRowFile<catalogue::UserRow>(ctx.ProgramFolder())) {
    // User rows without an id are skipped.
    if (row.id.empty()) continue;
    answer.Add("record")
        .Set("f1", row.id)
        .Set("f2", row.name)
        .Set("f3", row.description)
        .Set("f4", row.password)
        .Set("f5", row.email);
  }
}

void AnswerCustomers(CommandContext& ctx, AnswerNode& answer) {
  for (const auto& row : catalogue::ReadRowFile<catalogue::CustomerRow>(ctx.ProgramFolder())) {
    answer.Add("record")
        .Set("f1", row.id)
        .Set("f2", row.name)
        .Set("f3", row.company)
        .Set("f4", row.email)
        .Set("f5", row.telephone)
        .Set("f6", row.address);
  }
}

// The device's own settings. The three display settings are read from radaru.ini at each
// request, so a change reaches the devices without a restart.
void AnswerDeviceSettings(CommandContext& ctx, AnswerNode& answer) {
  TMobileMgr& registry = ctx.Registry();
  const std::string& uid = ctx.DeviceUid();
  answer.Add("deskid", registry.GetDeskID(uid));
  answer.Add("user", registry.GetUserID(uid));
  answer.Add("pass", registry.GetPasswd(uid));
  const GatewaySettings current = GatewaySettings::Load(ctx.ProgramFolder());
  answer.Add("idle", std::to_string(current.idleToBack));
  // The multiplication is done in long long so that a large setting cannot overflow int; a setting
  // of 5 gives "300".
  answer.Add("billtime", std::to_string(static_cast<long long>(current.billTimeOut) * 60));
  // The setting is sent one higher, so 0 gives "1".
  answer.Add("SelfOrderDish", std::to_string(static_cast<long long>(current.selfOrderDish) + 1));
  answer.Add("compid", ctx.AccountText());
  for (const auto& row : catalogue::ReadRowFile<catalogue::QueryPageRow>(ctx.ProgramFolder())) {
    answer.Add("htmcx", row.title)
        .Set("p1", row.param1)
        .Set("p2", row.param2)
        .Set("url", row.address);
  }
  // A missing pad menu list reads as an empty string, and then no caipu nodes are sent.
  const std::string menus = ctx.Catalogue().Source().Read(files::kPadMenus).value_or("");
  for (std::string_view line : catalogue::RecordLines(menus)) {
    const auto row = catalogue::ReadRow<catalogue::PadMenuRow>(line);
    // The node text is the raw line's first 16 bytes of whole characters, trimmed; id and name
    // come from the parsed row.
    answer.Add("caipu", text::Trim(text::CopyWhole(line, 1, 16)))
        .Set("id", row.id)
        .Set("name", row.name);
  }
}

void AnswerTastes(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TKouwMgr& tastes = ctx.Catalogue().GetKouwMgr();
  tastes.Refresh();
  for (int i = 0; i < tastes.Count(); ++i) {
    const catalogue::TKouw& taste = tastes[i];
    AnswerNode record = answer.Add("record");
    record.Set("f1", taste.ID).Set("f2", taste.Name).Set("f3", std::to_string(taste.iType));
    // f4 appears only for a taste that has a category.
    if (!taste.KouwLB.empty()) record.Set("f4", taste.KouwLB);
  }
}

void AnswerAreas(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TDeptList& areas = ctx.Catalogue().GetDeptList();
  areas.refresh();
  for (int i = 0; i < areas.Count(); ++i) {
    answer.Add("record").Set("f1", areas[i].ID).Set("f2", areas[i].Name);
  }
}

void AnswerExtraUnits(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TUnitList& units = ctx.Catalogue().GetUnitList();
  units.refresh();
  for (int i = 0; i < units.Count(); ++i) {
    answer.Add("record")
        .Set("f1", "")
        .Set("f2", units[i].UnitName)
        .Set("f3", units[i].ProductID)
        .Set("f4", units[i].Price);
  }
}

void AnswerSets(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TStoreList& sets = ctx.Catalogue().GetStoreList();
  sets.refresh();
  for (int i = 0; i < sets.Count(); ++i) {
    const catalogue::TStore& set = sets[i];
    // Sets without an address or with Qty "-1" are left out, and f2 falls back from MailBox to
    // Code.
    if (set.Address.empty() || set.Qty == "-1") continue;
    answer.Add("record")
        .Set("f1", set.Address)
        .Set("f2", set.MailBox.empty() ? set.Code : set.MailBox)
        .Set("f3", set.Qty)
        .Set("f4", "1")
        .Set("f5", "0")
        .Set("f6", "")
        .Set("f7", set.Fax);
  }
}

void AnswerReturnReasons(CommandContext& ctx, AnswerNode& answer) {
  catalogue::TCanbList& reasons = ctx.Catalogue().GetCanbList();
  reasons.refresh();
  for (int i = 0; i < reasons.Count(); ++i) {
    answer.Add("record")
        .Set("f1", reasons[i].ID)
        .Set("f2", reasons[i].Name)
        .Set("f3", reasons[i].Kind);
  }
}

}  // namespace

void pda_getdbrecord(CommandContext& ctx) {
  const std::string table = ctx.Field(1);
  // The log is set first, so a refused users or customers request keeps this initial text.
  ctx.SetLog(Gbk("初始化,") + table);
  std::string notes;
  // The note is written before the dispatch, so it is written even for an unknown or refused
  // table.
  AppendDeviceNote(ctx, notes);
  AnswerNode answer = ctx.Answer();
  answer.Add("table", table);

  // Only caip, caipu and tuidyy are compared ignoring case; every other name must match exactly.
  if (text::EqualsNoCase(table, "caip")) {
    // When the ready-made answer went out, the log joins the notes with "=" and the completion log
    // below is not written.
    if (AnswerDishes(ctx, answer, notes)) return ctx.SetLog(Gbk("初始化,") + table + "=" + notes);
  } else if (table == "zuot") {
    AnswerTables(ctx, answer);
  } else if (table == "zuotlx") {
    AnswerTableTypes(ctx, answer);
  } else if (table == "stCategory") {
    AnswerCategories(ctx, answer);
  } else if (table == "yonghxx") {
    if (RefuseUnregistered(ctx)) return;
    AnswerUsers(ctx, answer);
  } else if (table == "kehu") {
    if (RefuseUnregistered(ctx)) return;
    AnswerCustomers(ctx, answer);
  } else if (text::EqualsNoCase(table, "caipu")) {
    AnswerDeviceSettings(ctx, answer);
  } else if (table == "kouw") {
    AnswerTastes(ctx, answer);
  } else if (table == "ssdept") {
    AnswerAreas(ctx, answer);
  } else if (table == "stUnits") {
    AnswerExtraUnits(ctx, answer);
  } else if (table == "stBom") {
    AnswerSets(ctx, answer);
  } else if (text::EqualsNoCase(table, "tuidyy")) {
    AnswerReturnReasons(ctx, answer);
  }
  // The completion log carries the notes, for example a failed note write's message after a comma.
  ctx.SetLog(Gbk("同步数据[") + table + Gbk("]完成!") + notes);
}

}  // namespace orvanta::waiterhub::commands
