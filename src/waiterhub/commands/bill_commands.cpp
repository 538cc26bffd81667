/*
 * Answers a device's bill query. GetZuotDetail runs both to send the request and, once the context
 * holds the front desk's answer, to read it. On the request pass it checks the table number and
 * answers a reserved table at once. Otherwise it starts a ZDCX request file that holds the table
 * and the device id. On the answer pass AnswerBill reads the R-file lines with ReadBill and builds
 * the device's answer according to the bill kind. Every non-error kind ends with AddBillTail,
 * which adds the sold-out list, the device's next order number and the remark.
 */
#include "waiterhub/commands/bill_commands.h"

#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/bill_text.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/guest_commands.h"
#include "waiterhub/commands/qr_payment_commands.h"
#include "waiterhub/commands/settle_commands.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/protocol/command_table.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::CommandTable;

namespace {

using text::FitWidth;

// The sold-out list is the front desk's file; a larger one is not read.
constexpr std::size_t kMaxSellOutBytes = 1u << 20;

// The table number is the request's deskid field, and it also serves as the answer's bill number.
std::string Table(const CommandContext& ctx) { return ctx.Named("deskid"); }

// The table list knows the table as reserved ("4", from the last table states).
bool Reserved(CommandContext& ctx, const std::string& table) {
  // Without a loaded catalogue no table counts as reserved, so the query goes on to the front
  // desk.
  if (!ctx.HasCatalogue()) return false;
  catalogue::TZuotList& tables = ctx.Catalogue().GetZuotList();
  // An unknown table gives a negative index, and that check guards the subscript.
  const int index = tables.IndexOf(table);
  return index >= 0 && tables[index].Stat == "4";
}

// The sold-out list; nothing when the file cannot be read.
void AddSellOut(CommandContext& ctx, AnswerNode& answer) {
  const std::optional<std::string> bytes = platform::ReadFile(
      platform::ResolveName(ctx.ProgramFolder(), kSellOutFile), kMaxSellOutBytes);
  // Without bytes the answer gets no sellout node at all, not an empty one.
  if (!bytes) return;
  AnswerNode list = answer.Add("sellout");
  // Blank lines of the file are skipped by ReadSellOutLines, so each gds child stands for a line
  // with content.
  for (const SellOutLine& line : ReadSellOutLines(*bytes)) {
    list.Add("gds", line.code).Set("qty", line.qty).Set("txt", line.name);
  }
}

// What follows every bill answer: the sold-out list, the device's next order number, the remark.
void AddBillTail(CommandContext& ctx, AnswerNode& answer, const std::string& remark) {
  AddSellOut(ctx, answer);
  // GetFDishCount takes no device id, so it is read only after SetIndexOfID has found this device;
  // an unknown device gets dishid 0.
  const std::int64_t next =
      ctx.Registry().SetIndexOfID(ctx.DeviceUid()) >= 0 ? ctx.Registry().GetFDishCount() : 0;
  answer.Add("dishid", std::to_string(next));
  // The memo node is omitted, not sent empty, when the bill has no remark.
  if (!remark.empty()) answer.Add("memo", remark);
}

// Rows keep the bill's order; when no line had a price, the last row carries the price ReadBill
// derived from the total.
void AddRows(AnswerNode& answer, const std::vector<BillRow>& rows) {
  for (const BillRow& row : rows) {
    answer.Add("row")
        .Set("id", row.id)
        .Set("gds", row.gds)
        .Set("Var", row.var)
        .Set("qty", row.qty)
        .Set("dw", row.dw)
        .Set("stat", row.stat)
        .Set("Void", row.voided)
        .Set("Exp", row.exp)
        .Set("fs", row.fs)
        .Set("kw", row.kw)
        .Set("prc", row.prc)
        .Set("time", row.time)
        .Set("usr", row.usr);
  }
}

void AnswerBill(CommandContext& ctx) {
  const std::string table = Table(ctx);
  const std::string head = ctx.RLine(2);
  // Without a catalogue, ReadBill gets an empty menu and no free-name code: unmarked dish lines
  // are then dropped and marked ones keep their name in kw with an empty code.
  const catalogue::TMenuList* menu = ctx.HasCatalogue() ? &ctx.Catalogue().MenuList() : nullptr;
  const catalogue::TMenuList empty(catalogue::Variant::Waiterhub);
  const BillReading bill =
      ReadBill(ctx.RLines(), menu ? *menu : empty, menu ? menu->CustCaipID : "");

  switch (bill.kind) {
    case BillKind::Refused:
    case BillKind::FrontDeskError: {
      // Refused logs the head after the existing log, while FrontDeskError logs every line after
      // the first, since its error was found in a later line.
      const std::string log =
          ctx.LogText() + (bill.kind == BillKind::Refused ? head : ctx.RLinesAfterFirst());
      ctx.Fail(bill.message);
      ctx.SetLog(log);
      return;
    }
    case BillKind::EmptyTable: {
      AnswerNode answer = ctx.Answer();
      // An empty table answers state 1 with zero guests and no rows.
      answer.Add("desk", table)
          .Set("rens", "0")
          .Set("waiter", "")
          .Set("bill", table)
          .Set("state", "1");
      ctx.SetLog(head);
      return AddBillTail(ctx, answer, "");
    }
    case BillKind::NoConsumption:
    case BillKind::Message: {
      AnswerNode answer = ctx.Answer();
      if (bill.kind == BillKind::NoConsumption) {
        // An opened table without dishes gets state 6, the same as a bill, but no rows.
        answer.Add("desk", table)
            .Set("rens", "0")
            .Set("waiter", "")
            .Set("bill", table)
            .Set("state", "6");
      } else {
        // Any other status line reaches the device as msg, without guests or state.
        answer.Add("desk", table).Set("bill", table).Set("msg", head);
      }
      ctx.SetLog(Gbk("R1：") + head);
      return AddBillTail(ctx, answer, "");
    }
    case BillKind::Bill: {
      AnswerNode answer = ctx.Answer();
      AnswerNode desk = answer.Add("desk", table);
      // The guest count is "0" when the head has no number after 人数.
      desk.Set("rens", bill.guests).Set("waiter", "").Set("bill", table).Set("state", "6");
      // The pay attribute appears only when the head has a number after 实收.
      if (bill.received) desk.Set("pay", *bill.received);
      AddRows(answer, bill.rows);
      ctx.SetLog(head);
      return AddBillTail(ctx, answer, bill.remark);
    }
  }
}

}  // namespace

