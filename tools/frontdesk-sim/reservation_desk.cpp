/*
 * Answers the handset's reservation commands and the CHAX query pages. ReservationDesk and
 * QueryPages hold shared pointers to the table book and reservation book they are given, so a
 * booking marks its table Reserved and an arrival opens that table in the same books; QueryPages
 * also reads the consumption book for takings. Each Install function creates one instance and
 * binds its methods to command codes on the FrontDesk, whose handlers keep that instance alive.
 */
#include "reservation_desk.h"

#include <cstdio>

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::frontdesk {
namespace {

using text::Column;
using text::FitWidth;

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }
std::string Header(const Command& c) { return FitWidth(c.code, 5) + c.device; }
std::string Line(const Command& c, std::size_t i) { return i < c.lines.size() ? c.lines[i] : ""; }
// `first` counts from 1, as in the field layouts noted on each command.
std::string Col(const std::string& line, int first, int width) {
  return std::string(Column(line, first, width));
}

// Formats "yyyy-mm-dd hh:nn", e.g. "2024-01-02 18:05", as kept in `booked`.
std::string Minutes(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return buf;
}

// Gives eight digits, the same form DateDigits returns, so it can be used as Search's date.
std::string Today(const platform::Clock& clock) {
  const platform::LocalTime t = clock();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

// A reservation as one line of the search answer.
std::string SearchLine(const Reservation& r) {
  return FitWidth(r.number, 10) + FitWidth(r.guest, 16) + FitWidth(r.phone, 12) +
         FitWidth(r.kind, 8) + FitWidth(std::to_string(r.guests), 3) + FitWidth(r.arrival, 17) +
         FitWidth(r.table, 5) + FitWidth(r.arrived ? "1" : "0", 2) + FitWidth(r.remark, 40);
}

class ReservationDesk {
 public:
  ReservationDesk(std::shared_ptr<TableBook> tables, std::shared_ptr<ReservationBook> reservations,
                  platform::Clock clock)
      : tables_(std::move(tables)),
        reservations_(std::move(reservations)),
        clock_(std::move(clock)) {}

  // YD: table (5), UID (8); number (10), guest (16), phone (12), kind (8), guests (3),
  // arrival (17), remark (40).
  std::vector<std::string> Book(const Command& c) {
    // The first line holds the table at bytes 1-5; the second holds number 1-10, guest 11-26,
    // phone 27-38, kind 39-46, guests 47-49, arrival 50-66, remark 67-106.
    const std::string details = Line(c, 1);
    Reservation r;
    r.table = Col(Line(c, 0), 1, 5);
    r.number = Col(details, 1, 10);
    r.guest = Col(details, 11, 16);
    r.phone = Col(details, 27, 12);
    r.kind = Col(details, 39, 8);
    r.guests = text::IntDef(Column(details, 47, 3), 0);
    r.arrival = Col(details, 50, 17);
    r.remark = Col(details, 67, 40);
    r.booked = Minutes(clock_());
    if (r.guest.empty()) return {Header(c), G("请输入客人姓名")};
    // Numbers come from this desk's counter as "YD1", "YD2" and so on; the counter advances before
    // the table checks, so a booking refused for its table still uses a number.
    if (r.number.empty()) r.number = "YD" + std::to_string(++numbered_);
    Table* table = nullptr;
    if (!r.table.empty()) {
      table = tables_->Find(r.table);
      if (!table) return {Header(c), G("桌台不存在：") + r.table};
      if (table->state == TableState::InUse) return {Header(c), G("桌台已开台，不能预订")};
      // A table that already has a guest waiting cannot be booked again.
      if (reservations_->Waiting(table->id)) return {Header(c), G("桌台已有预订")};
      // The id the table book found is stored, so later Waiting lookups by id match it.
      r.table = table->id;
    }
    const std::string number = r.number;
    // The number is copied beforehand because `r` is moved into the book.
    if (!reservations_->Add(std::move(r))) return {Header(c), G("预订号已存在：") + number};
    // The table is marked only after Add succeeds, so a duplicate number leaves its state
    // unchanged.
    if (table) table->state = TableState::Reserved;
    return {Header(c), G("预订成功，预订号") + number};
  }

  // YDHZ: date (10), UID (8); second text (10); first text (12).
  std::vector<std::string> Search(const Command& c) {
    // The date at bytes 1-10 is reduced to digits; a blank date gives an empty string, which
    // Search treats as any day.
    const std::string date = DateDigits(Col(Line(c, 0), 1, 10));
    // The first text is read from the third line (12 bytes), the second from the second line (10
    // bytes); both must match.
    const auto found = reservations_->Search(date, Col(Line(c, 2), 1, 12), Col(Line(c, 1), 1, 10));
    int guests = 0;
    for (const Reservation* r : found) guests += r->guests;
    std::vector<std::string> lines = {Header(c), G("共") + std::to_string(found.size()) +
                                                     G("条预订 总人数") + std::to_string(guests)};
    for (const Reservation* r : found) lines.push_back(SearchLine(*r));
    return lines;
  }

  // THYD: table (5), UID (8). Guest, phone, time booked, arrival, guests.
  std::vector<std::string> Show(const Command& c) {
    const Table* table = tables_->Find(Col(Line(c, 0), 1, 5));
    // Only a reservation whose guests have not arrived is shown.
    const Reservation* r = table ? reservations_->Waiting(table->id) : nullptr;
    if (!r) return {Header(c), G("该桌台没有预订")};
    return {Header(c), r->guest, r->phone, r->booked, r->arrival, std::to_string(r->guests)};
  }

  // YDDD: "1 ", table or reservation number (8), UID (8); param3 (5), param4 (20).
  std::vector<std::string> Arrive(const Command& c) {
    // The key at bytes 3-10 follows the leading "1 ".
    const std::string key = Col(Line(c, 0), 3, 8);
    // The key is tried first as a table with a waiting reservation, then as a reservation number,
    // where an already arrived reservation is refused.
    const Table* named = tables_->Find(key);
    Reservation* r = named ? reservations_->Waiting(named->id) : nullptr;
    if (!r) {
      r = reservations_->ByNumber(key);
      if (r && r->arrived) return {Header(c), G("预订的客人已经到店")};
    }
    if (!r) return {Header(c), G("没有找到预订："), key};
    Table* table = tables_->Find(r->table);
    if (!table) return {Header(c), G("预订没有安排桌台")};
    if (table->state == TableState::InUse) return {Header(c), G("桌台已开台")};
    r->arrived = true;
    // The table is opened with the reserved guest count; its waiter is left as it was.
    table->state = TableState::InUse;
    table->guests = r->guests;
    return {Header(c), G("预定抵达成功，桌台[") + table->id + G("]已开台")};
  }

 private:
  std::shared_ptr<TableBook> tables_;
  std::shared_ptr<ReservationBook> reservations_;
  platform::Clock clock_;
  int numbered_ = 0;
};

class QueryPages {
 public:
  QueryPages(std::shared_ptr<TableBook> tables, std::shared_ptr<ReservationBook> reservations,
             std::shared_ptr<const ConsumptionBook> consumption, platform::Clock clock)
      : tables_(std::move(tables)),
        reservations_(std::move(reservations)),
        consumption_(std::move(consumption)),
        clock_(std::move(clock)) {}

  // CHAX: the query's name; its two parameters.
  std::vector<std::string> Answer(const Command& c) {
    const std::string name(text::Trim(Line(c, 0)));
    // Any second line that does not give exactly eight digits falls back to today.
    std::string day = DateDigits(std::string(text::Trim(Line(c, 1))));
    if (day.size() != 8) day = Today(clock_);
    // Names compare ignoring ASCII case, so "Overview.HTM" matches.
    const std::string query = text::ToLowerAscii(name);
    if (query == "overview.htm") return Overview(c, day);
    if (query == "tables") return TablesInUse(c);
    if (query == "takings") return Takings(c);
    if (query == "reservations") return Reservations(c, day);
    return {Header(c), G("前台没有这个查询：") + name};
  }

 private:
  std::vector<std::string> Overview(const Command& c, const std::string& day) {
    int inUse = 0, reserved = 0, guests = 0;
    for (const Table& t : tables_->Tables()) {
      // Each comparison adds 1 or 0.
      inUse += t.state == TableState::InUse;
      reserved += t.state == TableState::Reserved;
      if (t.state == TableState::InUse) guests += t.guests;
    }
    const auto booked = reservations_->Search(day, "", "");
    int arrived = 0;
    for (const Reservation* r : booked) arrived += r->arrived;
    // Free is what is neither in use nor reserved: 20 tables with 5 in use and 3 reserved give 12.
    const int total = static_cast<int>(tables_->Tables().size());
    return {Header(c),
            day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2),
            std::to_string(total),
            std::to_string(inUse),
            std::to_string(total - inUse - reserved),
            std::to_string(reserved),
            std::to_string(guests),
            std::to_string(booked.size()),
            std::to_string(arrived),
            TotalTakings().ToString()};
  }

  text::Currency TotalTakings() const {
    text::Currency total;
    // Sums every table in the consumption book, whatever the day.
    for (const auto& [table, lines] : consumption_->Tables()) total += consumption_->Total(table);
    return total;
  }

  // One line per table with consumption: the table, its dishes and their amount; the sum last.
  std::vector<std::string> Takings(const Command& c) {
    std::vector<std::string> lines = {Header(c)};
    for (const auto& [table, dishes] : consumption_->Tables()) {
      // Tables whose dish list is empty are left out of the listing.
      if (dishes.empty()) continue;
      const Table* t = tables_->Find(table);
      lines.push_back(FitWidth(t && !t->name.empty() ? t->name : table, 10) + " " +
                      std::to_string(dishes.size()) + G("道菜 ") +
                      consumption_->Total(table).ToString() + G("元"));
    }
    lines.push_back(G("合计 ") + TotalTakings().ToString() + G("元"));
    return lines;
  }

  std::vector<std::string> TablesInUse(const Command& c) {
    std::vector<std::string> lines = {Header(c)};
    for (const Table& t : tables_->Tables()) {
      if (t.state != TableState::InUse) continue;
      lines.push_back(FitWidth(t.name.empty() ? t.id : t.name, 10) + " " +
                      std::to_string(t.guests) + G("人 服务员") + t.waiter);
    }
    // With no table in use, a single notice line follows the header.
    if (lines.size() == 1) lines.push_back(G("没有开台的桌台"));
    return lines;
  }

  std::vector<std::string> Reservations(const Command& c, const std::string& day) {
    std::vector<std::string> lines = {Header(c)};
    for (const Reservation* r : reservations_->Search(day, "", "")) {
      lines.push_back(r->arrival + " " + r->guest + " " + std::to_string(r->guests) + G("人 ") +
                      (r->table.empty() ? G("未排桌") : r->table) +
                      (r->arrived ? G(" 已到店") : ""));
    }
    // With no reservation that day, a single notice line follows the header.
    if (lines.size() == 1) lines.push_back(G("当天没有预订"));
    return lines;
  }

  std::shared_ptr<TableBook> tables_;
  std::shared_ptr<ReservationBook> reservations_;
  std::shared_ptr<const ConsumptionBook> consumption_;
  platform::Clock clock_;
};

}  // namespace

void InstallReservationLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                             std::shared_ptr<ReservationBook> reservations, platform::Clock clock) {
  auto logic = std::make_shared<ReservationDesk>(std::move(tables), std::move(reservations),
                                                 std::move(clock));
  // All four codes share one instance, so the number counter carries over from one booking to the
  // next.
  desk.SetLogic("YD", [logic](const Command& c) { return logic->Book(c); });
  desk.SetLogic("YDHZ", [logic](const Command& c) { return logic->Search(c); });
  desk.SetLogic("THYD", [logic](const Command& c) { return logic->Show(c); });
  desk.SetLogic("YDDD", [logic](const Command& c) { return logic->Arrive(c); });
}

void InstallQueryPageLogic(FrontDesk& desk, std::shared_ptr<TableBook> tables,
                           std::shared_ptr<ReservationBook> reservations,
                           std::shared_ptr<const ConsumptionBook> consumption,
                           platform::Clock clock) {
  auto pages = std::make_shared<QueryPages>(std::move(tables), std::move(reservations),
                                            std::move(consumption), std::move(clock));
  desk.SetLogic("CHAX", [pages](const Command& c) { return pages->Answer(c); });
}

}  // namespace orvanta::frontdesk
