/*
 * Answers the bill, settlement, member card, sharing, QR page and evaluation codes for the front
 * desk. One BillDesk, shared by the closures InstallBillLogic binds, reads tables from the
 * TableBook, totals and received amounts from the ConsumptionBook, and balances from the CardBook.
 * It appends settlements, shares and evaluations to the BillRecords it returns. Settling checks
 * the table, parses payments and verifies every amount and card before any balance is deducted. It
 * then books the received amount, and a fully paid table is recorded and released through
 * ReleaseTable. Settle can also book dishes first through the desk's DC logic and undoes them when
 * it refuses.
 */
#include "bill_desk.h"

#include <iostream>

#include "answer_logic.h"
#include "bill_writer.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

using text::Currency;
using text::FitWidth;
using Lines = std::vector<std::string>;

constexpr std::size_t kMaxQrFileBytes = std::size_t{64} * 1024;
constexpr std::size_t kMaxSuggestionBytes = 400;
constexpr std::size_t kMaxShareBytes = 200;
constexpr std::size_t kMaxRecords = 1000;  // of each kind; the oldest go first

// With kMaxRecords already stored, the oldest record is dropped before the new one is appended, so
// the count never exceeds the limit.
template <typename T>
void Keep(std::vector<T>& records, T record) {
  if (records.size() >= kMaxRecords) records.erase(records.begin());
  records.push_back(std::move(record));
}

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

std::string Header(const Command& c) { return FitWidth(c.code, 5) + c.device; }

std::string Line(const Command& c, std::size_t i) { return i < c.lines.size() ? c.lines[i] : ""; }

std::string Col(std::string_view line, int first, int width) {
  return std::string(text::Column(line, first, width));
}

std::string Label(const Table& t) { return t.name.empty() ? t.id : t.name; }

// Appends the currency word to the amount's text.
std::string Yuan(Currency value) { return value.ToString() + G("元"); }

// An amount of money given in a command: empty is zero; anything else must be a number >= 0.
std::optional<Currency> Amount(const std::string& text) {
  if (text.empty()) return Currency();
  const std::optional<Currency> value = Currency::Parse(text);
  if (!value || *value < Currency()) return std::nullopt;
  return value;
}

class BillDesk {
 public:
  BillDesk(FrontDesk& desk, std::shared_ptr<TableBook> tables,
           std::shared_ptr<ConsumptionBook> consumption, std::shared_ptr<CardBook> cards,
           QrPages qrPages)
      : desk_(desk),
        tables_(std::move(tables)),
        book_(std::move(consumption)),
        cards_(std::move(cards)),
        qrPages_(std::move(qrPages)),
        records_(std::make_shared<BillRecords>()) {}

  std::shared_ptr<BillRecords> Records() const { return records_; }

  // A free or reserved table has no bill. Otherwise the header comes before the lines WriteBill
  // makes from the table's total, its guests, the amount received so far and its consumption
  // lines.
  Lines Bill(const Command& c) {
    const std::string name = Col(Line(c, 0), 1, 8);
    const Table* table = tables_->Find(name);
    if (!table) return {Header(c), G("错误：桌台不存在：") + name};
    if (table->state == TableState::Free)
      return {Header(c), G("桌台[") + Label(*table) + G("]空台")};
    if (table->state == TableState::Reserved) {
      return {Header(c), G("桌台[") + Label(*table) + G("]已预订，未开台")};
    }
    BillHead head{.table = Label(*table),
                  .total = book_->Total(table->id),
                  .guests = table->guests,
                  .received = Received(table->id)};
    // A table merged into another names its main table in the remark, when the book finds that
    // table.
    if (const Table* main = tables_->Find(table->mergedInto)) {
      head.remark = G("并入") + Label(*main);
    }
    Lines answer = WriteBill(head, book_->Lines(table->id));
    answer.insert(answer.begin(), Header(c));
    return answer;
  }

