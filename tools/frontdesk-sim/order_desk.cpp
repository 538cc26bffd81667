/*
 * Answers the order-handling front-desk codes. InstallOrderLogic builds one OrderDesk and
 * registers one of its member functions per code with FrontDesk::SetLogic, so every code works on
 * the same table book, consumption book, menu, clock and printer. Each handler reads fixed byte
 * columns of the command lines and checks the named table through OpenTable or BilledTable. It
 * then either changes ConsumptionLines in place or refuses, answering with the rebuilt header
 * followed by GBK text. Ordering validates every dish line before anything is booked, and
 * cancelling plans every line before applying any. Dish references go through Resolve, which tries
 * a line id first and then all lines of that dish.
 */
#include "order_desk.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::frontdesk {
namespace {

using text::Currency;
using Lines = std::vector<std::string>;

// R-file text must be GBK, so every literal passes through here.
std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// Rebuilds the header layout that ParseCommand reads: the code fitted to width 5, then the device.
std::string Header(const Command& c) { return text::FitWidth(c.code, 5) + c.device; }

// Missing lines read as empty, so column reads on short commands give empty fields instead of
// failing.
std::string Line(const Command& c, std::size_t i) { return i < c.lines.size() ? c.lines[i] : ""; }

// `first` is a 1-based byte column: the order-line fields at 1, 9, 15, … each start where the
// previous one ends.
std::string Col(std::string_view line, int first, int width) {
  return std::string(text::Column(line, first, width));
}

// An unnamed table is shown by its id.
std::string Label(const Table& t) { return t.name.empty() ? t.id : t.name; }

// An amount followed by the GBK currency sign.
std::string Money(Currency value) { return value.ToString() + G("元"); }

// A quantity: a number above 0 and below 10000.
std::optional<Currency> Quantity(std::string_view text) {
  const std::optional<Currency> value = Currency::Parse(text);
  if (!value || *value <= Currency() || *value >= Currency::FromWhole(10000)) return std::nullopt;
  return value;
}

std::string TimeOfDay(const platform::LocalTime& t) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buffer;
}

// Quantity scaled by a fraction given as two quantities (part / whole).
Currency Scaled(Currency quantity, Currency part, Currency whole) {
  if (whole <= Currency()) return quantity;
  const long double units =
      static_cast<long double>(quantity.Units()) * part.Units() / whole.Units();
  return Currency::FromUnits(static_cast<std::int64_t>(units + 0.5L));
}

// One dish line of a DC command, by its byte columns.
struct OrderLine {
  std::string table, code, quantity, tastes, setMark, method, stamp, price, unit, extra;
};

OrderLine ReadOrderLine(const std::string& line) {
  // Ten contiguous fields over columns 1-72: table 8, dish code 6, quantity 5, tastes 13, set mark
  // 3, method 2, stamp 9, price 9, unit 8, extra 9.
  OrderLine o{Col(line, 1, 8),  Col(line, 9, 6),  Col(line, 15, 5), Col(line, 20, 13),
              Col(line, 33, 3), Col(line, 36, 2), Col(line, 38, 9), Col(line, 47, 9),
              Col(line, 56, 8), Col(line, 64, 9)};
  // A taste text longer than its field follows the line whole after a blank.
  if (line.size() > 73 && line[72] == ' ') o.tastes = std::string(text::Trim(line.substr(73)));
  // The longer layout splits the last field into extra charge (6) and a second quantity (3).
  if (const std::size_t blank = o.extra.find(' '); blank != std::string::npos)
    o.extra.resize(blank);
  return o;
}

// Holds no state of its own beyond the books. Handlers change the ConsumptionLines the book hands
// out, so a change is seen by every later command.
class OrderDesk {
 public:
  OrderDesk(std::shared_ptr<TableBook> tables, std::shared_ptr<ConsumptionBook> consumption,
            RestaurantMenu menu, platform::Clock clock, Printer printer)
      : tables_(std::move(tables)),
        book_(std::move(consumption)),
        menu_(std::move(menu)),
        clock_(std::move(clock)),
        printer_(std::move(printer)) {}

