/*
 * Answers the front desk's sign-in and table commands against a shared TableBook, ConsumptionBook
 * and CardBook. InstallAnswerLogic loads the tables and cards from the program folder and binds
 * each command code to a Logic member through FrontDesk::SetLogic. It then installs the
 * reservation, query page, ordering and bill logic on the same books, so a table opened here is
 * the one those codes order for and settle. Each handler reads fixed-width columns of the
 * command's lines and returns the header line followed by answer lines in GBK. ReleaseTable resets
 * a table and those merged into it, and settlement uses it too.
 */
#include "answer_logic.h"

#include <algorithm>
#include <memory>

#include "order_desk.h"
#include "reservation_desk.h"
#include "restaurant_files.h"
#include "restaurant_menu.h"
#include "table_book.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::frontdesk {
namespace {

using text::Column;
using text::FitWidth;

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// The code is padded to 5 bytes and followed by the device.
std::string Header(const Command& c) { return FitWidth(c.code, 5) + c.device; }

std::string Line(const Command& c, std::size_t i) { return i < c.lines.size() ? c.lines[i] : ""; }

std::string StateText(TableState s) {
  switch (s) {
    case TableState::InUse:
      return G("开台");
    case TableState::Reserved:
      return G("预定");
    case TableState::Free:
      break;
  }
  return G("空闲");
}

std::string TableLabel(const Table& t) { return t.name.empty() ? t.id : t.name; }

class Logic {
 public:
  // tables_ is declared before book_, so the shared pointer is set before book_ is bound to the
  // book it owns; swapping the members would dereference an empty pointer.
  Logic(std::shared_ptr<TableBook> book, std::shared_ptr<ConsumptionBook> consumption,
        std::shared_ptr<CardBook> cards)
      : tables_(std::move(book)),
        book_(*tables_),
        consumption_(std::move(consumption)),
        cards_(std::move(cards)) {}

  std::vector<std::string> Login(const Command& c) {
    // Terminal id, a blank, waiter id (5), password (8). The terminal id is shorter for devices
    // whose UID has fewer than 7 characters, so the fields are taken from the line's end.
    const std::string line = Line(c, 0);
    // Example: a 20-byte line gives the waiter at bytes 8 to 12 and the password at 13 to 20.
    // std::max keeps the start at byte 1 for lines shorter than 13 bytes.
    const int length = static_cast<int>(line.size());
    const std::string waiter(Column(line, std::max(1, length - 12), 5));
    const std::string password(Column(line, std::max(1, length - 7), 8));
    const User* user = book_.FindUser(waiter);
    if (!user) return {Header(c), G("0工号不存在：") + waiter};
    // The front desk compares the password as the 8-byte field carries it.
    if (std::string(text::Trim(FitWidth(user->password, 8))) != password) {
      return {Header(c), G("0密码错误")};
    }
    return {Header(c), G("1登录成功，欢迎") + user->name};
  }

  std::vector<std::string> TableStates(const Command& c) {
    int inUse = 0, reserved = 0;
    for (const Table& t : book_.Tables()) {
      // A bool adds as 0 or 1, counting each state; free tables are whatever remains of the total.
      inUse += t.state == TableState::InUse;
      reserved += t.state == TableState::Reserved;
    }
    const int total = static_cast<int>(book_.Tables().size());
    std::vector<std::string> lines = {Header(c)};
    lines.push_back(G("总桌数:") + std::to_string(total) + G("  空闲:") +
                    std::to_string(total - inUse - reserved) + G("  开台:") +
                    std::to_string(inUse) + G("  预定:") + std::to_string(reserved));
    for (const Table& t : book_.Tables()) {
      lines.push_back(FitWidth(t.id, 4) + FitWidth(StateText(t.state), 10));
    }
    return lines;
  }