  // The first character of the second answer line tells the outcome: 3 for a table problem, 1 for
  // an unknown or locked card, 2 for a wrong password, 0 when read. An empty table name reads the
  // card without a table.
  Lines ReadCard(const Command& c) {
    const std::string first = Line(c, 0);
    const std::string name = Col(first, 1, 8);
    const std::string number = Col(first, 9, 15);
    const Table* table = nullptr;
    if (!name.empty()) {
      table = tables_->Find(name);
      if (!table) return {Header(c), "3 " + G("桌台不存在：") + name};
      if (table->state != TableState::InUse) {
        return {Header(c), "3 " + G("桌台[") + Label(*table) + G("]未开台")};
      }
    }
    const std::string tableId = table ? table->id : "";
    // The second command line carries the password. Read receives the table id, and CheckCard
    // later asks MayPay about the same table.
    switch (cards_->Read(number, Line(c, 1), tableId)) {
      case CardBook::Check::kUnknown:
        return {Header(c), "1 " + G("会员卡不存在：") + number};
      case CardBook::Check::kLocked:
        return {Header(c), "1 " + G("会员卡已停用（密码错误次数过多）：") + number};
      case CardBook::Check::kWrongPassword:
        return {Header(c), "2 " + G("会员卡密码不正确")};
      case CardBook::Check::kAccepted:
        break;
    }
    const MemberCard& card = *cards_->Find(number);
    // Without a table the total and the amount due are zero.
    const Currency total = table ? book_->Total(tableId) : Currency();
    const Currency due = table ? Due(tableId) : Currency();
    // The third line holds the table id, the total, a fixed "0" and the amount due in 8, 9, 9 and
    // 9 bytes. The fourth holds the card number, balance, type and holder in 15, 9, 10 and 20
    // bytes.
    return {Header(c), "0 " + G("读卡成功"),
            FitWidth(tableId, 8) + FitWidth(total.ToString(), 9) + FitWidth("0", 9) +
                FitWidth(due.ToString(), 9),
            FitWidth(card.number, 15) + FitWidth(card.balance.ToString(), 9) +
                FitWidth(card.type, 10) + FitWidth(card.holder, 20)};
  }

  Lines SettleWithCards(const Command& c) {
    const std::string name = Col(Line(c, 0), 1, 8);
    Table* table = nullptr;
    // Only a table in use can be settled with cards.
    if (Lines refusal = OpenTable(c, name, &table); !refusal.empty()) return refusal;
    if (c.lines.size() < 2) return Refuse(c, G("没有付款"));
    // Payment uid (8), amount (9), card (15); a payment without a card is cash.
    std::map<std::string, Currency> perCard;
    Currency sum, cash;
    for (std::size_t i = 1; i < c.lines.size(); ++i) {
      const std::string& line = c.lines[i];
      const std::optional<Currency> amount = Amount(Col(line, 9, 9));
      // Zero is refused here, although Amount reads an empty field as zero.
      if (!amount || *amount <= Currency())
        return Refuse(c, G("付款金额不正确：") + Col(line, 9, 9));
      const std::string number = Col(line, 18, 15);
      sum += *amount;
      if (number.empty()) {
        cash += *amount;
        continue;
      }
      // Each card must already have been read at this table with its password.
      if (Lines refusal = CheckCard(c, number, table->id); !refusal.empty()) return refusal;
      perCard[number] += *amount;
    }
    // All balances are checked before any is touched, so a refusal deducts nothing.
    for (const auto& [number, amount] : perCard) {
      const MemberCard& card = *cards_->Find(number);
      if (card.balance < amount) {
        return Refuse(c, G("会员卡") + number + G("余额不足（余额") + Yuan(card.balance) +
                             G("，需付") + Yuan(amount) + G("）"));
      }
    }
    const Currency due = Due(table->id);
    // Partial payment is allowed; only paying more than is still due is refused.
    if (sum > due) return Refuse(c, G("付款金额超过应付金额（应付") + Yuan(due) + G("）"));

    Lines answer = {Header(c)};
    Lines cardLines;
    for (const auto& [number, amount] : perCard) {
      MemberCard& card = *cards_->Find(number);
      card.balance -= amount;
      cardLines.push_back(G("会员卡") + number + G(" 扣款") + Yuan(amount) + G(" 余额") +
                          Yuan(card.balance) + "<br>");
    }
    if (cash > Currency()) cardLines.push_back(G("现金 ") + Yuan(cash) + "<br>");
    book_->AddReceived(table->id, sum);
    // The table stays open while money is owed, and the next payment sees the smaller due, since
    // Due subtracts what was received. Example: due 100, a card pays 60 and 40 remains; a later 40
    // in cash closes the table.
    if (sum < due) {
      answer.push_back(G("付款成功，还需支付") + Yuan(due - sum) + "<br>");
    } else {
      answer.push_back(G("结账成功") + "<br>");
      answer.push_back(G("桌台[") + Label(*table) + G("] 合计") + Yuan(book_->Total(table->id)) +
                       G(" 实收") + Yuan(Received(table->id)) + "<br>");
      // The settlement is labelled cash only when no card paid in this command.
      Close(*table, perCard.empty() ? G("现金") : G("会员卡"));
    }
    answer.insert(answer.end(), cardLines.begin(), cardLines.end());
    return answer;
  }

