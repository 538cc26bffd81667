/*
 * Simulates handsets behind a base station, answering incoming radio bytes with reply frames.
 * Receive cuts the bytes into frames and sends broadcast record frames to OnBroadcast, station
 * tests to an echo, and download frames to OnDownloadFrame before OnFrame. Each handset queues
 * keyed requests: a poll starts the front one, each confirm brings its next packet, and an answer
 * packet that ends a screen completes it. Every outgoing frame passes through Emit, which keeps it
 * for resends and applies one pending injected fault of each kind.
 */
#include "base_station.h"

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::handsetsim {
namespace {

constexpr int kCodeConfirm = 1;
constexpr int kCodeResend = 2;
constexpr int kCodePollWithMessages = 3;
constexpr int kCodeStartup = 5;
constexpr int kCodeMessage = 28;
constexpr int kCodeLogin = 29;
constexpr int kCodePassword = 30;
constexpr int kCodeWake = 35;
constexpr int kCodeEnd = 4;
constexpr int kCodeNotTaken = 33;
constexpr int kBroadcast = 254;
constexpr int kCodeStationTest = 0x55;
// Bytes per screen row: a screen's bytes are cut into rows of this width.
constexpr std::size_t kRow = 20;
// A handset keeps at most this many records of one table (the count travels in two base-200
// digits of 1..254).
constexpr int kMaxHeldRecords = 254 * 200;
// Cap on the text kept per handset since it was last keyed; the oldest text is erased first.
constexpr std::size_t kMaxShown = std::size_t{64} * 1024;
// A request that radiohub did not take (damaged on the way) or did not answer goes again at the
// handset's next turns, three times in all.
constexpr int kAttempts = 3;

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(gbk); }

// Indexed by download table number minus 2, so tables 2 through 11 map to these ten names.
const char* const kTableNames[] = {"菜品",         "菜品类别", "包房名称",     "菜品套餐",
                                   "菜品套餐内容", "推荐菜品", "推荐菜品内容", "客户要求",
                                   "退菜理由",     "短信息"};

}  // namespace

const char* DownloadTableName(int index) {
  return index >= 2 && index <= 11 ? kTableNames[index - 2] : "?";
}

// Accepts the table number as text (2..11) or its exact name; anything else gives 0.
int DownloadTableByName(const std::string& word) {
  const int index = text::IntDef(word, 0);
  if (index >= 2 && index <= 11) return index;
  for (int i = 0; i < 10; ++i) {
    if (word == kTableNames[i]) return i + 2;
  }
  return 0;
}

std::optional<Fault> FaultByName(std::string_view name) {
  if (name == "checksum") return Fault::kBadChecksum;
  if (name == "drop") return Fault::kDropByte;
  if (name == "silent") return Fault::kSilent;
  if (name == "duplicate") return Fault::kDuplicate;
  if (name == "noise") return Fault::kNoise;
  if (name == "miss") return Fault::kMissRecord;
  if (name == "refuse") return Fault::kRefuse;
  return std::nullopt;
}

BaseStation::BaseStation(const std::vector<int>& handsets, platform::Clock clock, Show show,
                         Show frameLog)
    : clock_(std::move(clock)), show_(std::move(show)), frameLog_(std::move(frameLog)) {
  for (int n : handsets) handsets_[n].number = n;
}

bool BaseStation::Key(int handset, const std::vector<std::string>& words, std::string* error) {
  auto it = handsets_.find(handset);
  if (it == handsets_.end()) {
    *error = "no handset " + std::to_string(handset) + " on this station";
    return false;
  }
  Handset& h = it->second;
  // Built now so keying errors are reported at once; it is rebuilt when it reaches the front of
  // the queue.
  std::optional<HandsetRequest> request = BuildRequest(words, handset, h.waiter, clock_(), error);
  if (!request) return false;
  h.queue.push_back(std::move(*request));
  // Each keyed request starts the text returned by ShownSinceKeyed afresh.
  h.shown.clear();
  return true;
}

bool BaseStation::AddFault(int handset, Fault fault, int count) {
  auto it = handsets_.find(handset);
  if (it == handsets_.end() || count < 1) return false;
  // Counts add up: two calls with 1 make the fault act on its next two chances.
  it->second.faults[fault] += count;
  return true;
}