  std::vector<std::string> OpenTable(const Command& c) {
    const std::string line = Line(c, 0);
    Table* t = book_.Find(std::string(Column(line, 1, 5)));
    if (!t) return {Header(c), G("桌台不存在：") + std::string(Column(line, 1, 5))};
    // Only a table already in use is refused; a reserved table is opened like a free one.
    if (t->state == TableState::InUse)
      return {Header(c), G("桌台[") + TableLabel(*t) + G("]已开台")};
    // The online bridge opens a table with a shorter line: table (5), guests (2), waiter (6).
    const bool shortForm = line.size() <= 13;
    t->state = TableState::InUse;
    // The long form has guests in bytes 6 to 8 and the waiter from byte 9. A line of 13 bytes or
    // fewer has guests in 6 to 7 and the waiter from 8. Guests that are not a number become 0.
    t->guests = text::IntDef(Column(line, 6, shortForm ? 2 : 3), 0);
    t->waiter = std::string(Column(line, shortForm ? 8 : 9, 6));
    return {Header(c), G("开台成功"),
            G("桌台[") + TableLabel(*t) + G("] 人数:") + std::to_string(t->guests)};
  }

  std::vector<std::string> MoveTable(const Command& c) {
    const std::string line = Line(c, 0);
    Table* from = book_.Find(std::string(Column(line, 1, 8)));
    Table* to = book_.Find(std::string(Column(line, 9, 8)));
    if (!from || !to) return {Header(c), G("桌台不存在")};
    if (from->state != TableState::InUse) return {Header(c), G("原桌台未开台")};
    // The target must be free, so a move never lands on another group.
    if (to->state != TableState::Free) return {Header(c), G("目标桌台不是空闲状态")};
    to->state = TableState::InUse;
    to->guests = from->guests;
    to->waiter = from->waiter;
    // A merged group moves as one: the tables merged into this one follow it, and a table merged
    // into another stays merged there.
    to->mergedInto = from->mergedInto;
    // Tables merged into the old table are re-pointed to the new one through Find, since the
    // loop's element is const.
    for (const Table& other : book_.Tables()) {
      if (other.mergedInto == from->id) book_.Find(other.id)->mergedInto = to->id;
    }
    consumption_->Move(from->id, to->id);  // the guests' dishes move with them
    cards_->ForgetTable(from->id);         // a card pays only where it was read
    *from = Table{.id = from->id, .name = from->name};
    return {Header(c), G("换台成功")};
  }

  std::vector<std::string> ClearTable(const Command& c) {
    Table* t = book_.Find(std::string(Column(Line(c, 0), 1, 8)));
    if (!t) return {Header(c), G("桌台不存在")};
    if (t->state == TableState::Free) return {Header(c), G("桌台未开台，无需清台")};
    // ReleaseTable also frees every table merged into this one.
    ReleaseTable(book_, *consumption_, *cards_, t->id);
    return {Header(c), G("清台成功")};
  }

  std::vector<std::string> SetGuests(const Command& c) {
    const std::string line = Line(c, 0);
    Table* t = book_.Find(std::string(Column(line, 1, 8)));
    if (!t || t->state != TableState::InUse) return {Header(c), G("桌台未开台")};
    // Width 3 caps the count at 999; a field that is not a number reads as -1 and is refused
    // together with 0.
    const int guests = text::IntDef(Column(line, 9, 3), -1);
    if (guests <= 0) return {Header(c), G("人数不正确")};
    t->guests = guests;
    return {Header(c), G("修改人数成功")};
  }

  std::vector<std::string> MergeTables(const Command& c) {
    const std::string line = Line(c, 0);
    Table* main = book_.Find(std::string(Column(line, 1, 8)));
    Table* other = book_.Find(std::string(Column(line, 9, 8)));
    // A table cannot be merged into itself.
    if (!main || !other || main == other) return {Header(c), G("桌台不存在")};
    if (main->state != TableState::InUse) return {Header(c), G("主桌台未开台")};
    if (other->state == TableState::Reserved) return {Header(c), G("桌台已预定")};
    // A free or already open table can be merged; it becomes in use and takes the main table's
    // waiter.
    other->state = TableState::InUse;
    other->mergedInto = main->id;
    other->waiter = main->waiter;
    return {Header(c), G("并桌成功")};
  }