  Lines Settle(const Command& c) {
    const std::string first = Line(c, 0);
    // The online bridge settles a paid online bill with one line and no dishes: order (8),
    // table (7), amount paid (7), ... where a device's line has a blank at byte 16.
    if (c.lines.size() == 1 && first.size() > 16 && first[15] != ' ') return SettleOnline(c);

    const std::string name = Col(first, 1, 8);
    Table* table = tables_->Find(name);
    if (!table) return Refuse(c, G("桌台不存在：") + name);
    if (table->state == TableState::Reserved) {
      return Refuse(c, G("桌台[") + Label(*table) + G("]已预订"));
    }
    // Cash tendered (7) and the amount paid otherwise (10): by the card given (12), else by
    // other means (a QR payment); change comes from the cash only.
    const std::optional<Currency> cash = Amount(Col(first, 17, 7));
    if (!cash) return Refuse(c, G("现金金额不正确：") + Col(first, 17, 7));
    const std::optional<Currency> other = Amount(Col(first, 24, 10));
    if (!other) return Refuse(c, G("支付金额不正确：") + Col(first, 24, 10));
    // The card number sits at byte 47, after the 9-byte field at byte 38 that is passed on to the
    // ordering command.
    const std::string number = Col(first, 47, 12);

    // Ordering and settling is one step: a refusal leaves the table and its dishes as they were.
    const Table before = *table;
    const std::vector<ConsumptionLine> linesBefore = book_->Lines(table->id);
    auto refuse = [&](const std::string& reason) {
      *table = before;
      book_->Lines(table->id) = linesBefore;
      return Refuse(c, reason);
    };
    // A free table is opened with no waiter so dishes can be booked; on refusal the rollback
    // returns it to free.
    if (table->state == TableState::Free) {
      table->state = TableState::InUse;
      table->waiter = "";
    }
    if (c.lines.size() > 1) {
      // Dishes are booked by whatever logic the desk holds for DC. Its first line is the table
      // (8), the 7-byte field at byte 9 cut to 6, 23 blanks and the field at byte 38 (9), followed
      // by this command's dish lines. Without DC logic, or when its second answer line is not the
      // success word, the booking is undone.
      const AnswerLogic* order = desk_.LogicFor("DC");
      Command dc{.code = "DC", .header = FitWidth("DC", 5) + c.device, .device = c.device};
      dc.lines.push_back(FitWidth(table->id, 8) + FitWidth(Col(first, 9, 7), 6) +
                         std::string(23, ' ') + FitWidth(Col(first, 38, 9), 9));
      dc.lines.insert(dc.lines.end(), c.lines.begin() + 1, c.lines.end());
      const Lines booked = order ? (*order)(dc) : Lines{};
      if (booked.size() < 2 || booked[1] != G("点菜成功")) {
        return refuse(booked.size() >= 2 ? booked[1] : G("不能点菜"));
      }
    }
    // Due is taken after ordering, so newly booked dishes count; a table with nothing due is
    // refused.
    const Currency due = Due(table->id);
    if (!book_->HasLines(table->id) || due <= Currency()) {
      return refuse(G("桌台[") + Label(*table) + G("]没有消费"));
    }
    Currency nonCash = *other;
    MemberCard* card = nullptr;
    if (!number.empty()) {
      if (Lines refusal = CheckCard(c, number, table->id); !refusal.empty()) {
        // CheckCard's reason already carries Refuse's prefix; it is stripped because refuse adds
        // it again.
        return refuse(refusal[1].substr(G("结账失败：").size()));
      }
      card = cards_->Find(number);
      // A card without an amount pays what the cash leaves.
      if (nonCash == Currency() && *cash < due) nonCash = due - *cash;
      if (card->balance < nonCash) {
        return refuse(G("会员卡") + number + G("余额不足（余额") + Yuan(card->balance) +
                      G("，需付") + Yuan(nonCash) + G("）"));
      }
    }
    // Card or other payment may not exceed the due; cash may, and the excess becomes change.
    if (nonCash > due) return refuse(G("付款金额超过应付金额（应付") + Yuan(due) + G("）"));
    // Cash and other payment together must cover the due, so an under-payment leaves nothing
    // booked.
    if (*cash + nonCash < due) {
      return refuse(G("付款金额不足（应付") + Yuan(due) + G("，实付") + Yuan(*cash + nonCash) +
                    G("）"));
    }
    std::string detail = G("桌台[") + Label(*table) + G("] 合计") + Yuan(book_->Total(table->id));
    if (card) {
      card->balance -= nonCash;
      detail +=
          G(" 会员卡") + number + G("扣款") + Yuan(nonCash) + G(" 余额") + Yuan(card->balance);
    } else if (nonCash > Currency()) {
      detail += G(" 支付") + Yuan(nonCash);
    }
    if (*cash > Currency()) {
      // Change is cash + nonCash - due: with due 80, cash 100 and nothing else, the change is 20.
      detail += G(" 现金") + Yuan(*cash) + G(" 找零") + Yuan(*cash + nonCash - due);
    }
    // The due is booked rather than what was tendered, so change never counts as received.
    book_->AddReceived(table->id, due);
    Close(*table, card ? G("会员卡") : nonCash > Currency() ? G("支付") : G("现金"));
    return {Header(c), G("结账成功"), detail};
  }

