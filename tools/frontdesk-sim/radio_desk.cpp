/*
 * Answers radiohub's handset commands and bus messages for the front desk. The constructor binds
 * each command code to a method of the private Logic class through FrontDesk::SetLogic, so
 * FrontDesk::Answer turns a T-file's text into R-file lines. Logic keeps the table book loaded
 * from the program folder, the dish rows keyed by code, each table's order lines and the waiter
 * logged in on each handset. Handle sorts bus messages: it records or forgets radiohub's handle,
 * answers the window login through DL.Txt, exports download tables, or finds an announced
 * station's T-file, writes its R-file and posts the digit back. The download and T-file branches
 * need radiohub's handle first; the login looks the handle up by window title when it is still
 * unknown.
 */
#include "radio_desk.h"

#include <iostream>
#include <map>
#include <vector>

#include "catalogue/file_rows.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "restaurant_files.h"
#include "text/codec.h"
#include "text/currency.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

// The message radiohub's login sends (1280 with wParam 0) and the front desk answers with.
constexpr std::int64_t kLoginRequest = 10;
// A login request is one short line.
constexpr std::size_t kMaxLoginFile = 4096;

using text::Column;
using text::FitWidth;

// Answer texts are written here in UTF-8 and converted, since every line sent to a handset is GBK.
std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }
// Every answer starts with the command code fitted to 5 bytes, followed directly by the device.
std::string Header(const Command& c) { return FitWidth(c.code, 5) + c.device; }
// A missing line reads as empty, so a short T-file yields empty fields instead of reading past the
// end.
std::string Line(const Command& c, std::size_t i) { return i < c.lines.size() ? c.lines[i] : ""; }
std::string Label(const Table& t) { return t.name.empty() ? t.id : t.name; }

// Handset fields are joined by single blanks: a field's first byte is after the widths and blanks
// before it.
std::string Field(const std::string& line, int first, int width) {
  // `first` counts from 1: in a login line the terminal takes bytes 1-10, a blank follows, so the
  // waiter starts at byte 12.
  return std::string(Column(line, first, width));
}

// One booked line of a table's bill; its amount is already the price times the quantity.
struct OrderLine {
  std::string code, name;  // GBK
  int quantity = 0;
  text::Currency amount;
};

std::string Money(text::Currency c) { return c.ToString(); }

}  // namespace

class RadioDesk::Logic {
 public:
  // Rows with an empty code are skipped, and a later row with the same code replaces the earlier
  // one.
  explicit Logic(const std::filesystem::path& folder) : book_(LoadTableBook(folder)) {
    for (catalogue::DishRow& row : catalogue::ReadRowFile<catalogue::DishRow>(folder)) {
      if (!row.code.empty()) dishes_[row.code] = std::move(row);
    }
  }

  std::vector<std::string> PowerOn(const Command& c) { return {Header(c), G("欢迎使用")}; }

  // terminal (10), waiter (4), password (8)
  std::vector<std::string> Login(const Command& c) {
    // Login line layout: terminal at bytes 1-10, waiter at 12-15, password at 17-24.
    const std::string line = Line(c, 0);
    const std::string waiter = Field(line, 12, 4);
    const std::string password = Field(line, 17, 8);
    const User* user = book_.FindUser(waiter);
    if (!user) return {Header(c), G("0工号不存在")};
    // The stored password is fitted to 8 bytes and trimmed before comparing, so only its first 8
    // bytes count, matching the 8-byte field the handset sends.
    if (std::string(text::Trim(FitWidth(user->password, 8))) != password) {
      return {Header(c), G("0密码错误")};
    }
    // Remembered per handset so ChangePassword knows who is asking; a later login on the same
    // handset replaces it.
    waiters_[c.device] = user->id;
    return {Header(c), "1 " + user->name};
  }

  // The login that opens radiohub's window: DL.Txt's first line is the operator padded with
  // blanks to 5 bytes, then the password. "1" when a user of the user file has that password.
  bool WindowLogin(const std::string& line, std::string* verdict) {
    // Operator at bytes 1-5, password from byte 6 to the end of the line.
    const std::string operatorId(Column(line, 1, 5));
    const std::string password(text::Trim(text::ColumnToEnd(line, 6)));
    // An empty operator is refused without a lookup.
    const User* user = operatorId.empty() ? nullptr : book_.FindUser(operatorId);
    if (!user) {
      *verdict = "operator " + text::GbkToUtf8(operatorId) + " refused: no such user";
      return false;
    }
    if (std::string(text::Trim(FitWidth(user->password, 8))) != password) {
      *verdict = "operator " + text::GbkToUtf8(operatorId) + " refused: wrong password";
      return false;
    }
    *verdict =
        "operator " + text::GbkToUtf8(operatorId) + " accepted: " + text::GbkToUtf8(user->name);
    return true;
  }