bool BaseStation::Idle(int handset) const {
  auto it = handsets_.find(handset);
  return it == handsets_.end() || (it->second.queue.empty() && !it->second.current);
}

std::string BaseStation::ShownSinceKeyed(int handset) const {
  auto it = handsets_.find(handset);
  return it == handsets_.end() ? std::string() : it->second.shown;
}

std::vector<std::string> BaseStation::LastScreen(int handset) const {
  auto it = handsets_.find(handset);
  return it == handsets_.end() ? std::vector<std::string>() : it->second.lastScreen;
}

bool BaseStation::AwaitingAnswer(int handset) const {
  auto it = handsets_.find(handset);
  return it != handsets_.end() && it->second.current && it->second.awaitingAnswer &&
         !it->second.lostAnswer;
}

bool BaseStation::LoggedIn(int handset) const {
  auto it = handsets_.find(handset);
  return it != handsets_.end() && it->second.loggedIn;
}

void BaseStation::Display(Handset& h, const std::string& line) {
  h.shown += line + "\n";
  if (h.shown.size() > kMaxShown) h.shown.erase(0, h.shown.size() - kMaxShown);
  if (show_) show_("[" + std::to_string(h.number) + "] " + line);
}

bool BaseStation::TakeFault(Handset& h, Fault fault) {
  auto it = h.faults.find(fault);
  if (it == h.faults.end() || it->second <= 0) return false;
  // The entry is erased at zero, so the map holds only pending faults.
  if (--it->second == 0) h.faults.erase(it);
  return true;
}

std::string BaseStation::Emit(Handset& h, std::string frame) {
  // The frame is stored before any fault changes it, so a resend repeats it undamaged.
  h.lastSent = frame;
  // Only data frames, at least 10 bytes, exceed 8; control and empty frames (6 and 4 bytes) have
  // no check byte.
  if (frame.size() > 8 && TakeFault(h, Fault::kBadChecksum)) {
    auto& sum = frame[frame.size() - 2];
    // A valid check byte lies in 1..128 and this always changes it: e.g. 45 becomes 46 and 128
    // becomes 1.
    sum = char(static_cast<unsigned char>(sum) % 128 + 1);
  }
  // Drops the byte at the middle index, e.g. index 5 of a 10-byte frame.
  if (TakeFault(h, Fault::kDropByte)) frame.erase(frame.size() / 2, 1);
  if (TakeFault(h, Fault::kNoise)) {
    std::string noise;
    for (int i = 0; i < 6; ++i) {
      noiseSeed_ = noiseSeed_ * 1103515245u + 12345u;
      // The range 1..254 also excludes FF, so the noise cannot end a frame either.
      noise += char(1 + (noiseSeed_ >> 16) % 254);  // never 00: noise does not start a frame
    }
    frame = noise + frame;
  }
  if (frameLog_) frameLog_("-> " + Hex(frame));
  return frame;
}

std::string BaseStation::Receive(std::string_view bytes) {
  std::string reply;
  for (char byte : bytes) {
    // The cutter lives across calls, so a frame split over two Receive calls is still joined.
    std::optional<std::string> raw = cutter_.Push(byte);
    if (!raw) continue;
    if (frameLog_) frameLog_("<- " + Hex(*raw));
    std::optional<AirFrame> frame = ReadFrame(*raw);
    if (!frame) continue;  // damaged beyond reading: a handset stays silent
    if (frame->handset == kBroadcast) {
      OnBroadcast(*frame);
      continue;
    }
    auto it = handsets_.find(frame->handset);
    if (it == handsets_.end()) continue;
    // The silent fault swallows the whole frame: no reply and no change of state.
    if (TakeFault(it->second, Fault::kSilent)) continue;
    if (frame->kind == AirFrame::Kind::kData && frame->code == kCodeStationTest) {
      // The station test: the frame is echoed as it came, or asked for again when damaged.
      reply += Emit(it->second, frame->sumOk ? *raw : ControlFrame(it->first, kCodeResend));
      continue;
    }
    // Download handling is tried first: it always claims wake frames, and other frames only while
    // downloading.
    if (auto answer = OnDownloadFrame(it->second, *frame)) {
      reply += *answer;
      continue;
    }
    reply += OnFrame(it->second, *frame);
  }
  return reply;
}