  Lines Share(const Command& c) {
    const std::string first = Line(c, 0);
    const std::string name = Col(first, 1, 8);
    const Table* table = tables_->Find(name);
    if (!table) return {Header(c), G("分享失败：桌台不存在：") + name};
    if (table->state != TableState::InUse) {
      return {Header(c), G("分享失败：桌台[") + Label(*table) + G("]未开台")};
    }
    // The text starts at byte 9 of the first line and continues with the second line, joined by a
    // blank and put on one line.
    std::string what(text::Trim(text::OnOneLine(Col(first, 9, 200) + " " + Line(c, 1))));
    if (what.size() > kMaxShareBytes) {
      // Cut to kMaxShareBytes with FitWidth, then trailing blanks dropped.
      what = std::string(text::TrimRight(FitWidth(what, static_cast<int>(kMaxShareBytes))));
    }
    // Stored as the table id, a blank and the text.
    Keep(records_->shares, table->id + " " + what);
    return {Header(c), G("分享成功"), G("桌台[") + Label(*table) + "]"};
  }

  Lines QrPage(const Command& c) {
    const std::string name = Col(Line(c, 0), 1, 8);
    const Table* table = tables_->Find(name);
    if (!table) return {Header(c), "0 " + G("桌台不存在：") + name};
    if (qrPages_.empty()) return {Header(c), "0 " + G("没有桌台二维码")};
    std::string pages;
    for (const std::string& page : qrPages_) {
      std::string entry = page;
      // Every {table} in the page becomes the table id.
      for (std::size_t at; (at = entry.find("{table}")) != std::string::npos;) {
        entry.replace(at, 7, table->id);
      }
      // Pages are joined with '|', which is why LoadQrPages drops pages containing one.
      pages += (pages.empty() ? "" : "|") + entry;
    }
    return {Header(c), "2 " + G("桌台[") + Label(*table) + G("]二维码"), pages};
  }

