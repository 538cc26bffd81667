/*
 * Carries out the four reservation commands, each a two-phase front-desk exchange: without an
 * answer a handler writes its T-file, and with one it reads the R-file into the device's answer.
 * The search answer cuts each R-file line into fixed columns, while the detail answer takes one
 * value per line and lists dishes after the sixth line. A successful `addyud` also asks the device
 * registry to post, when it knows the device.
 */
#include "waiterhub/commands/reservation_commands.h"

#include <exception>

#include "catalogue/catalogue.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/served_files.h"
#include "waiterhub/commands/session_commands.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using registry::TMobileMgr;

namespace {

using text::FitWidth;

// Whole characters of a fixed column, trimmed: names and remarks are double-byte text.
std::string WholeColumn(std::string_view line, int first, int width) {
  // CopyWhole keeps whole double-byte characters, so a GBK name cut at a column edge does not end
  // in half a character.
  return std::string(text::Trim(text::CopyWhole(line, first, width)));
}

// yudquery's text: the first part before ",,", the second after it.
std::pair<std::string, std::string> QueryParts(const std::string& param1) {
  const std::size_t split = param1.find(",,");
  // Without ",," the whole text is the first part and the second is empty. For "ab,,cd" the parts
  // are "ab" and "cd".
  if (split == std::string::npos) return {param1, {}};
  return {param1.substr(0, split), param1.substr(split + 2)};
}

std::string WithoutDashes(std::string text) {
  // Dashes are removed, so a date written with dashes becomes digits only before it is fitted to
  // 10 bytes.
  std::erase(text, '-');
  return text;
}

void AnswerReservationSearch(CommandContext& ctx) {
  const std::vector<std::string>& lines = ctx.RLines();
  const std::string status = ctx.RLine(2);
  ctx.SetLog(status);
  // When the status contains 总, lines[1] is not sent as a row, and the status goes out as a `msg`
  // after the rows.
  const bool summary = status.find(Gbk("总")) != std::string::npos;
  AnswerNode answer = ctx.Answer();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (i == 1 && summary) continue;
    const std::string& line = lines[i];
    // Lines of at most 5 bytes after trimming are treated as carrying no reservation.
    if (text::Trim(line).size() <= 5) continue;
    // The columns follow each other without gaps: 1 to 10, 11 to 26, 27 to 38, and so on up to 74
    // to 113 for the remark.
    answer.Add("yud", WholeColumn(line, 1, 10))
        .Set("grmc", WholeColumn(line, 11, 16))
        .Set("lxdh", WholeColumn(line, 27, 12))
        .Set("ydlx", WholeColumn(line, 39, 8))
        .Set("rens", WholeColumn(line, 47, 3))
        .Set("jcsj", WholeColumn(line, 50, 17))
        .Set("desk", WholeColumn(line, 67, 5))
        .Set("isrx", WholeColumn(line, 72, 2))
        .Set("beiz", WholeColumn(line, 74, 40));
  }
  if (summary) answer.Add("msg", status);
}

// The front desk answers a reservation with five lines at least: its code, guest, phone, time
// booked, arrival time, guests, then one line per dish ordered in advance.
constexpr std::size_t kReservationLines = 6;

void AnswerReservation(CommandContext& ctx) {
  const std::string status = ctx.RLine(2);
  ctx.SetLog(status);
  const std::vector<std::string>& lines = ctx.RLines();
  if (lines.size() < kReservationLines) {
    // Fewer lines carry no reservation but the front desk's reason.
    return ctx.Fail(status.empty() ? Gbk("没有预订信息") : status);
  }
  const std::string table = ctx.Field(5);
  const std::string guests(text::Trim(ctx.RLine(6)));
  AnswerNode answer = ctx.Answer();
  answer.Add("yud", ctx.Field(4))
      .Set("deskid", table)
      .Set("dwmc", ctx.RLine(2))
      .Set("lxdh", ctx.RLine(3))
      .Set("ydsj", ctx.RLine(4))
      .Set("grmc", ctx.RLine(2))
      .Set("jcsj", ctx.RLine(5))
      .Set("rens", guests);
  answer.Add("bz");
  answer.Add("desk").Add("row", table).Set("rens", guests);
  AnswerNode dishes = answer.Add("caip");
  // Dish lines start at index kReservationLines. Each dish row has a code in columns 1 to 5, a
  // quantity in 6 to 9, and a taste text of whole characters in 18 to 57.
  for (std::size_t i = kReservationLines; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const DishLineFlags flags = ReadDishLineFlags(line);
    dishes.Add("row", text::Trim(text::Column(line, 1, 5)))
        .Set("qty", text::Column(line, 6, 4))
        .Set("kw", WholeColumn(line, 18, 40))
        .Set("Exp", flags.exp)
        .Set("fs", flags.fs);
  }
}

}  // namespace

