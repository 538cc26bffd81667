/*
 * Each handler is called twice per request. The first call, without a front-desk answer, writes
 * the T-file; the second call, with the answer, sets the log and answers the device.
 */
#include "waiterhub/commands/print_commands.h"

#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandContext;

namespace {

using text::FitWidth;

// Field 2 holds the bill number.
std::string PrintBillLog(const CommandContext& ctx) { return Gbk("打印帐单,编号:") + ctx.Field(2); }

}  // namespace

void PrintBill(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("DJZD");
    // The DJZD line is the bill number from field 2, fitted to 8 bytes, followed by the device UID
    // field.
    AddTFileLine(ctx, FitWidth(ctx.Field(2), 8) + UidField(ctx));
    ctx.SetLog(PrintBillLog(ctx));
    return;
  }
  ctx.SetLog(PrintBillLog(ctx));
  // PrintBill answers with the front desk's message, whereas PrintAllMenu fails with the front
  // desk's text.
  ctx.AnswerWithMessage();
}

void PrintAllMenu(CommandContext& ctx) {
  if (!ctx.HasAnswer()) {
    ctx.BeginTFile("DKYD");
    // The order list takes its number from field 1, not field 2 as the bill does.
    AddTFileLine(ctx, FitWidth(ctx.Field(1), 8) + UidField(ctx));
    ctx.SetLog(Gbk("打印客单,编号:") + ctx.Field(1));
    return;
  }
  // The device shows the front desk's text whatever it says.
  const std::string text = ctx.RLinesAfterFirst();
  ctx.Fail(text);
  ctx.SetLog(text);
}

}  // namespace orvanta::waiterhub::commands
