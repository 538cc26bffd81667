/*
 * Handles the table commands of devices: opening, moving, clearing, changing the guest count,
 * joining, splitting and calling a waiter. Every handler except the split is called twice on the
 * same context: without an answer it writes a front-desk T-file of fixed-width fields and a log
 * text, and with the answer it judges success from words in the R-file and adds the device fields.
 * The request fields are read again on the second call, so the log helpers rebuild the same text
 * both times.
 */
#include "waiterhub/commands/table_operations.h"

#include "catalogue/catalogue.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::RequestNode;
using protocol::WordScope;

namespace {

using text::FitWidth;

// opendesk: the second field is a group holding table, guests and waiter id.
struct OpenDeskRequest {
  std::string table;
  std::string guests;
  std::string waiterId;
};

// Called on both passes, so the answer repeats the table, guest count and waiter id that were
// sent.
OpenDeskRequest ReadOpenDesk(CommandContext& ctx) {
  const RequestNode group = ctx.Request().Child(2);
  OpenDeskRequest request{group.Field(1), group.Field(2), group.Field(3)};
  // A tablet bound to a user opens tables in that user's name.
  if (request.waiterId.empty()) request.waiterId = ctx.Registry().GetUserID(ctx.DeviceUid());
  return request;
}

std::string ChangeDeskLog(const CommandContext& ctx) {
  return Gbk(" 换台, 桌台[") + ctx.Field(2) + "]" + Gbk(" , 换到[") + ctx.Field(4) + "]";
}

std::string ClearDeskLog(const CommandContext& ctx) {
  return Gbk(" 清台, 操作员[") + ctx.Field(1) + "]" + Gbk(", 桌台[") + ctx.Field(2) + "]";
}

std::string DeskPeoplesLog(const CommandContext& ctx) {
  return Gbk(" 修改人数, 消费[") + ctx.Field(3) + "]" + Gbk(", 操作员[") + ctx.Field(1) + "]" +
         Gbk(", 桌台[") + ctx.Field(2) + "]" + Gbk(", 人数：") + ctx.Field(5);
}

std::string DeskUnionLog(const CommandContext& ctx) {
  return Gbk(" 并桌, 编号[") + ctx.Field(4) + "]" + Gbk(" , 操作员[") + ctx.Field(1) + "]";
}

std::string CallLog(const CommandContext& ctx) { return Gbk("服务呼叫, 桌台编号:") + ctx.Field(2); }

}  // namespace

void Opendesk(CommandContext& ctx) {
  const OpenDeskRequest request = ReadOpenDesk(ctx);
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("KT");
    // KT head line: table 5, guests 3, waiter 6, the uid field, two blanks, then male and female 3
    // bytes each.
    AddTFileLine(ctx, FitWidth(request.table, 5) + FitWidth(request.guests, 3) +
                          FitWidth(request.waiterId, 6) + UidField(ctx) + "  " +
                          FitWidth(ctx.Named("male"), 3) + FitWidth(ctx.Named("female"), 3));
    AddTFileLine(ctx, FitWidth(ctx.Named("param3"), 5) + FitWidth(ctx.Named("param4"), 20));
    const std::string floorArea = ctx.Named("zzld");
    // The floor-area line is written only when the device sent zzld, so the T-file has two or
    // three lines.
    if (!floorArea.empty()) AddTFileLine(ctx, floorArea);
    ctx.SetLog(Gbk("开台") + request.table);
    return;
  }
  // Success needs 成功 or 正常; when SucceedOnWords gives no answer node, nothing more is added.
  std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("正常")});
  if (!answer) return;
  // The front desk has opened the table; the table list is read again from its file.
  if (ctx.HasCatalogue()) ctx.Catalogue().GetZuotList().refresh();
  answer->Add("consumeid", request.table);
  answer->Add("deskid", request.table);
  answer->Add("rens", request.guests);
  answer->Add("waiterid", request.waiterId);
}

void changedesk(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("HT");
    // Field 2 is the table moved from and field 4 the table moved to, 8 bytes each.
    AddTFileLine(ctx, FitWidth(ctx.Field(2), 8) + FitWidth(ctx.Field(4), 8) + UidField(ctx));
    ctx.SetLog(ChangeDeskLog(ctx));
    return;
  }
  if (std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("正常")})) {
    answer->Add("waiterid", ctx.Field(1));
    answer->Add("msg", Gbk("完成换台！"));
  }
}

void ClearDesk(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("TKT");
    AddTFileLine(ctx, FitWidth(ctx.Field(2), 8));
    ctx.SetLog(ClearDeskLog(ctx));
    return;
  }
  if (std::optional<AnswerNode> answer =
          ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")}, WordScope::WholeText)) {
    answer->Add("waiterid", ctx.Field(1));
    answer->Add("deskid", ctx.Field(2));
  }
}

void SetDeskPeoples(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("XGTT");
    // Table 8, guest count from field 5 in 3, param3 in 6, then the uid field; param4 goes on its
    // own line.
    AddTFileLine(ctx, FitWidth(ctx.Field(2), 8) + FitWidth(ctx.Field(5), 3) +
                          FitWidth(ctx.Named("param3"), 6) + UidField(ctx));
    AddTFileLine(ctx, ctx.Named("param4"));
    ctx.SetLog(DeskPeoplesLog(ctx));
    return;
  }
  const std::string status = ctx.RLine(2);
  // Only the second line is searched; on failure the device sees the request's log text followed
  // by the front desk's lines.
  if (status.find(Gbk("成功")) == std::string::npos &&
      status.find(Gbk("完成")) == std::string::npos) {
    // The waiter sees what was asked for, followed by the front desk's reason.
    return ctx.Fail(DeskPeoplesLog(ctx) + ctx.RLinesAfterFirst());
  }
  AnswerNode answer = ctx.Answer();
  answer.Add("waiterid", ctx.Field(1));
  answer.Add("xiaofid", ctx.Field(3));
  ctx.SetLog(DeskPeoplesLog(ctx) + Gbk(", 成功"));
}

void DeskUnion(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("BT");
    // The table in field 5 comes first and field 4 second, 8 bytes each.
    AddTFileLine(ctx, FitWidth(ctx.Field(5), 8) + FitWidth(ctx.Field(4), 8) + UidField(ctx));
    ctx.SetLog(DeskUnionLog(ctx));
    return;
  }
  if (std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")})) {
    answer->Add("waiterid", ctx.Field(1));
  }
}

// The front desk splits tables itself; devices only need the request acknowledged.
void DeskDivide(CommandContext& ctx) { ctx.Answer(); }

void callwaiter(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("HJ");
    AddTFileLine(ctx, FitWidth(ctx.Field(2), 8) + UidField(ctx));
    const std::string note = ctx.Named("param1");
    // The call note gets its own line only when param1 is not empty.
    if (!note.empty()) AddTFileLine(ctx, note);
    ctx.SetLog(CallLog(ctx));
    return;
  }
  // AnswerWithMessage adds the front desk's line to the log text of the request.
  ctx.SetLog(CallLog(ctx));
  ctx.AnswerWithMessage();
}

}  // namespace orvanta::waiterhub::commands