void GetZuotDetail(CommandContext& ctx) {
  // On the answer pass all reading goes to AnswerBill; the checks below apply only to the request.
  if (ctx.HasAnswer()) return AnswerBill(ctx);
  const std::string table = Table(ctx);
  // A blank or whitespace-only deskid fails before any request file is begun.
  if (text::Trim(table).empty()) return ctx.Fail(Gbk("没有台号，请选择桌台！"));
  if (Reserved(ctx, table)) {
    // A reserved table has no bill yet: answered without the front desk.
    AnswerNode answer = ctx.Answer();
    // A reserved table gets state 4 and the sold-out list, but no dishid or memo, unlike
    // AddBillTail.
    answer.Add("desk", table).Set("rens", "").Set("bill", table).Set("state", "4").Set("time", "");
    AddSellOut(ctx, answer);
    ctx.SetLog(Gbk(" 桌台状态[预订]"));
    return;
  }
  ctx.BeginTFile("ZDCX", true);
  // The request line is two fixed-width fields: the table in 8 bytes, then the device id in 7.
  AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(ctx.DeviceUid(), 7));
  ctx.SetLog(Gbk("查询") + table);
}

void UpdateMenu(CommandContext& ctx) { GetZuotDetail(ctx); }

void RebateXiaof(CommandContext& ctx) { ctx.Answer(); }

void RegisterBillCommands(CommandTable& table) {
  // One handler can serve two names: deskdetail and updatemenu both end in GetZuotDetail.
  table.Register("deskdetail", GetZuotDetail);
  table.Register("updatemenu", UpdateMenu);
  table.Register("payadddish", PayAddMenu);
  table.Register("cardxiaof", HuiykXiaof);
  table.Register("jies", JiesXiaof);
  table.Register("rebatexiaof", RebateXiaof);
  table.Register("share", ShareDishs);
  table.Register("game", GameCode);
  table.Register("pingj", CustomerEval);
  table.Register("prepay", PrePay);
  table.Register("checkpay", CheckPay);
}

}  // namespace orvanta::waiterhub::commands