  Lines Order(const Command& c) {
    const std::string first = Line(c, 0);
    // The online bridge's order names no table in its first line (order id, waiter, blanks,
    // remark, guests, stamp: the guests fill bytes 33-37, which a device leaves blank); its
    // table comes with the dishes, and a table that is not open yet is opened for it.
    const bool online = !Col(first, 33, 5).empty();
    if (online) return OnlineOrder(c);
    // A device order names its table in columns 1-8 of the first line. The table must already be
    // open, and the table's waiter is used.
    Table* table = nullptr;
    if (Lines refusal = OpenTable(c, Col(first, 1, 8), &table); !refusal.empty()) {
      return refusal;
    }
    return Book(c, table->id, Label(*table), table->waiter);
  }

  // Each line gives the table (1-8), a reference (9-19) and a negative quantity (20-28). For
  // example, "-2" cancels 2.
  Lines Cancel(const Command& c) {
    if (c.lines.empty()) return {Header(c), G("没有要退的菜品")};
    // Each line is checked against what remains after the lines before it.
    struct Step {
      ConsumptionLine* line;
      Currency amount;
    };
    std::vector<Step> steps;
    // Quantity already claimed from each line within this command. Without it, two lines naming
    // the same dish could cancel the same quantity twice.
    std::map<ConsumptionLine*, Currency> planned;
    std::string tableId;
    for (const std::string& text : c.lines) {
      Table* table = nullptr;
      if (Lines refusal = OpenTable(c, Col(text, 1, 8), &table); !refusal.empty()) return refusal;
      tableId = table->id;
      const std::string ref = Col(text, 9, 11);
      const std::optional<Currency> negated = Currency::Parse(Col(text, 20, 9));
      if (!negated || *negated >= Currency()) {
        return {Header(c), G("退菜数量不正确：") + Col(text, 20, 9)};
      }
      // The quantity still to cancel for this line, as a positive number.
      Currency left = -*negated;
      std::vector<ConsumptionLine*> candidates = Resolve(table->id, ref);
      if (candidates.empty()) return {Header(c), G("没有这道菜：") + ref};
      for (ConsumptionLine* line : candidates) {
        // Free quantity cannot be cancelled. For example, with Remaining 3 and free 1, the room is
        // 2. Cancelling 4 over two lines with rooms 2 and 3 takes 2 from each.
        const Currency room = line->Remaining() - line->free - planned[line];
        if (room <= Currency() || left <= Currency()) continue;
        const Currency take = room < left ? room : left;
        steps.push_back({line, take});
        planned[line] += take;
        left -= take;
      }
      // Any shortfall refuses the whole command. Nothing has been applied yet, because steps are
      // applied only after every line has passed.
      if (left > Currency()) {
        return {Header(c), G("退菜数量超过点菜数量：") + candidates.front()->name};
      }
    }
    for (const Step& step : steps) {
      step.line->cancelled += step.amount;
      // Cancelling a set head also scales down its members.
      if (step.line->isSetHead) CancelMembers(tableId, *step.line);
    }
    return {Header(c), G("退菜成功")};
  }

  Lines Hasten(const Command& c) {
    const std::string first = Line(c, 0);
    Table* table = nullptr;
    if (Lines refusal = OpenTable(c, Col(first, 1, 8), &table); !refusal.empty()) return refusal;
    // The hasten notice comes from the second line.
    const std::string notice(text::Trim(Line(c, 1)));
    // ZZCC hastens every open, unserved line of the table and answers with the count.
    if (c.code == "ZZCC") {
      int hastened = 0;
      for (ConsumptionLine& line : book_->Lines(table->id)) {
        if (line.Remaining() <= Currency() || line.served) continue;
        ++line.hastened;
        line.notice = notice;
        ++hastened;
      }
      if (hastened == 0) return {Header(c), G("桌台[") + Label(*table) + G("]没有待上的菜")};
      return {Header(c), G("整桌催菜成功"), std::to_string(hastened) + G("项")};
    }
    // TPJS reads a 10-byte reference; GT and CPCC read 8 bytes.
    const std::string ref = Col(first, 9, c.code == "TPJS" ? 10 : 8);
    ConsumptionLine* line = FirstOpen(table->id, ref);
    if (!line) return {Header(c), G("没有这道菜：") + ref};
    if (c.code == "GT") {
      // FirstOpen returns a served line only when every open line of the reference is served, so
      // this means there is nothing left to mark.
      if (line->served) return {Header(c), G("该菜已划过：") + line->name};
      line->served = true;
      return {Header(c), G("划菜成功"), line->name};
    }
    if (c.code == "TPJS") {
      line->timingStopped = true;
      return {Header(c), G("停止计时成功"), line->name};
    }
    // Any other code bound here (CPCC) hastens the one line.
    ++line->hastened;
    line->notice = notice;
    return {Header(c), G("催菜成功"), line->name};
  }