  // old (8), new (8): the waiter logged in on the handset
  std::vector<std::string> ChangePassword(const Command& c) {
    const std::string line = Line(c, 0);
    auto it = waiters_.find(c.device);
    // The user is the waiter remembered by Login for this handset, not anyone named in the line,
    // whose bytes 1-8 hold the old password.
    const User* user = it == waiters_.end() ? nullptr : book_.FindUser(it->second);
    if (!user) return {Header(c), G("0请先登录")};
    if (std::string(text::Trim(FitWidth(user->password, 8))) != Field(line, 1, 8)) {
      return {Header(c), G("0原密码错误")};
    }
    return {Header(c), G("1密码已修改")};
  }

  // table (4), guests (2), waiter (5)
  std::vector<std::string> OpenTable(const Command& c) {
    const std::string line = Line(c, 0);
    // Table at bytes 1-4, guests at 6-7, waiter at 9-13.
    Table* t = book_.Find(Field(line, 1, 4));
    if (!t) return {Header(c), G("桌台不存在：") + Field(line, 1, 4)};
    if (t->state == TableState::InUse) return {Header(c), G("桌台") + Label(*t) + G("已开台")};
    t->state = TableState::InUse;
    // A guest count that is not a number is stored as 0.
    t->guests = text::IntDef(Field(line, 6, 2), 0);
    t->waiter = Field(line, 9, 5);
    // Empties any bill left from an earlier sitting, so the new sitting starts with nothing
    // ordered.
    orders_[t->id].clear();
    return {Header(c), G("开台成功"),
            G("桌台:") + Label(*t) + G(" 人数:") + std::to_string(t->guests)};
  }

  // from (7), to (7)
  std::vector<std::string> MoveTable(const Command& c) {
    const std::string line = Line(c, 0);
    // Source table at bytes 1-7, target at 9-15; as one must be in use and the other free, they
    // can never be the same table.
    Table* from = book_.Find(Field(line, 1, 7));
    Table* to = book_.Find(Field(line, 9, 7));
    if (!from || !to) return {Header(c), G("桌台不存在")};
    if (from->state != TableState::InUse) return {Header(c), G("原桌台未开台")};
    // Only a free target is taken; a reserved one is refused like an occupied one.
    if (to->state != TableState::Free) return {Header(c), G("目标桌台不空闲")};
    to->state = TableState::InUse;
    to->guests = from->guests;
    to->waiter = from->waiter;
    // The source's bill is moved before its entry is erased, so the target gets every line.
    orders_[to->id] = std::move(orders_[from->id]);
    orders_.erase(from->id);
    // The source is reset to a fresh Table that keeps only its id and name, so its state, guests
    // and waiter go back to the defaults.
    Table freed;
    freed.id = from->id;
    freed.name = from->name;
    *from = freed;
    return {Header(c), G("换台成功"), Label(*to)};
  }

  // One line per record: table (7), dish (5), quantity (4), taste (12), cooking method (2), set
  // mark (1), time (8), waiter (4), line number (2), joined by blanks.
  std::vector<std::string> Order(const Command& c) {
    if (c.lines.empty()) return {Header(c), G("没有点菜内容")};
    // Only the first line's table field picks the table; the dishes of all lines are booked on it.
    Table* t = book_.Find(Field(c.lines[0], 1, 7));
    if (!t) return {Header(c), G("桌台不存在")};
    if (t->state != TableState::InUse) return {Header(c), G("桌台") + Label(*t) + G("未开台")};
    std::vector<std::string> answer = {Header(c), G("点菜成功")};
    std::vector<OrderLine>& bill = orders_[t->id];
    for (const std::string& line : c.lines) {
      const std::string code = Field(line, 9, 5);
      // Quantity at bytes 15-18; empty, non-numeric, zero or negative gives 1, so "0" becomes 1
      // and "3" stays 3.
      const int quantity = std::max(1, text::IntDef(Field(line, 15, 4), 1));
      auto dish = dishes_.find(code);
      // An unknown dish adds a note line and is skipped, while the other lines are still booked
      // under the success line.
      if (dish == dishes_.end()) {
        answer.push_back(G("无此菜:") + code);
        continue;
      }
      // A price that cannot be parsed counts as zero, so the dish is booked with a zero amount.
      const text::Currency price = text::Currency::ParseOr(dish->second.price, {});
      // The amount is computed in units, so a price of 12.50 ordered 3 times gives 37.50.
      const text::Currency amount = text::Currency::FromUnits(price.Units() * quantity);
      bill.push_back({code, dish->second.name, quantity, amount});
      answer.push_back(FitWidth(dish->second.name, 12) + "x" + std::to_string(quantity) + " " +
                       Money(amount));
    }
    return answer;
  }

