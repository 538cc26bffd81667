/*
 * Answers `deskstate` in one of three ways. When the front desk has answered a ZZSX command, its
 * lines are used. Otherwise, when the table-state file exists, that file is read at once.
 * Otherwise a ZZSX command carrying the device's terminal id is sent. Both line sources go through
 * AnswerTableStates, which refreshes the table list, keeps the summary line aside, and parses and
 * classifies every other line. It stores each known table's state and adds a desk node for each
 * one that is sent. The answer then echoes the request's first two fields and the scale settings,
 * with the summary as msg.
 */
#include "waiterhub/commands/desk_state.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "catalogue/catalogue.h"
#include "exchange/command_files.h"
#include "exchange/tfile_fields.h"
#include "platform/file_names.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;

namespace {

bool Holds(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

}  // namespace

TableStateLine ParseTableStateLine(std::string_view line) {
  TableStateLine parsed;
  const std::size_t blank = line.find(' ');
  // npos, or a blank at index 3 or later, takes the fixed form. Example: in "A1 开台" the blank is
  // at index 2, so position is 3, the table is "A1", and the text starts at 1-based byte 4, the
  // first byte after the blank.
  if (blank < 3) {
    // "A1 开台": the state text is read over as many bytes after the blank as the blank's
    // position plus ten.
    const int position = static_cast<int>(blank) + 1;
    // A blank at index 0 gives an empty table, which FindTable rejects.
    parsed.table = text::Trim(line.substr(0, blank));
    parsed.stateText = text::Trim(text::CopyWhole(line, position + 1, position + 10));
    return parsed;
  }
  parsed.table = text::Trim(text::RawColumn(line, 1, 4));
  parsed.stateText = text::Trim(text::CopyWhole(line, 5, 10));
  parsed.stateCode = text::Trim(text::RawColumn(line, 15, 2));
  return parsed;
}

TableStateEntry ClassifyTableState(const TableStateLine& line) {
  const std::string_view state = line.stateText;
  TableStateEntry entry;
  // The tests run in this order, so a text holding both the first word and a free word counts as
  // in use. Only a text naming none of the known words carries its own text as f8.
  if (Holds(state, Gbk("开台"))) {
    entry = {std::string(kTableInUse), true, std::string(kTableInUse), {}};
  } else if (Holds(state, Gbk("预定")) || Holds(state, Gbk("预订"))) {
    entry = {std::string(kTableReserved), true, std::string(kTableReserved), {}};
  } else if (!Holds(state, Gbk("空闲")) && !Holds(state, Gbk("空台"))) {
    entry = {std::string(kTableInUse), true, std::string(kTableInUse), line.stateText};
  } else {
    entry.stat = std::string(kTableFree);
  }
  // Only sent tables take the line's code as f2; a free table keeps sent false and an empty f2.
  if (entry.sent && !line.stateCode.empty()) entry.f2 = line.stateCode;
  return entry;
}

bool IsSummaryLine(std::string_view line, std::size_t index) {
  return index < 2 && line.size() > 30 && Holds(line, Gbk("总"));
}

namespace {

// The table as the table list names it: the number as written, else padded with zeros to four
// characters ("12" is table "0012"). -1 when the list does not know it.
int FindTable(const catalogue::TZuotList& tables, std::string_view table) {
  if (table.empty()) return -1;
  const int index = tables.IndexOf(table);
  if (index >= 0) return index;
  // Example: "12" missing from the list as written is looked up again as "0012".
  return tables.IndexOf(text::PadLeft(table, '0', 4));
}

// Applies the state lines to the freshly read table list and answers the device.
void AnswerTableStates(CommandContext& ctx, const std::vector<std::string>& lines) {
  catalogue::TZuotList& tables = ctx.Catalogue().GetZuotList();
  // The list is refreshed first, so the states set below land on the current table list.
  tables.refresh();
  AnswerNode answer = ctx.Answer();
  std::string summary;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (IsSummaryLine(line, index)) {
      summary = line;
      continue;
    }
    const TableStateLine parsed = ParseTableStateLine(line);
    const int found = FindTable(tables, parsed.table);
    // A line naming a table the list lacks changes nothing and sends nothing.
    if (found < 0) continue;
    catalogue::TZuot& table = tables[found];
    const TableStateEntry entry = ClassifyTableState(parsed);
    // The state is stored for free tables too, so a table that became free loses its earlier state
    // in the list.
    table.SetStat(entry.stat);
    if (!entry.sent) continue;
    AnswerNode desk = answer.Add("desk");
    desk.Set("f1", table.ID).Set("f2", entry.f2).Set("f3", table.ID).Set("f6", "");
    if (entry.f8) desk.Set("f8", *entry.f8);
  }
  // These nodes are added even when no line was read.
  answer.Add("spaceid", ctx.Field(1));
  answer.Add("deskid", ctx.Field(2));
  answer.Add("ScaleMid", ctx.Settings().scaleMid);
  answer.Add("ScaleLarge", ctx.Settings().scaleLarge);
  if (!summary.empty()) answer.Add("msg", summary);
}

void AnswerFromStateFile(CommandContext& ctx, const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::string problem;
  try {
    lines = text::SplitLinesCopy(exchange::ReadCommandFile(file, Gbk("餐台状态表.TXT")));
  } catch (const std::exception& e) {
    // The device still gets the request's fields; the log line tells why no table came.
    problem = e.what();
  }
  // After a read failure this runs with no lines, so the device gets an answer with no desks.
  AnswerTableStates(ctx, lines);
  ctx.SetLog(Gbk("刷新"));
  if (!problem.empty()) ctx.AppendLog(", " + problem);
}

}  // namespace

void GetZuotStatus(CommandContext& ctx) {
  if (ctx.HasAnswer()) {
    const std::vector<std::string>& rpad = ctx.RLines();
    // The first answer line is dropped and the rest are the state lines; an empty answer gives no
    // lines.
    const std::vector<std::string> lines(rpad.begin() + (rpad.empty() ? 0 : 1), rpad.end());
    AnswerTableStates(ctx, lines);
    ctx.SetLog(Gbk("刷新"));
    return;
  }
  const std::filesystem::path file = platform::ResolveName(ctx.ProgramFolder(), kTableStateFile);
  std::error_code ec;
  // An existing file answers at once and no T-file is begun; a failed existence check (ec set)
  // counts as missing, so the command goes to the front desk.
  if (std::filesystem::exists(file, ec)) return AnswerFromStateFile(ctx, file);
  ctx.BeginTFile("ZZSX");
  AddTFileLine(ctx, exchange::UidTerminalId(ctx.DeviceUid()));
  ctx.SetLog(Gbk("桌台状态刷新"));
}

}  // namespace orvanta::waiterhub::commands