  Lines ConfirmWeight(const Command& c) {
    const std::string first = Line(c, 0);
    Table* table = nullptr;
    if (Lines refusal = OpenTable(c, Col(first, 1, 8), &table); !refusal.empty()) return refusal;
    // Reference in columns 9-30, weight in columns 31-38.
    const std::string ref = Col(first, 9, 22);
    ConsumptionLine* line = FirstOpen(table->id, ref);
    if (!line) return {Header(c), G("没有这道菜：") + ref};
    if (!line->weighed) return {Header(c), G("不是称重菜品：") + line->name};
    const std::optional<Currency> weight = Quantity(Col(first, 31, 8));
    if (!weight) return {Header(c), G("重量不正确：") + Col(first, 31, 8)};
    // Sets ordered to the weight on top of what was already cancelled. For example, cancelled 0.5
    // and weight 1.2 give ordered 1.7.
    line->ordered = line->cancelled + *weight;
    line->weightConfirmed = true;
    return {Header(c), G("重量确认完成"), line->name + " " + weight->ToString() + line->unit};
  }

  Lines GiveFree(const Command& c) {
    const std::string first = Line(c, 0);
    Table* table = nullptr;
    if (Lines refusal = OpenTable(c, Col(first, 1, 8), &table); !refusal.empty()) return refusal;
    // The longer layout: dish (11), quantity (9), 5 blanks, line (11), UID (8).
    const bool longLayout = first.size() > 30;
    // Short layout: dish in columns 9-14, line id in 15-19. Long layout: dish in 9-19, quantity in
    // 20-28, line id in 34-44.
    const std::string dish = longLayout ? Col(first, 9, 11) : Col(first, 9, 6);
    const std::string ref = longLayout ? Col(first, 34, 11) : Col(first, 15, 5);
    // The line id is tried first. Otherwise the first open line of the dish is used.
    ConsumptionLine* line = book_->FindLine(table->id, ref);
    if (!line) line = FirstOpen(table->id, dish);
    if (!line) return {Header(c), G("没有这道菜：") + dish};
    const Currency room = line->Remaining() - line->free;
    // The short layout gives away the whole room.
    Currency quantity = room;
    if (longLayout) {
      const std::optional<Currency> asked = Quantity(Col(first, 20, 9));
      if (!asked) return {Header(c), G("赠送数量不正确：") + Col(first, 20, 9)};
      quantity = *asked;
    }
    // For example, with Remaining 3 and free 1 the room is 2, so asking for 3 is refused. A room
    // of 0 always refuses.
    if (quantity <= Currency() || quantity > room) {
      return {Header(c), G("赠送数量超过点菜数量：") + line->name};
    }
    line->free += quantity;
    return {Header(c), G("赠送成功"), line->name + " " + quantity.ToString() + line->unit};
  }

  // Answers with the table's total only. The printer is used by PrintOrderList.
  Lines PrintBill(const Command& c) {
    const Table* table = nullptr;
    if (Lines refusal = BilledTable(c, &table); !refusal.empty()) return refusal;
    return {Header(c),
            G("账单已打印：桌台[") + Label(*table) + G("]合计") + Money(book_->Total(table->id))};
  }

