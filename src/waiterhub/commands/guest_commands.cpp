/*
 * Each guest command is called twice. Without an answer it writes a front-desk T-file (FENX, GAME
 * or KHPJ) whose first line starts with the table fitted to 8 columns. Once the front desk has
 * answered (HasAnswer), the answer's lines decide what the device gets back. The request's
 * positional fields give the waiter and the table; its named values carry the free texts and
 * ratings.
 */
#include "waiterhub/commands/guest_commands.h"

#include <string>

#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;

namespace {

using text::FitWidth;

// Request field positions of the waiter and the table.
constexpr int kWaiter = 1;
constexpr int kTable = 2;

// A device's free text on a line of its own, at most kMaxFreeTextBytes.
std::string LongText(std::string_view text) { return text::CopyWhole(text, 1, kMaxFreeTextBytes); }

bool HoldsWord(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

std::string OperatorAndTable(const CommandContext& ctx) {
  return Gbk("操作员[") + ctx.Field(kWaiter) + Gbk("], 桌台[") + ctx.Field(kTable) + "]";
}

// Joins all answer lines and searches them for "成功" or "完成"; without either, the log text, which
// now holds the lines after the first, becomes both the failure message and the log line.
void AnswerShare(CommandContext& ctx) {
  std::string whole;
  for (const std::string& line : ctx.RLines()) whole += line + "\n";
  ctx.AppendLog(ctx.RLinesAfterFirst());
  if (!HoldsWord(whole, Gbk("成功")) && !HoldsWord(whole, Gbk("完成"))) {
    const std::string log = ctx.LogText();
    ctx.Fail(log);
    ctx.SetLog(log);
    return;
  }
  AnswerNode answer = ctx.Answer();
  answer.Add("waiterid", ctx.Field(kWaiter));
  answer.Add("deskid", ctx.Field(kTable));
}

// Line 3 of the GAME answer: entries "address,name" or "address" separated by "|". A caption
// seldom holds a comma, an address may: the last comma separates them.
void AnswerGame(CommandContext& ctx) {
  AnswerNode answer = ctx.Answer();
  // stat is "1" only when the second answer line starts with '2'.
  answer.Add("stat", ctx.RLine(2).starts_with('2') ? "1" : "0");
  // An answer of two lines or fewer carries no entries, so only stat is sent.
  if (ctx.RLines().size() <= 2) return;
  for (const std::string& entry : text::SplitText(ctx.RLine(3), "|")) {
    const std::size_t comma = entry.rfind(',');
    if (comma == std::string::npos) {
      answer.Add("url", entry);
    } else {
      answer.Add("url", entry.substr(0, comma)).Set("name", entry.substr(comma + 1));
    }
  }
}

}  // namespace

void ShareDishs(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerShare(ctx);
  ctx.BeginTFile("FENX");
  AddTFileLine(ctx, FitWidth(ctx.Field(kTable), 8) + LongText(ctx.Named("param2")));
  AddTFileLine(ctx, LongText(ctx.Named("param1")));
  ctx.SetLog(Gbk(" 分享, ") + OperatorAndTable(ctx));
}

void GameCode(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerGame(ctx);
  ctx.BeginTFile("GAME", true);
  AddTFileLine(ctx, FitWidth(ctx.Field(kTable), 8));
  ctx.SetLog(Gbk("读取二维码, ") + OperatorAndTable(ctx));
}

void CustomerEval(CommandContext& ctx) {
  // Any front-desk answer is passed back as a failure carrying its lines after the first, and is
  // logged as such.
  if (ctx.HasAnswer()) {
    const std::string message = ctx.RLinesAfterFirst();
    ctx.Fail(message);
    ctx.SetLog(message);
    return;
  }
  ctx.BeginTFile("KHPJ", true);
  // The four ratings are each fitted to 5 columns after the table's 8, making a 28-column line;
  // the suggestion follows on its own line.
  AddTFileLine(ctx, FitWidth(ctx.Field(kTable), 8) + FitWidth(ctx.Named("ztpf"), 5) +
                        FitWidth(ctx.Named("kouw"), 5) + FitWidth(ctx.Named("fwzl"), 5) +
                        FitWidth(ctx.Named("cthj"), 5));
  AddTFileLine(ctx, LongText(ctx.Named("yjjy")));
  ctx.SetLog(Gbk("客户评价, 桌台[") + ctx.Field(kTable) + "]");
}

}  // namespace orvanta::waiterhub::commands