std::string BaseStation::OnFrame(Handset& h, const AirFrame& frame) {
  using Kind = AirFrame::Kind;
  const bool poll = frame.kind == Kind::kEmpty ||
                    (frame.kind == Kind::kControl && frame.code == kCodePollWithMessages);
  if (poll) {
    // attempts counts sends of the current request; a poll that comes after the third send while
    // the answer is still awaited gives the request up.
    if (h.current && h.awaitingAnswer && !h.lostAnswer && h.attempts >= kAttempts) {
      // Polled again and again while waiting: radiohub has nothing for this request.
      Display(h, "no answer to \"" + h.current->label + "\"");
      Done(h);
    }
    if (!h.current) {
      if (h.queue.empty()) return Emit(h, EmptyFrame(h.number));
      h.current = std::move(h.queue.front());
      h.queue.pop_front();
      // Keyed before a login finished, an order still carries the waiter logged in now.
      std::string error;
      // If the rebuild fails, the request as first built is sent and the error is dropped.
      if (auto fresh = BuildRequest(h.current->words, h.number, h.waiter, clock_(), &error)) {
        h.current = std::move(fresh);
      }
      h.attempts = 1;
    } else {
      ++h.attempts;
      // A request radiohub gave up on, or whose answer was lost, goes again from its start.
      Display(h, "sending \"" + h.current->label + "\" again");
    }
    // Every send restarts from the first packet and discards any partial answer.
    h.lostAnswer = false;
    h.packetsSent = 0;
    h.awaitingAnswer = false;
    h.answer.clear();
    h.answerTotal = 0;
    // A request without packets goes out as a bare control frame with its code and then awaits its
    // answer.
    if (h.current->packets.empty()) {
      h.awaitingAnswer = true;
      return Emit(h, ControlFrame(h.number, h.current->code));
    }
    return SendNextPacket(h);
  }
  // After a lost answer only polls are acted on, so the request is sent again at the next turn.
  if (h.lostAnswer) return {};
  if (frame.kind == Kind::kControl && frame.code == kCodeResend) {
    return Emit(h, h.lastSent);
  }
  if (frame.kind == Kind::kControl && frame.code == kCodeConfirm) {
    if (h.current && !h.awaitingAnswer) return SendNextPacket(h);
    // A request that needs no answer (a message sent) is taken: confirm in turn.
    if (h.current && h.awaitingAnswer && h.current->code == kCodeMessage) {
      Display(h, "message sent");
      Done(h);
    }
    // A confirm is answered with a confirm even when no request is in progress.
    return Emit(h, ControlFrame(h.number, kCodeConfirm));
  }
  if (frame.kind != Kind::kData) return Emit(h, EmptyFrame(h.number));
  if (!frame.sumOk) return Emit(h, ControlFrame(h.number, kCodeResend));

  const std::string confirm = ControlFrame(h.number, kCodeConfirm);
  switch (frame.code) {
    case kCodeStartup: {
      const std::string& d = frame.data;
      if (d.size() >= 13) {
        static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // The third data byte holds the weekday as '1'..'7', counted from Sunday; any other value
        // shows "?".
        const int weekday = d[2] - '1';
        Display(h, "switched on 20" + d.substr(0, 2) + "-" + d.substr(3, 2) + "-" + d.substr(5, 2) +
                       " " + d.substr(7, 2) + ":" + d.substr(9, 2) + ":" + d.substr(11, 2) + " " +
                       (weekday >= 0 && weekday < 7 ? kDays[weekday] : "?") + " [" +
                       Utf8(text::Trim(d.substr(13))) + "]");
      }
      if (h.current && h.current->code == kCodeStartup) Done(h);
      // Switching on forgets the login whatever was in progress; only a pending startup request is
      // completed.
      h.loggedIn = false;
      h.waiter.clear();
      return Emit(h, confirm);
    }
    case kCodeMessage: {
      const std::string& d = frame.data;
      Display(h, "message from " + Utf8(text::Trim(d.substr(0, 3))) + ": " +
                     Utf8(d.size() > 3 ? d.substr(3) : ""));
      return Emit(h, confirm);
    }
    case kCodeLogin:
    case kCodePassword: {
      const bool accepted = !frame.data.empty() && frame.data[0] == 1;
      const std::string name = Utf8(text::Trim(frame.data.size() > 1 ? frame.data.substr(1) : ""));
      if (frame.code == kCodeLogin) {
        h.loggedIn = accepted;
        h.waiter.clear();
        // The waiter is taken from the request only when the request in progress is itself the
        // login.
        if (accepted && h.current && h.current->code == kCodeLogin) h.waiter = h.current->waiter;
        Display(h, accepted ? "login accepted: " + name : "login refused");
      } else {
        Display(h, accepted ? "password changed" : "password not changed");
      }
      if (h.current && h.current->code == frame.code) Done(h);
      return Emit(h, confirm);
    }
    default:
      return OnAnswerPacket(h, frame);
  }
}