  Lines PrintOrderList(const Command& c) {
    const Table* table = nullptr;
    if (Lines refusal = BilledTable(c, &table); !refusal.empty()) return refusal;
    // The slip has a title, one row per line with quantity left (set members indented by two
    // spaces, tastes and free quantity appended), and a total row.
    Lines slip = {G("客单  桌台[") + Label(*table) + "]"};
    int count = 0;
    for (const ConsumptionLine& line : book_->Lines(table->id)) {
      if (line.Remaining() <= Currency()) continue;
      ++count;
      std::string row = (line.setHead.empty() ? "" : "  ") + text::FitWidth(line.name, 20) + " " +
                        line.Remaining().ToString() + line.unit;
      if (!line.tastes.empty()) row += " (" + line.tastes + ")";
      if (line.free > Currency()) row += G(" 赠送") + line.free.ToString();
      row += "  " + Money(line.Amount());
      slip.push_back(row);
    }
    slip.push_back(G("合计 ") + Money(book_->Total(table->id)));
    printer_(slip);
    return {Header(c), G("客单已打印：桌台[") + Label(*table) + G("]共") + std::to_string(count) +
                           G("项，合计") + Money(book_->Total(table->id))};
  }

 private:
  // The table a command names, which must be open; a refusal otherwise.
  Lines OpenTable(const Command& c, const std::string& name, Table** table) {
    *table = tables_->Find(name);
    // The table must exist and be in use. When it is found but not open, *table is still set.
    if (!*table) return {Header(c), G("桌台不存在：") + name};
    if ((*table)->state != TableState::InUse) {
      return {Header(c), G("桌台[") + Label(**table) + G("]未开台")};
    }
    return {};
  }

  Lines OnlineOrder(const Command& c) {
    if (c.lines.size() < 2) return {Header(c), G("没有点菜")};
    const std::string first = Line(c, 0);
    // The table comes from columns 1-8 of the first dish line, and the waiter from columns 9-14 of
    // the first line.
    const std::string name = Col(c.lines[1], 1, 8);
    const std::string waiter = Col(first, 9, 6);
    // A takeaway ("0000 1" after the code) may name no table of the restaurant: its dishes are
    // booked under the name it gives.
    const bool takeaway = c.device.size() > 1 && c.device.ends_with(" 1");
    Table* table = tables_->Find(name);
    if (!table) {
      if (!takeaway || name.empty()) return {Header(c), G("桌台不存在：") + name};
      // The takeaway's name serves as the booking key. No Table record is made.
      return Book(c, name, name, waiter);
    }
    if (table->state == TableState::Reserved) {
      return {Header(c), G("桌台[") + Label(*table) + G("]已预订")};
    }
    // A free table is opened here, with its guests taken from columns 33-37 (0 if unreadable). A
    // reserved table was refused above.
    const bool opened = table->state == TableState::Free;
    if (opened) {
      table->state = TableState::InUse;
      table->guests = text::IntDef(Col(first, 33, 5), 0);
      table->waiter = waiter;
    }
    Lines answer = Book(c, table->id, Label(*table), table->waiter);
    // A refused order leaves the table as it was.
    if (opened && answer.size() < 3) *table = Table{.id = table->id, .name = table->name};
    return answer;
  }

  // Books the dish lines of an order (the lines after the first) at the table; nothing when a
  // line is refused.
  Lines Book(const Command& c, const std::string& tableId, const std::string& label,
             const std::string& waiter) {
    if (c.lines.size() < 2) return {Header(c), G("没有点菜")};
    std::vector<ConsumptionLine> order;
    std::vector<const SetMeal*> setOfLine;
    // Every dish line is read first, and the first refusal returns before any Add, so a refused
    // order books nothing.
    for (std::size_t i = 1; i < c.lines.size(); ++i) {
      std::string problem;
      const SetMeal* set = nullptr;
      std::optional<ConsumptionLine> line = ReadDish(ReadOrderLine(c.lines[i]), &set, &problem);
      if (!line) return {Header(c), problem};
      line->device = c.device;
      line->waiter = waiter;
      order.push_back(std::move(*line));
      setOfLine.push_back(set);
    }
    // Member lines join the head line of their set ordered before them in this order.
    std::string headId;
    const SetMeal* headSet = nullptr;
    // One time stamp for the whole order.
    const std::string time = TimeOfDay(clock_());
    for (std::size_t i = 0; i < order.size(); ++i) {
      ConsumptionLine& line = order[i];
      line.time = time;
      if (line.isSetHead) {
        headSet = setOfLine[i];
        // Add returns the new line's id, which its members take as setHead.
        headId = book_->Add(tableId, line);
        continue;
      }
      // A member joins only the most recent head in this order, and only if it is of the same
      // SetMeal. For example, head of set A, then member of A, then member of B: the first member
      // is linked and the second keeps its setId with no head.
      if (!line.setId.empty() && headSet && setOfLine[i] == headSet) line.setHead = headId;
      book_->Add(tableId, line);
    }
    return {Header(c), G("点菜成功"),
            G("桌台[") + label + G("]本次") + std::to_string(order.size()) + G("项，合计") +
                Money(book_->Total(tableId))};
  }

