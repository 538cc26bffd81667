/*
 * Writes the kitchen and cashier T-files for dishes already ordered and reads the front desk's
 * answers to them. hasten, ModifyQty and RebateDish are each called first without an answer, when
 * they write the T-file. Called again with the answer, each passes it to SucceedOnWords looking
 * for "成功" or "完成", and adds the waiter and a second request field to the answer node it returns.
 * The notice text alone chooses the T-file code and the line layout, through NoticeCode.
 */
#include "waiterhub/commands/kitchen_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/order_settings.h"
#include "waiterhub/commands/order_values.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::WordScope;

namespace {

using text::FitWidth;

std::string NoticeLog(const CommandContext& ctx) {
  return Gbk(" 通知, 编号[") + ctx.Field(2) + "]" + Gbk(" , 操作员[") + ctx.Field(1) + "]";
}

std::string RebateLog(const CommandContext& ctx) {
  return Gbk(" 赠送, 菜品编号[") + ctx.Field(4) + "]" + Gbk(" , 操作员[") + ctx.Field(1) + "]";
}

// Request fields: 2 the notice number, 3 the table, 6 the notice text. TPJS and GT send a single
// line, TPJS with the number 10 wide; ZZCC puts the device UID field where the number goes; CPCC
// sends the number and then the text.
void SendNotice(CommandContext& ctx) {
  const std::string number = ctx.Field(2);
  const std::string table = ctx.Field(3);
  const std::string notice = ctx.Field(6);
  const std::string code = NoticeCode(notice);
  ctx.BeginTFile(code);
  if (code == "TPJS") {
    AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(number, 10));
  } else if (code == "GT") {
    AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(number, 8));
  } else if (code == "ZZCC") {
    AddTFileLine(ctx, FitWidth(table, 8) + UidField(ctx));
    AddTFileLine(ctx, notice);
  } else {
    AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(number, 8));
    AddTFileLine(ctx, notice);
  }
  ctx.SetLog(NoticeLog(ctx));
}

void SendFreeDish(CommandContext& ctx) {
  const std::string table = ctx.Field(2);
  const std::string dish = ctx.Field(4);
  const std::string passedOn = ctx.Field(5);
  // The settings file is read on each request, so a change of NewZengs applies to the next free
  // dish.
  if (ReadOrderSettings(ctx.ProgramFolder()).newZengs) {
    const std::string quantityText = ctx.Named("qty");
    const std::optional<text::Currency> quantity = ParseQuantity(quantityText);
    // Failing here returns before BeginTFile, so a bad quantity sends nothing to the front desk
    // and sets no log.
    if (!quantity) return ctx.Fail(Gbk("赠送数量不正确：") + dish + " " + quantityText);
    ctx.BeginTFile("ZS");
    // Long layout: table 8, dish 11, quantity with four decimals 9, five spaces, field 5 11, then
    // the UID field.
    AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(dish, 11) +
                          FitWidth(FourDecimals(*quantity), 9) + std::string(5, ' ') +
                          FitWidth(passedOn, 11) + UidField(ctx));
  } else {
    ctx.BeginTFile("ZS");
    // Short layout: table 8, dish 6, field 5 5 and the operator of field 1 6.
    AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(dish, 6) + FitWidth(passedOn, 5) +
                          FitWidth(ctx.Field(1), 6));
  }
  ctx.SetLog(RebateLog(ctx));
}

}  // namespace

const char* NoticeCode(std::string_view notice) {
  // Converted to UTF-8 first, because the literals compared against are UTF-8 in the source.
  const std::string text = text::GbkToUtf8(notice);
  if (text == "停品计时") return "TPJS";
  if (text == "勾挑" || text == "划菜") return "GT";
  // Searched in whole characters: the bytes of 整 may also straddle two other characters.
  if (text.find("整") != std::string::npos) return "ZZCC";
  return "CPCC";
}

void hasten(CommandContext& ctx) {
  if (!ctx.HasAnswer()) return SendNotice(ctx);
  // The waiter and the notice number (field 2) are added only when SucceedOnWords returns a node.
  if (std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")})) {
    answer->Add("waiterid", ctx.Field(1));
    answer->Add("xiaofmxid", ctx.Field(2));
  }
}

void ModifyQty(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("ZLQR");
    // Field 2 fitted to 8, field 4 to 22 and field 5 to 8.
    AddTFileLine(
        ctx, FitWidth(ctx.Field(2), 8) + FitWidth(ctx.Field(4), 22) + FitWidth(ctx.Field(5), 8));
    ctx.SetLog(Gbk("重量确认"));
    return;
  }
  if (std::optional<AnswerNode> answer =
          ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")}, WordScope::WholeText)) {
    answer->Add("waiterid", ctx.Field(1));
    answer->Add("deskid", ctx.Field(2));
  }
}

void RebateDish(CommandContext& ctx) {
  if (!ctx.HasAnswer()) return SendFreeDish(ctx);
  if (std::optional<AnswerNode> answer = ctx.SucceedOnWords({Gbk("成功"), Gbk("完成")})) {
    answer->Add("waiterid", ctx.Field(1));
    answer->Add("deskid", ctx.Field(2));
  }
}

// The front desk moves dishes between tables itself; devices only need the request acknowledged.
void MoveDish(CommandContext& ctx) { ctx.Answer(); }

}  // namespace orvanta::waiterhub::commands
