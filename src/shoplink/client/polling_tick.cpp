#include "shoplink/client/polling_tick.h"

#include <stdexcept>

#include "shoplink/bridge/bill_document.h"
#include "shoplink/bridge/gbk_fields.h"
#include "shoplink/store/raw_printer.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/utf8.h"

namespace orvanta::shoplink::client {
namespace {

constexpr char kStoreTimeOut[] = "门店超时！";
constexpr char kUnreadableOrder[] = "订单无法读取：";

// A value from the platform as a GBK column of `width` bytes.
std::string Column(std::string_view utf8, int width) {
  return text::FitWidth(bridge::GbkField(utf8), width);
}

std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// The hint confirmed to the platform: the front desk's answer from its second line on, joined.
std::string HintOf(const std::vector<std::string>& answer) {
  std::string hint;
  for (std::size_t i = 1; i < answer.size(); ++i) hint += text::GbkToUtf8(answer[i]);
  return Trimmed(hint);
}

}  // namespace

std::string SettlementLine(const bridge::TO2Pay& pay) {
  return Column(pay.FDOid, 8) + Column(pay.Fdeskid, 7) + Column(pay.FPayamt, 7) + " " +
         Column(pay.Fpay_wx, 7) + "       " +
         Column(pay.Ftime.substr(text::Utf8SuffixStart(pay.Ftime, 8)), 8) + " " +
         Column(pay.Fpay_co, 7) + Column(pay.Fpay_mc, 7) + Column(pay.Fpay_pt, 7);
}

bool SettledByFrontDesk(const std::vector<std::string>& answer) {
  static const std::string success = bridge::Gbk("成功");
  return answer.size() >= 2 && answer[1].find(success) != std::string::npos;
}

PollingTick::PollingTick(TWXClient& client, store::LocalStore& store,
                         const catalogue::TMenuList& menu, const catalogue::TZuotList& tables,
                         FrontDeskSender* sender)
    : Print(
          [](std::string_view data, std::string_view printer) { store::PrintRaw(data, printer); }),
      client_(client),
      store_(store),
      menu_(menu),
      tables_(tables),
      sender_(sender),
      book_(store),
      unknownRequests_(store.Log(), "未知账单请求") {}

void PollingTick::Log(std::string_view text) const { store_.Log().Event(text); }

bool PollingTick::Run(const settings::BridgeSettings& settings) {
  if (client_.FisBusy()) return false;
  detail_.clear();
  attention_ = false;
  if (!settings.CanPoll()) {
    label_ = kLabelNoAccount;
    return true;
  }
  refused_.clear();
  // A call that found the platform unreachable shows, whatever else the tick did.
  const std::uint64_t failuresBefore = client_.FailureCount();
  const auto platformFailed = [&] { return client_.FailureCount() != failuresBefore; };
  std::string step = "1";
  try {
    client_.SetAccess(AccessOf(settings));
    if (client_.iwxGetNotify() > 0 && OnNotice) OnNotice();
    step = "2";
    if (client_.iwxGetOrderList() > 0) DoiwxOrder2WX(settings);
    step = "3";
    if (client_.iwxGetCashRequest(store_) > 0) DoiwxCash2WX();
    step = "4";
    if (platformFailed()) {
      const PlatformFailure& failure = client_.LastFailure();
      label_ = kLabelFault + failure.brief;
      detail_ = kLabelFault + failure.func + ": " + failure.error;
    } else if (!refused_.empty()) {
      label_ = std::to_string(refused_.size()) + "笔付款未结账！";
      for (const std::string& line : refused_) detail_ += (detail_.empty() ? "" : "\n") + line;
      attention_ = true;
    } else if (Received()) {
      label_ =
          "收到订单" + std::to_string(iOrderCount) + " 付款" + std::to_string(iCashCount) + "笔";
      attention_ = true;
    } else {
      label_ = kLabelOnline;
    }
  } catch (const std::exception& e) {
    Log(step + " 异常：" + store::ForLog(e.what()));
    label_ = kLabelFault;
    if (platformFailed()) label_ += client_.LastFailure().brief;
    detail_ = step + " 异常：" + store::ForLog(e.what());
  }
  return true;
}

void PollingTick::RecoverInterruptedExchange() {
  if (sender_ == nullptr) return;
  for (const HandOffBook::InFlight& left : book_.Sending()) {
    if (left.request.empty()) continue;
    const FrontDeskSender::LeftBehind found = sender_->LeftBehindFor(left.request);
    if (found.state == FrontDeskSender::LeftBehind::kNotWritten) {
      // Died before the request file was written: the front desk never saw it, it goes again.
      if (left.order) {
        book_.SetOrderStage(left.id, Stage::kNone);
      } else {
        book_.SetPaymentStage(left.id, Stage::kNone);
      }
      Log("上次退出前未送前台，重新处理..." + store::ForLog(left.id));
      continue;
    }
    const std::string code = left.order ? "DC" : "DCJZ";
    const std::vector<std::string>& answer = found.answer;
    if (found.state != FrontDeskSender::LeftBehind::kAnswered || answer.empty() ||
        answer.front().substr(0, answer.front().find(' ')) != code) {
      continue;  // its fate is unknown: the tick leaves it to a person
    }
    if (left.order) {
      book_.SetOrderStage(left.id, Stage::kAnswered, HintOf(answer));
    } else if (SettledByFrontDesk(answer)) {
      book_.SetPaymentStage(left.id, Stage::kAnswered);
    } else {
      book_.SetPaymentRefused(left.id, HintOf(answer));
      Log("结账失败，不报网上付款..." + store::ForLog(left.id) + " " +
          store::ForLog(HintOf(answer)));
    }
    Log("上次退出前已送前台，应答已到..." + store::ForLog(left.id));
  }
}

void PollingTick::DoiwxOrder2WX(const settings::BridgeSettings& settings) {
  const std::vector<std::string> ids = client_.Orders();
  for (const std::string& id : ids) {
    if (!HandOffOrder(id, settings)) return;
  }
}

// One order; false stops the hand-off for this tick.
bool PollingTick::HandOffOrder(const std::string& id, const settings::BridgeSettings& settings) {
  const Stage stage = book_.OrderStage(id);
  bridge::TO2Order known;
  known.FOrderID = id;
  // Left to a person, or refused as unreadable: never sent again.
  if (stage == Stage::kAbandoned || stage == Stage::kRefused) return true;
  if (stage == Stage::kSending) {
    // Sent before a restart without an answer: the front desk may hold it already.
    Log("订单未确认，不再重发..." + store::ForLog(id));
    client_.iwxConfirmOrder(known, -1, kStoreTimeOut, "");
    book_.SetOrderStage(id, Stage::kAbandoned);
    return true;
  }
  if (stage == Stage::kAnswered || stage == Stage::kConfirmed) {
    // Placed already: only the platform still has to hear it.
    const std::string hint = book_.OrderHint(id);
    if (!client_.iwxConfirmOrder(known, 2, "", hint).empty()) {
      book_.SetOrderStage(id, Stage::kConfirmed);
    }
    Log("确认订单..." + store::ForLog(hint));
    return true;
  }

  bridge::TO2Order* order = client_.iwxGetOrder(id, store_, menu_, tables_);
  if (order == nullptr && !client_.UnreadableOrder().empty()) {
    RefuseUnreadable(id, client_.UnreadableOrder());
    return true;
  }
  if (order == nullptr) throw std::runtime_error("订单读取失败 " + store::ForLog(id));
  ++iOrderCount;
  Log("收到订单..." + store::ForLog(order->FOrderID) + " 金额:" + order->FTotal.ToString());

  std::string hint;
  if (sender_ == nullptr) {
    if (settings.localPrint) {
      Print(order->PrePrintText("", store_.Log().Now()), settings.defaultPrinter);
    }
  } else {
    std::vector<std::string> lines;
    if (settings.orderKT && stage != Stage::kTableOpened) {
      lines = order->PreKTLines();
      if (!sender_->Send(lines)) {
        client_.iwxConfirmOrder(*order, -1, kStoreTimeOut, "");
        Log("开台未处理...");
        return false;
      }
      book_.SetOrderStage(id, Stage::kTableOpened);
    }
    lines.clear();
    order->PreDCText(lines);
    bool sent = false;
    const auto sending = [&](const std::string& request) {
      book_.SetOrderSending(id, request);
      sent = true;
    };
    const auto placed = [&](const std::vector<std::string>& answer) {
      book_.SetOrderStage(id, Stage::kAnswered, HintOf(answer));
    };
    if (!sender_->Send(lines, sending, placed)) {
      client_.iwxConfirmOrder(*order, -1, kStoreTimeOut, "");
      // Only a request the front desk was told of is never sent again.
      if (sent) book_.SetOrderStage(id, Stage::kAbandoned);
      Log("订单未处理...");
      return false;
    }
    hint = HintOf(lines);
  }
  hint = Trimmed(hint);
  book_.SetOrderStage(id, Stage::kAnswered, hint);
  if (!client_.iwxConfirmOrder(*order, 2, "", hint).empty()) {
    book_.SetOrderStage(id, Stage::kConfirmed);
  }
  Log("确认订单..." + store::ForLog(hint));
  return true;
}

void PollingTick::NoteRefused(const bridge::TO2Pay& pay, const std::string& answer) {
  refused_.push_back("付款" + store::ForLog(pay.Fid, 40) + " 桌台" +
                     store::ForLog(pay.Fdeskid, 20) + " 金额" + store::ForLog(pay.FPayamt, 20) +
                     "：" + store::ForLog(answer, 120));
}

// The platform's document of the order cannot be read, and will read the same at the next fetch:
// the order is refused with the reason, once, and the hand-off goes on with the next one. The
// platform may go on listing it; the book passes it by.
void PollingTick::RefuseUnreadable(const std::string& id, const std::string& why) {
  bridge::TO2Order known;
  known.FOrderID = id;
  const std::string info = kUnreadableOrder + store::ForLog(why);
  if (!client_.iwxConfirmOrder(known, -1, info, "").empty()) {
    book_.SetOrderStage(id, Stage::kRefused);
  }
  Log("订单无法读取，已拒绝..." + store::ForLog(id));
}

void PollingTick::DoiwxCash2WX() {
  for (int i = 0; i < client_.Paylist().Count(); ++i) {
    const bridge::TO2Pay pay = client_.Paylist()[i];
    if (!AnswerPayment(pay)) break;
  }
  unknownRequests_.Summarise();
}

// One payment request; false stops the answers for this tick.
bool PollingTick::AnswerPayment(const bridge::TO2Pay& pay) {
  if (sender_ == nullptr) {
    client_.iwxPostCash(pay.Fid, pay.Fdeskid);
    ++iCashCount;
    Log("支付：" + store::ForLog(pay.Fid) + " 付款：" + store::ForLog(pay.FPayamt));
    return true;
  }
  std::vector<std::string> lines;
  if (pay.Fstate == 0) {
    Log("调账单..." + store::ForLog(pay.Fdeskid));
    lines = {"ZDCX 0000", bridge::GbkField(pay.Fdeskid)};
  } else if (pay.Fstate == 2 || pay.Fstate == 3) {
    const Stage stage = book_.PaymentStage(pay.Fid);
    if (stage == Stage::kAbandoned) return true;  // left to a person, said once
    if (stage == Stage::kRefused) {
      // Said once when the front desk refused it; shown while the platform lists it.
      NoteRefused(pay, book_.PaymentAnswer(pay.Fid));
      return true;
    }
    if (stage == Stage::kSending) {
      Log("付款单未确认，不再重复结账..." + store::ForLog(pay.Fid));
      book_.SetPaymentStage(pay.Fid, Stage::kAbandoned);
      return true;
    }
    if (stage == Stage::kNone) {
      Log("付款单..." + store::ForLog(pay.Fdeskid) + " 金额:" + store::ForLog(pay.FPayamt));
      lines = {"DCJZ 0000", SettlementLine(pay)};
      bool sent = false;
      const auto sending = [&](const std::string& request) {
        book_.SetPaymentSending(pay.Fid, request);
        sent = true;
      };
      const auto answered = [&](const std::vector<std::string>& answer) {
        if (SettledByFrontDesk(answer)) {
          book_.SetPaymentStage(pay.Fid, Stage::kAnswered);
        } else {
          book_.SetPaymentRefused(pay.Fid, HintOf(answer));
        }
      };
      if (!sender_->Send(lines, sending, answered)) {
        if (sent) book_.SetPaymentStage(pay.Fid, Stage::kAbandoned);
        Log("账单超时...");
        return false;
      }
      if (!SettledByFrontDesk(lines)) {
        // A refusal is no payment (the book has it from `answered`): the platform is not told, a
        // person settles it.
        Log("结账失败，不报网上付款..." + store::ForLog(pay.Fid) + " " +
            store::ForLog(HintOf(lines)));
        NoteRefused(pay, HintOf(lines));
        return true;
      }
      book_.SetPaymentStage(pay.Fid, Stage::kAnswered);
    }
    const std::string answer = client_.iwxPostCash(pay.Fid, pay.Fdeskid);
    if (!answer.empty()) book_.SetPaymentStage(pay.Fid, Stage::kConfirmed);
    if (stage == Stage::kNone) ++iCashCount;
    Log("已付款..." + store::ForLog(answer));
    return true;
  } else {
    unknownRequests_.Event("未知账单请求..." + std::to_string(pay.Fstate));
    return true;
  }
  if (!sender_->Send(lines)) {
    Log("账单超时...");
    return false;
  }
  const std::string bill = bridge::GetBillFromZdcx(pay, lines, menu_);
  const std::string answer =
      client_.iwxPostBill(pay.Fid, bill.empty() ? "-1" : "1", bill.empty() ? kNoBill : bill);
  Log("返回账单..." + store::ForLog(answer));
  return true;
}

}  // namespace orvanta::shoplink::client