  // The table of a print command (number (8)), which must have consumption.
  Lines BilledTable(const Command& c, const Table** table) {
    // Unlike OpenTable, the table need not be in use, but it must have booked lines.
    const std::string name = Col(Line(c, 0), 1, 8);
    *table = tables_->Find(name);
    if (!*table) return {Header(c), G("桌台不存在：") + name};
    if (!book_->HasLines((*table)->id)) {
      return {Header(c), G("桌台[") + Label(**table) + G("]没有消费")};
    }
    return {};
  }

  // The lines a reference names: the line with that id, else the lines of that dish.
  std::vector<ConsumptionLine*> Resolve(const std::string& table, const std::string& ref) {
    // A line id takes priority. Otherwise all lines of that dish code are returned, possibly none.
    if (ConsumptionLine* line = book_->FindLine(table, ref)) return {line};
    return book_->FindDish(table, ref);
  }

  // The first line of a reference that still has a quantity, preferring one not yet served.
  ConsumptionLine* FirstOpen(const std::string& table, const std::string& ref) {
    // Lines with nothing remaining are skipped. The first served one is kept as a fallback.
    ConsumptionLine* served = nullptr;
    for (ConsumptionLine* line : Resolve(table, ref)) {
      if (line->Remaining() <= Currency()) continue;
      if (!line->served) return line;
      if (!served) served = line;
    }
    return served;
  }

  // A set head cancelled: its members go in the same proportion.
  void CancelMembers(const std::string& table, const ConsumptionLine& head) {
    // Sets member.cancelled to member.ordered × head.cancelled / head.ordered. For example, a head
    // with ordered 2 and cancelled 1 and a member with ordered 3 gives 1.5. The value is assigned,
    // not added, so each cancellation recomputes from the head's total.
    for (ConsumptionLine& member : book_->Lines(table)) {
      if (member.setHead != head.id) continue;
      member.cancelled = Scaled(member.ordered, head.cancelled, head.ordered);
    }
  }