  std::vector<std::string> CallService(const Command& c) {
    Table* t = book_.Find(std::string(Column(Line(c, 0), 1, 8)));
    if (!t) return {Header(c), G("桌台不存在")};
    const std::string what(text::Trim(Line(c, 1)));
    return {Header(c), G("已通知服务员：") + TableLabel(*t) + (what.empty() ? "" : " " + what)};
  }

  std::vector<std::string> PhoneSignIn(const Command& c) {
    const std::string line = Line(c, 0);
    Table* t = book_.Find(std::string(Column(line, 1, 8)));
    const std::string phone(Column(line, 9, 12));
    // The phone is checked before the table, so a missing phone is reported even for an unknown
    // table; answers start with 1 on success and 0 on failure.
    if (phone.empty()) return {Header(c), G("0请输入手机号码")};
    if (!t) return {Header(c), G("0桌台不存在")};
    // "1", a blank, the table in 8 bytes, the guests in 2.
    return {Header(c),
            "1 " + FitWidth(t->id, 8) + text::PadLeft(std::to_string(t->guests), ' ', 2)};
  }

 private:
  // Owns the table book that book_ refers to.
  std::shared_ptr<TableBook> tables_;
  TableBook& book_;
  std::shared_ptr<ConsumptionBook> consumption_;
  std::shared_ptr<CardBook> cards_;
};

}  // namespace

void ReleaseTable(TableBook& tables, ConsumptionBook& consumption, CardBook& cards,
                  const std::string& id) {
  // Does nothing for an unknown id. Only tables merged directly into `id` are released with it.
  Table* t = tables.Find(id);
  if (!t) return;
  *t = Table{.id = t->id, .name = t->name};
  consumption.Clear(id);
  cards.ForgetTable(id);
  for (const Table& other : tables.Tables()) {
    if (other.mergedInto != id) continue;
    *tables.Find(other.id) = Table{.id = other.id, .name = other.name};
    consumption.Clear(other.id);
    cards.ForgetTable(other.id);
  }
}

FrontDeskBooks InstallAnswerLogic(FrontDesk& desk) {
  FrontDeskBooks books{std::make_shared<TableBook>(LoadTableBook(desk.ProgramFolder())),
                       std::make_shared<ConsumptionBook>(),
                       std::make_shared<CardBook>(LoadCardBook(desk.ProgramFolder())), nullptr};
  auto logic = std::make_shared<Logic>(books.tables, books.consumption, books.cards);
  // Every closure shares the one Logic object; `desk` is captured by reference only for the
  // SetLogic calls made during installation.
  auto bind = [&desk, logic](const char* code,
                             std::vector<std::string> (Logic::*fn)(const Command&)) {
    desk.SetLogic(code, [logic, fn](const Command& c) { return ((*logic).*fn)(c); });
  };
  bind("DL", &Logic::Login);
  bind("ZZSX", &Logic::TableStates);
  bind("KT", &Logic::OpenTable);
  bind("HT", &Logic::MoveTable);
  bind("TKT", &Logic::ClearTable);
  bind("XGTT", &Logic::SetGuests);
  bind("BT", &Logic::MergeTables);
  bind("HJ", &Logic::CallService);
  bind("ZTSJ", &Logic::PhoneSignIn);
  // Reservations, query pages and dish ordering work on the same tables.
  const auto reservations = std::make_shared<ReservationBook>();
  InstallReservationLogic(desk, books.tables, reservations);
  InstallQueryPageLogic(desk, books.tables, reservations, books.consumption);
  InstallOrderLogic(desk, books.tables, books.consumption,
                    LoadRestaurantMenu(desk.ProgramFolder()));
  // bills stays null until the bill logic, installed last, creates the records it returns.
  books.bills = InstallBillLogic(desk, books.tables, books.consumption, books.cards,
                                 LoadQrPages(desk.ProgramFolder()));
  return books;
}

}  // namespace orvanta::frontdesk