  Lines Evaluate(const Command& c) {
    const std::string first = Line(c, 0);
    const std::string name = Col(first, 1, 8);
    const Table* table = tables_->Find(name);
    if (!table) return {Header(c), G("评价失败：桌台不存在：") + name};
    Evaluation e{.table = table->id};
    // Four 5-byte scores at bytes 9, 14, 19 and 24: overall, taste, service, ambience. An empty
    // score counts as 0; one that is not a number reads as -1 and is refused, as is any above 100.
    int* scores[] = {&e.overall, &e.taste, &e.service, &e.ambience};
    for (int i = 0; i < 4; ++i) {
      const std::string text = Col(first, 9 + 5 * i, 5);
      *scores[i] = text.empty() ? 0 : text::IntDef(text, -1);
      if (*scores[i] < 0 || *scores[i] > 100)
        return {Header(c), G("评价失败：评分不正确：") + text};
    }
    // The suggestion is the rest of the file, kept within bounds and on one line.
    std::string suggestion;
    // Every line after the first is joined with blanks.
    for (std::size_t i = 1; i < c.lines.size(); ++i) suggestion += c.lines[i] + " ";
    e.suggestion = std::string(text::Trim(text::OnOneLine(suggestion)));
    if (e.suggestion.size() > kMaxSuggestionBytes) {
      e.suggestion = std::string(
          text::TrimRight(FitWidth(e.suggestion, static_cast<int>(kMaxSuggestionBytes))));
    }
    Keep(records_->evaluations, e);
    return {Header(c), G("感谢您的评价！"),
            G("桌台[") + Label(*table) + G("] 总体") + std::to_string(e.overall) + G(" 口味") +
                std::to_string(e.taste) + G(" 服务") + std::to_string(e.service) + G(" 环境") +
                std::to_string(e.ambience)};
  }

 private:
  // The order (8), table (7) and amount paid (7) are read from the one line. Example: paying 30 on
  // a due of 100 books 30 and leaves the table open, while paying the full due closes it with the
  // online label.
  Lines SettleOnline(const Command& c) {
    const std::string line = Line(c, 0);
    const std::string order = Col(line, 1, 8);
    const std::string name = Col(line, 9, 7);
    Table* table = nullptr;
    if (Lines refusal = OpenTable(c, name, &table); !refusal.empty()) return refusal;
    const std::optional<Currency> paid = Amount(Col(line, 16, 7));
    // Zero, a negative amount or a non-number is refused.
    if (!paid || *paid <= Currency()) return Refuse(c, G("付款金额不正确：") + Col(line, 16, 7));
    const Currency due = Due(table->id);
    book_->AddReceived(table->id, *paid);
    if (*paid < due) {
      // Booked, so the answer carries the success word the online bridge waits for.
      return {Header(c), G("付款成功，已收款") + Yuan(*paid) + G("，还需支付") + Yuan(due - *paid)};
    }
    Lines answer = {Header(c), G("结账成功"),
                    G("桌台[") + Label(*table) + G("] 合计") + Yuan(book_->Total(table->id)) +
                        G(" 网上支付") + Yuan(*paid) + G(" 订单") + order};
    Close(*table, G("网上支付"));
    return answer;
  }