  // table (7): the bill so far
  std::vector<std::string> Bill(const Command& c) {
    Table* t = book_.Find(Field(Line(c, 0), 1, 7));
    if (!t) return {Header(c), G("桌台不存在")};
    if (t->state != TableState::InUse) return {Header(c), G("桌台") + Label(*t) + G("未开台")};
    std::vector<std::string> answer = {
        Header(c), G("桌台:") + Label(*t) + G(" 人数:") + std::to_string(t->guests)};
    text::Currency total;
    // operator[] creates an empty bill when the table has none, and the answer is then the header,
    // the table line and a zero total.
    for (const OrderLine& line : orders_[t->id]) {
      answer.push_back(FitWidth(line.name, 12) + "x" + std::to_string(line.quantity) + " " +
                       Money(line.amount));
      total += line.amount;
    }
    answer.push_back(G("合计:") + Money(total));
    return answer;
  }

  // receiver (3), text: to the front desk (200) or passed on to another handset
  std::vector<std::string> Message(const Command& c, const std::filesystem::path& folder,
                                   std::int64_t radiohub) {
    const std::string line = Line(c, 0);
    // Receiver at bytes 1-3, message text from byte 5 to the end of the line.
    const std::string receiver = Field(line, 1, 3);
    // Receiver "200" is the front desk itself: answered at once and nothing is written.
    if (receiver == "200") return {Header(c), G("已通知前台")};
    // The DX line is the sending device fitted to 3 bytes, a blank, the receiver fitted to 3
    // bytes, a blank and the text.
    const std::string dx = FitWidth(c.device, 3) + " " + FitWidth(receiver, 3) + " " +
                           std::string(text::ColumnToEnd(line, 5));
    // DX.Txt is rewritten whole each time, so it holds only the latest message.
    platform::WriteFileAtomically(platform::ResolveName(folder, "TXT\\DX.Txt"),
                                  text::JoinLines({dx}), platform::Durability::kTransient);
    // radiohub is told only when its handle is known; the handset gets the same answer either way.
    if (radiohub != 0) platform::PostBusMessage(radiohub, {platform::kMsgExchange, 0, 0});
    return {Header(c), G("短信已转发")};
  }

 private:
  TableBook book_;
  std::map<std::string, catalogue::DishRow> dishes_;
  std::map<std::string, std::vector<OrderLine>> orders_;  // by table id
  std::map<std::string, std::string> waiters_;            // handset -> waiter logged in
};

RadioDesk::RadioDesk(std::filesystem::path programFolder, std::filesystem::path cannedFolder,
                     bool quiet)
    : folder_(std::move(programFolder)),
      desk_(folder_, std::move(cannedFolder)),
      logic_(std::make_shared<Logic>(folder_)),
      quiet_(quiet) {
  // Each handler captures the shared Logic, keeping it alive as long as FrontDesk keeps the
  // handler.
  auto bind = [this](const char* code, std::vector<std::string> (Logic::*fn)(const Command&)) {
    desk_.SetLogic(code, [logic = logic_, fn](const Command& c) { return ((*logic).*fn)(c); });
  };
  bind("KJ", &Logic::PowerOn);
  bind("DL", &Logic::Login);
  bind("XGMM", &Logic::ChangePassword);
  bind("KT", &Logic::OpenTable);
  bind("HT", &Logic::MoveTable);
  bind("DC", &Logic::Order);
  bind("ZDCX", &Logic::Bill);
  // DX is bound apart because Message also needs the folder and radiohub's handle, read from
  // `this` at call time so a handle announced later is used.
  desk_.SetLogic("DX", [this](const Command& c) { return logic_->Message(c, folder_, radiohub_); });
}

RadioDesk::~RadioDesk() = default;

std::string RadioDesk::Answer(const std::string& tfile, std::string* description) {
  return desk_.Answer(tfile, description);
}