std::string BaseStation::SendNextPacket(Handset& h) {
  const std::vector<std::string>& packets = h.current->packets;
  const std::size_t index = h.packetsSent++;
  // The 0-based index goes out as 1-based seq; e.g. with 3 packets, index 2 is sent as seq 3 and
  // sets the request to await its answer.
  if (index + 1 >= packets.size()) h.awaitingAnswer = true;
  return Emit(
      h, DataFrame(h.number, h.current->code, int(packets.size()), int(index + 1), packets[index]));
}

std::string BaseStation::OnAnswerPacket(Handset& h, const AirFrame& frame) {
  if (frame.seq < 1 || frame.total < frame.seq) return Emit(h, ControlFrame(h.number, kCodeResend));
  // A changed total starts a new answer and drops packets kept from an earlier one.
  if (frame.total != h.answerTotal) {
    h.answer.clear();
    h.answerTotal = frame.total;
  }
  h.answer[frame.seq] = frame.data;
  // Four packets make a screen; e.g. with total 6, screens end at seq 4 and at seq 6.
  const bool screenEnds = frame.seq % 4 == 0 || frame.seq == frame.total;
  // The duplicate fault drops the screen unshown and sends no confirm, leaving the request to be
  // sent again at a later poll.
  if (screenEnds && h.current && h.awaitingAnswer && TakeFault(h, Fault::kDuplicate)) {
    Display(h, "answer to \"" + h.current->label + "\" lost");
    h.lostAnswer = true;
    return {};
  }
  if (screenEnds) {
    // The screen's first packet: e.g. seq 6 gives (6 - 1) / 4 * 4 + 1 = 5, so packets 5 and 6 are
    // joined.
    const int first = (frame.seq - 1) / 4 * 4 + 1;
    std::string bytes;
    for (int seq = first; seq <= frame.seq; ++seq) bytes += h.answer[seq];
    h.lastScreen.clear();
    for (std::size_t at = 0; at < bytes.size(); at += kRow)
      h.lastScreen.push_back(bytes.substr(at, kRow));
    // Rounded up: e.g. total 6 gives (6 + 3) / 4 = 2 screens.
    const int screens = (frame.total + 3) / 4;
    Display(h, "screen " + std::to_string((first - 1) / 4 + 1) + " of " + std::to_string(screens) +
                   ":");
    for (const std::string& row : h.lastScreen) {
      Display(h, "  |" + Utf8(row) + std::string(kRow - row.size(), ' ') + "|");
    }
    // Any completed screen ends the request, even when more screens follow.
    if (h.current && h.awaitingAnswer) Done(h);
  }
  return Emit(h, ControlFrame(h.number, kCodeConfirm));
}

const BaseStation::Tables* BaseStation::Held(int handset) const {
  auto it = handsets_.find(handset);
  return it == handsets_.end() ? nullptr : &it->second.held;
}

bool BaseStation::Downloading(int handset) const {
  auto it = handsets_.find(handset);
  return it != handsets_.end() && it->second.downloading;
}