std::string NewReservationNumber(const platform::LocalTime& now) {
  const std::string packed = std::to_string(PackedFileDate(now));
  // The packed value can have up to 10 decimal digits; only its last 8 are kept, so "1234567890"
  // gives "34567890". A shorter value is kept whole.
  return packed.size() > 8 ? packed.substr(packed.size() - 8) : packed;
}

void findYud(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerReservationSearch(ctx);
  const auto [first, second] = QueryParts(ctx.Named("param1"));
  const std::string date = ctx.Named("param2");
  ctx.BeginTFile("YDHZ");
  // The T-file lines are the date with the device UID, then the second part in 10 bytes, then the
  // first part in 12 bytes.
  AddTFileLine(ctx, FitWidth(WithoutDashes(date), 10) + UidField(ctx));
  AddTFileLine(ctx, FitWidth(second, 10));
  AddTFileLine(ctx, FitWidth(first, 12));
  ctx.SetLog(Gbk("预定信息[") + date);
}

void YudDetail(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerReservation(ctx);
  ctx.BeginTFile("THYD");
  AddTFileLine(ctx, FitWidth(ctx.Field(5), 5) + UidField(ctx));
  ctx.SetLog(Gbk("预定信息[") + ctx.Field(5));
}

void YudOpen(CommandContext& ctx) {
  const std::string table = ctx.Field(5);
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("YDDD");
    // The leading "1 " goes before the table. When field 5 is empty, the reservation number from
    // field 4 is sent in its place.
    AddTFileLine(ctx, "1 " + FitWidth(table.empty() ? ctx.Field(4) : table, 8) + UidField(ctx));
    AddTFileLine(ctx, FitWidth(ctx.Named("param3"), 5) + FitWidth(ctx.Named("param4"), 20));
    ctx.SetLog(Gbk("预定抵达") + table);
    return;
  }
  std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("抵达")});
  // Nothing more is added when SucceedOnWords gives no answer node.
  if (!answer) return;
  // The front desk has opened the table; the table list is read again from its file.
  if (ctx.HasCatalogue()) ctx.Catalogue().GetZuotList().refresh();
  answer->Add("xiaofid", table);
  answer->Add("deskid", table);
}

void AddYud(CommandContext& ctx) {
  const std::string table = ctx.Field(5);
  if (!ctx.HasAnswer()) {
    std::string number = ctx.Field(4);
    // An empty field 4 gets a number made from the current time (see NewReservationNumber).
    if (number.empty()) number = NewReservationNumber(ctx.Now());
    ctx.BeginTFile("YD");
    AddTFileLine(ctx, FitWidth(table, 5) + UidField(ctx));
    // The field widths are 10, 16, 12, 8, 3, 17 and 40. These are the search answer's columns,
    // without its desk and isrx columns.
    AddTFileLine(ctx, FitWidth(number, 10) + FitWidth(ctx.Named("grmc"), 16) +
                          FitWidth(ctx.Named("lxdh"), 12) + FitWidth(ctx.Named("ydlx"), 8) +
                          FitWidth(ctx.Named("rens"), 3) + FitWidth(ctx.Named("jcsj"), 17) +
                          FitWidth(ctx.Named("beiz"), 40));
    ctx.SetLog(Gbk("客户预订[") + ctx.Named("grmc"));
    return;
  }
  std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")});
  if (!answer) return;
  answer->Add("desk", table).Set("waiter", ctx.Field(1)).Set("bill", "");
  answer->Add("msg", ctx.RLine(2));
  TMobileMgr& registry = ctx.Registry();
  // A device the registry does not know ends the command here, still with its success answer.
  if (registry.SetIndexOfID(ctx.DeviceUid()) < 0) return;
  try {
    registry.PostValid();
  } catch (const std::exception& e) {
    // A failure to post only adds its message to the log; the device keeps its success answer.
    ctx.AppendLog(", " + std::string(e.what()));
  }
}

}  // namespace orvanta::waiterhub::commands