namespace {

// The T-file a station announcement names: "TXT\T<n>.Txt" for every station whose port ends in
// the announced digit (Com1, Com11, ...), the most recently written one.
std::filesystem::path AnnouncedCommandFile(const std::filesystem::path& folder, std::int64_t digit,
                                           std::string* number) {
  // The digit itself is always a candidate, so T3.Txt is tried for digit 3 even without a stations
  // file.
  std::vector<std::string> candidates = {std::to_string(digit)};
  if (auto stations = platform::ReadFile(platform::ResolveName(folder, "TXT\\基站.Txt"), 1 << 20)) {
    text::ForEachLine(*stations, [&](std::string_view line) {
      // A station's port is the trimmed last 4 bytes of its line, and its number is taken from
      // that port's bytes 4-5; a station qualifies when the port ends in the announced digit.
      const std::string port(text::Trim(line.size() > 4 ? line.substr(line.size() - 4) : line));
      const std::string n(text::Trim(text::RawColumn(port, 4, 2)));
      if (!port.empty() && port.back() == char('0' + digit) && !n.empty()) candidates.push_back(n);
    });
  }
  // Candidates whose file is missing or cannot be stat'd are skipped; on equal times the earlier
  // candidate stays, and an empty path means none exists.
  std::filesystem::path best;
  std::filesystem::file_time_type newest{};
  for (const std::string& n : candidates) {
    const auto path = platform::ResolveName(folder, "TXT\\T" + n + ".Txt");
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (!ec && (best.empty() || written > newest)) {
      best = path;
      newest = written;
      *number = n;
    }
  }
  return best;
}

// Turns each GBK line to UTF-8 and indents it for the console listing.
std::string Indented(const std::string& gbk) {
  std::string out;
  text::ForEachLine(gbk,
                    [&](std::string_view line) { out += "    | " + text::GbkToUtf8(line) + "\n"; });
  return out;
}

// A sign-in's password (the last 8 bytes of its data line) is not shown.
std::string ShownCommand(const std::string& tfile) {
  // When the first line starts with "DL", the last 8 bytes of the second line are starred, so a
  // 20-byte line keeps its first 12.
  std::vector<std::string> lines = text::SplitLinesCopy(tfile);
  if (lines.size() > 1 && lines[0].rfind("DL", 0) == 0 && lines[1].size() > 8) {
    lines[1] = lines[1].substr(0, lines[1].size() - 8) + "********";
  }
  return text::JoinLines(lines);
}

}  // namespace

std::vector<std::string> RadioDesk::ExportDownloadTables(const std::filesystem::path& folder) {
  // An error from exists counts as missing, so the table is then written.
  auto missing = [&](const char* name) {
    std::error_code ec;
    return !std::filesystem::exists(platform::ResolveName(folder, name), ec);
  };
  auto write = [&](const char* name, const std::vector<std::string>& lines) {
    platform::WriteFileAtomically(platform::ResolveName(folder, name), text::JoinLines(lines),
                                  platform::Durability::kTransient);
  };
  // Dish code (5) and name of each line of a recommendation list.
  auto dishes = [&](const char* file, const char* group) {
    std::vector<std::string> out;
    if (auto bytes = platform::ReadFile(platform::ResolveName(folder, file), 1 << 20)) {
      text::ForEachLine(*bytes, [&](std::string_view line) {
        // Each non-blank line becomes the group code plus the line fitted to 27 bytes, 29 bytes in
        // all.
        if (!text::Trim(line).empty()) out.push_back(group + FitWidth(line, 27));
      });
    }
    return out;
  };
  std::vector<std::string> written;
  // Each table is written only when absent, so files already present stay as they are.
  if (missing("TXT\\推荐菜品表.Txt")) {
    write("TXT\\推荐菜品表.Txt", {"01" + G("厨师推荐"), "02" + G("每日新菜")});
    written.push_back("推荐菜品表.Txt");
  }
  if (missing("TXT\\推荐菜品内容表.Txt")) {
    std::vector<std::string> lines = dishes("TXT\\厨师推荐.TXT", "01");
    // Group 01's list comes first, then group 02's, the same codes the first table names.
    for (std::string& line : dishes("TXT\\每日新菜.TXT", "02")) lines.push_back(std::move(line));
    write("TXT\\推荐菜品内容表.Txt", lines);
    written.push_back("推荐菜品内容表.Txt");
  }
  if (missing("TXT\\短信息表.Txt")) {
    write("TXT\\短信息表.Txt",
          {"01" + G("加水"), "02" + G("催菜"), "03" + G("结账"), "04" + G("打包")});
    written.push_back("短信息表.Txt");
  }
  return written;
}