bool BaseStation::ShowHeld(int handset, int table) {
  auto it = handsets_.find(handset);
  if (it == handsets_.end()) return false;
  Handset& h = it->second;
  if (h.held.empty()) Display(h, "holds no tables");
  for (const auto& [index, records] : h.held) {
    if (table != 0 && table != index) continue;
    Display(h, std::string("holds ") + DownloadTableName(index) + ": " +
                   std::to_string(records.size()) + " records");
    if (table == 0) continue;
    for (const auto& [number, record] : records) {
      Display(h, "  " + std::to_string(number) + " |" + Utf8(record) + "|");
    }
  }
  return true;
}

// The record frame: code = table + 1; the packet bytes carry the record count in base 200 (each
// digit + 1), the data starts with the record's number the same way, then the record.
// A damaged record (or one lost to the miss fault) makes the handset ask for it again.
void BaseStation::OnBroadcast(const AirFrame& frame) {
  bool good = frame.kind == AirFrame::Kind::kData && frame.sumOk && frame.data.size() >= 2;
  const int table = frame.code - 1;
  // Two base-200 digits, each sent plus one: e.g. total 6 and seq 2 give (6 - 1) + (2 - 1) * 200 =
  // 205 records.
  const int count = (frame.total - 1) + (frame.seq - 1) * 200;
  const auto digit = [&](std::size_t i) { return static_cast<unsigned char>(frame.data[i]) - 1; };
  // The first two data bytes use the same rule: e.g. bytes 4 and 1 give record 3.
  const int number = good ? digit(0) + digit(1) * 200 : 0;
  // A table outside 2..11, a record numbered 0 or past the count, or a count above the limit is
  // treated as a damaged record.
  good = good && table >= 2 && table <= 11 && number >= 1 && number <= count &&
         count <= kMaxHeldRecords;
  for (auto& [n, h] : handsets_) {
    if (!h.downloading) continue;
    // Every downloading handset hears each broadcast, and each takes its own miss fault.
    h.lastRecordGood = good && !TakeFault(h, Fault::kMissRecord);
    if (!h.lastRecordGood) continue;
    std::map<int, std::string>& records = h.held[table];
    if (number == 1) records.clear();  // a table sent anew replaces the old one
    records[number] = frame.data.substr(2);
    ++h.recordsHeard;
  }
}

std::optional<std::string> BaseStation::OnDownloadFrame(Handset& h, const AirFrame& frame) {
  using Kind = AirFrame::Kind;
  // A wake starts or restarts a download and resets the record bookkeeping; only the first wake is
  // shown.
  if (frame.kind == Kind::kControl && frame.code == kCodeWake) {
    if (!h.downloading) Display(h, "download: ready to receive");
    h.downloading = true;
    h.lastRecordGood = false;
    h.recordsHeard = 0;
    return Emit(h, ControlFrame(h.number, kCodeConfirm));
  }
  if (!h.downloading) return std::nullopt;
  if (frame.kind == Kind::kControl && frame.code == kCodeEnd) {
    h.downloading = false;
    std::string summary;
    for (const auto& [index, records] : h.held) {
      summary += std::string(summary.empty() ? "" : ", ") + DownloadTableName(index) + " " +
                 std::to_string(records.size());
    }
    Display(h, "download complete: " + std::to_string(h.recordsHeard) + " records heard (" +
                   summary + ")");
    return Emit(h, ControlFrame(h.number, kCodeConfirm));
  }
  if (frame.kind == Kind::kEmpty) {
    // Asked whether the last record arrived: yes, or send it again.
    if (TakeFault(h, Fault::kRefuse)) return Emit(h, ControlFrame(h.number, kCodeNotTaken));
    return Emit(h, ControlFrame(h.number, h.lastRecordGood ? kCodeConfirm : kCodeResend));
  }
  // Data frames and other control frames fall through to OnFrame even during a download.
  return std::nullopt;
}

// Clears only the request in progress; the queue, attempts, lostAnswer and any partial answer are
// left as they are.
void BaseStation::Done(Handset& h) {
  h.current.reset();
  h.awaitingAnswer = false;
  h.packetsSent = 0;
}

}  // namespace orvanta::handsetsim