  // A dish line of an order as the front desk books it; null with the reason when refused.
  std::optional<ConsumptionLine> ReadDish(const OrderLine& o, const SetMeal** set,
                                          std::string* problem) {
    // `set` is written only when the dish is or joins a set. The caller passes it in as null.
    const MenuDish* dish = menu_.Find(o.code);
    if (!dish) return Refuse(problem, G("菜品不存在：") + o.code);
    ConsumptionLine line;
    line.code = dish->code;
    line.deviceCode = dish->DeviceCode();
    line.name = dish->name;
    line.tastes = o.tastes;
    line.method = o.method;
    line.stamp = o.stamp;
    line.weighed = dish->Weighed();
    const std::optional<Currency> quantity = Quantity(o.quantity);
    if (!quantity) return Refuse(problem, G("数量不正确：") + o.code + " " + o.quantity);
    line.ordered = *quantity;
    // A free-name dish must carry its name in the tastes field, and that text becomes the line's
    // name.
    if (dish->FreeName()) {
      // The free-name dish carries its typed name in the taste text.
      if (o.tastes.empty()) return Refuse(problem, G("自定义菜品没有菜名"));
      line.name = o.tastes;
      line.tastes.clear();
    }

    const SetContent* content = nullptr;
    // A dish that is itself a set becomes a set head, even if the order line has a set mark.
    if (const SetMeal* own = menu_.SetOfDish(*dish)) {
      line.isSetHead = true;
      line.setId = own->id;
      *set = own;
    } else if (const SetMeal* of = o.setMark.empty() ? nullptr : menu_.SetById(o.setMark)) {
      // The marked set must list this dish. If it is listed more than once, the last entry is
      // used.
      for (const SetContent& entry : of->contents) {
        if (entry.code == dish->code) content = &entry;
      }
      if (!content) {
        return Refuse(problem, G("套餐[") + of->name + G("]不含菜品：") + dish->code);
      }
      line.setId = of->id;
      *set = of;
    }

    // The unit is the order's unit, else the set entry's unit, else the dish's unit. A unit that
    // matches neither the dish nor the set entry needs an extra-unit price from the menu, or the
    // line is refused.
    std::optional<Currency> unitPrice;
    line.unit = o.unit;
    if (line.unit.empty())
      line.unit = content && !content->unit.empty() ? content->unit : dish->unit;
    if (line.unit != dish->unit && !(content && line.unit == content->unit)) {
      unitPrice = menu_.ExtraUnitPrice(*dish, line.unit);
      if (!unitPrice) {
        return Refuse(problem, G("菜品[") + dish->name + G("]没有单位：") + line.unit);
      }
    }
    // A blank price or "-1" means the menu price: the extra-unit price if one applied, otherwise
    // the dish price.
    if (o.price.empty() || o.price == "-1") {
      line.price = unitPrice.value_or(dish->price);
    } else {
      const std::optional<Currency> price = Currency::Parse(o.price);
      if (!price || *price < Currency()) {
        return Refuse(problem, G("价格不正确：") + o.code + " " + o.price);
      }
      line.price = *price;
    }
    // A blank extra charge leaves the line's default. Otherwise it must parse and not be negative.
    if (!o.extra.empty()) {
      const std::optional<Currency> extra = Currency::Parse(o.extra);
      if (!extra || *extra < Currency()) {
        return Refuse(problem, G("加价不正确：") + o.code + " " + o.extra);
      }
      line.extraCharge = *extra;
    }
    return line;
  }

  // Lets ReadDish record the reason and return nullopt in one statement.
  static std::nullopt_t Refuse(std::string* problem, std::string text) {
    *problem = std::move(text);
    return std::nullopt;
  }

  // Shared pointers, so other holders of the books see the same tables and consumption.
  std::shared_ptr<TableBook> tables_;
  std::shared_ptr<ConsumptionBook> book_;
  RestaurantMenu menu_;
  platform::Clock clock_;
  Printer printer_;
};

}  // namespace

// A Printer that echoes each slip line, converted to UTF-8, under a "printer:" heading.
void PrintToStandardOutput(const std::vector<std::string>& lines) {
  std::cout << "  printer:\n";
  for (const std::string& line : lines) std::cout << "    | " << text::GbkToUtf8(line) << "\n";
  std::cout << std::flush;
}

void InstallOrderLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                       std::shared_ptr<ConsumptionBook> consumption, RestaurantMenu menu,
                       platform::Clock clock, Printer printer) {
  auto logic = std::make_shared<OrderDesk>(std::move(tables), std::move(consumption),
                                           std::move(menu), std::move(clock), std::move(printer));
  // Each installed lambda holds a copy of `logic`, so the OrderDesk lives as long as any installed
  // logic. `desk` is captured by reference only for the SetLogic calls made here.
  auto bind = [&desk, logic](const char* code, Lines (OrderDesk::*fn)(const Command&)) {
    desk.SetLogic(code, [logic, fn](const Command& c) { return ((*logic).*fn)(c); });
  };
  bind("DC", &OrderDesk::Order);
  bind("TC", &OrderDesk::Cancel);
  // These four codes share Hasten, which branches on the command's code.
  bind("CPCC", &OrderDesk::Hasten);
  bind("ZZCC", &OrderDesk::Hasten);
  bind("GT", &OrderDesk::Hasten);
  bind("TPJS", &OrderDesk::Hasten);
  bind("ZLQR", &OrderDesk::ConfirmWeight);
  bind("ZS", &OrderDesk::GiveFree);
  bind("DJZD", &OrderDesk::PrintBill);
  bind("DKYD", &OrderDesk::PrintOrderList);
}

}  // namespace orvanta::frontdesk