void RadioDesk::AnswerLogin() {
  // radiohub may have announced itself before this front desk started: its window has a title.
  if (radiohub_ == 0) {
    // The handle is looked up by radiohub's window title when no announcement has arrived yet.
    if (const auto found = platform::FindBusWindow("radiohub")) radiohub_ = *found;
  }
  const auto request = platform::ResolveName(folder_, "TXT\\DL.Txt");
  std::string verdict;
  bool accepted = false;
  // The read is capped at kMaxLoginFile; when it fails, the verdict says so and the login stays
  // refused.
  if (const auto bytes = platform::ReadFile(request, kMaxLoginFile)) {
    const std::vector<std::string> lines = text::SplitLinesCopy(*bytes);
    // Only the first line counts; an empty file gives an empty line, so the operator is empty and
    // refused.
    accepted = logic_->WindowLogin(lines.empty() ? std::string() : lines[0], &verdict);
  } else {
    verdict = "refused: DL.Txt cannot be read";
  }
  // The verdict takes the request's place, so the password does not stay on the disk.
  platform::WriteFileAtomically(request, text::JoinLines({accepted ? "1" : "0"}),
                                platform::Durability::kTransient);
  std::cout << "frontdesk-sim: radiohub login, " << verdict << std::endl;
  // The answer carries lParam 10 and is posted only with a known handle; DL.Txt keeps its verdict
  // whether or not the post succeeds.
  if (radiohub_ == 0 ||
      !platform::PostBusMessage(radiohub_, {platform::kMsgExchange, 0, kLoginRequest})) {
    std::cout << "frontdesk-sim: no radiohub window to tell the login's answer" << std::endl;
  }
}

bool RadioDesk::Handle(const platform::BusMessage& m) {
  if (m.msg == platform::kMsgClose) {
    // radiohub says goodbye with WM_CLOSE; without a radiohub it is this front desk's own close.
    if (radiohub_ == 0) return false;
    std::cout << "frontdesk-sim: radiohub " << radiohub_ << " has ended" << std::endl;
    radiohub_ = 0;
    return true;
  }
  if (m.msg != platform::kMsgExchange) return false;
  // An announcement carries the handle in both parameters; it is checked first since every other
  // request has wParam 0.
  if (m.wParam != 0 && m.wParam == m.lParam) {
    radiohub_ = m.lParam;
    std::cout << "frontdesk-sim: radiohub announced handle " << radiohub_ << std::endl;
    return true;
  }
  // The login is answered even before radiohub has announced itself.
  if (m.wParam == 0 && m.lParam == kLoginRequest) {
    AnswerLogin();
    return true;
  }
  // A download request (lParam 11) is honoured only once radiohub's handle is known.
  if (radiohub_ != 0 && m.wParam == 0 && m.lParam == 11) {
    std::string names;
    for (const std::string& name : ExportDownloadTables(folder_)) names += " " + name;
    std::cout << "frontdesk-sim: download asked; tables exported"
              << (names.empty() ? " (all were there)" : ":" + names) << std::endl;
    if (!platform::PostBusMessage(radiohub_, {platform::kMsgExchange, 0, 11})) {
      std::cout << "frontdesk-sim: radiohub did not receive the download consent" << std::endl;
    }
    return true;
  }
  // What is left must be a station digit 1-9 with wParam 0 and a known handle; anything else
  // returns false and is left to the caller.
  if (radiohub_ == 0 || m.wParam != 0 || m.lParam < 1 || m.lParam > 9) return false;
  std::string number;
  const auto command = AnnouncedCommandFile(folder_, m.lParam, &number);
  // With no readable T-file nothing is written and radiohub gets no answer, yet the message still
  // counts as handled.
  const auto tfile = command.empty() ? std::nullopt : platform::ReadFile(command, 1 << 20);
  if (!tfile) {
    std::cout << "frontdesk-sim: station " << m.lParam << " announced, but no T-file is there"
              << std::endl;
    return true;
  }
  std::string what;
  const std::string rfile = Answer(*tfile, &what);
  // The R-file is named by the station number found, so an answer to T11.Txt goes to R11.Txt.
  platform::WriteFileAtomically(platform::ResolveName(folder_, "TXT\\R" + number + ".Txt"), rfile,
                                platform::Durability::kTransient);
  std::cout << "frontdesk-sim: station " << number << ": " << what << std::endl;
  // Quiet mode leaves out the listing of both files.
  if (!quiet_) {
    std::cout << "  T" << number << ".Txt\n"
              << Indented(ShownCommand(*tfile)) << "  R" << number << ".Txt\n"
              << Indented(rfile) << std::flush;
  }
  // The announced digit is posted back, not the station number.
  if (!platform::PostBusMessage(radiohub_, {platform::kMsgExchange, 0, m.lParam})) {
    std::cout << "frontdesk-sim: radiohub did not receive the answer message" << std::endl;
  }
  return true;
}

}  // namespace orvanta::frontdesk