  // The table a settling command names, which must be open; a refusal otherwise.
  Lines OpenTable(const Command& c, const std::string& name, Table** table) {
    *table = tables_->Find(name);
    if (!*table) return Refuse(c, G("桌台不存在：") + name);
    if ((*table)->state != TableState::InUse) {
      return Refuse(c, G("桌台[") + Label(**table) + G("]未开台"));
    }
    return {};
  }

  // A card that pays at the table: known, not locked, and read there with its password.
  Lines CheckCard(const Command& c, const std::string& number, const std::string& table) {
    const MemberCard* card = cards_->Find(number);
    if (!card) return Refuse(c, G("会员卡不存在：") + number);
    if (card->Locked()) return Refuse(c, G("会员卡已停用：") + number);
    if (!cards_->MayPay(number, table)) {
      return Refuse(c, G("会员卡") + number + G("未在本桌读卡验证密码"));
    }
    return {};
  }

  // Every settling refusal is the header and a reason after the same prefix, which Settle relies
  // on when it reuses a CheckCard reason.
  static Lines Refuse(const Command& c, const std::string& reason) {
    return {Header(c), G("结账失败：") + reason};
  }

  Currency Received(const std::string& table) const { return book_->Received(table); }

  // What is still owed: a total of 100 with 60 received gives 40.
  Currency Due(const std::string& table) const { return book_->Total(table) - Received(table); }

  void Close(const Table& table, const std::string& how) {
    // `id` is copied because the release rewrites the table that `table` refers to.
    const std::string id = table.id;
    // The settlement is recorded before the release, since ReleaseTable clears the consumption the
    // total and received amount are read from.
    Keep(records_->settled, Settlement{id, book_->Total(id), Received(id), how});
    ReleaseTable(*tables_, *book_, *cards_, id);
  }

  FrontDesk& desk_;
  std::shared_ptr<TableBook> tables_;
  std::shared_ptr<ConsumptionBook> book_;
  std::shared_ptr<CardBook> cards_;
  QrPages qrPages_;
  std::shared_ptr<BillRecords> records_;
};

}  // namespace

// Reads at most kMaxQrFileBytes; when the read gives nothing there are no pages, and each trimmed
// non-empty line without '|' is one page.
QrPages LoadQrPages(const std::filesystem::path& programFolder) {
  QrPages pages;
  const auto bytes = platform::ReadFile(platform::ResolveName(programFolder, "txt/桌台二维码.TXT"),
                                        kMaxQrFileBytes);
  if (!bytes) return pages;
  for (const std::string_view line : text::SplitLines(*bytes)) {
    const std::string_view page = text::Trim(line);
    // A "|" would split a page in two for the reader.
    if (!page.empty() && page.find('|') == std::string_view::npos) pages.emplace_back(page);
  }
  return pages;
}

std::shared_ptr<BillRecords> InstallBillLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                                              std::shared_ptr<ConsumptionBook> consumption,
                                              std::shared_ptr<CardBook> cards, QrPages qrPages) {
  auto logic = std::make_shared<BillDesk>(desk, std::move(tables), std::move(consumption),
                                          std::move(cards), std::move(qrPages));
  // Every code shares the one BillDesk, whose records the function returns.
  auto bind = [&desk, logic](const char* code, Lines (BillDesk::*fn)(const Command&)) {
    desk.SetLogic(code, [logic, fn](const Command& c) { return ((*logic).*fn)(c); });
  };
  bind("ZDCX", &BillDesk::Bill);
  bind("DCJZ", &BillDesk::Settle);
  bind("ZTDK", &BillDesk::ReadCard);
  bind("DKJZ", &BillDesk::SettleWithCards);
  bind("FENX", &BillDesk::Share);
  bind("GAME", &BillDesk::QrPage);
  bind("KHPJ", &BillDesk::Evaluate);
  return logic->Records();
}

}  // namespace orvanta::frontdesk
