/*
 * Turns each request a handset completes into a front-desk command and passes the front desk's
 * answer back as frames. Dispatch answers start-up at once, lets the link engine handle screen
 * navigation, and replays repeats from the cache before anything reaches Process. Process writes
 * the T-file, announces it through hooks_.announce, and blocks on waiter_ until the R-file comes
 * or the bound passes. It then hands frames to the link engine. Login state and short-message
 * queues are set on every handset of every station with the matching machine number or number.
 */
#include "radiohub/translate/trans_txt.h"

#include <algorithm>
#include <utility>

#include "platform/file_names.h"
#include "platform/files.h"
#include "radiohub/link/answer_layout.h"
#include "radiohub/link/wire_format.h"
#include "radiohub/translate/command_file.h"
#include "radiohub/translate/handset_answers.h"
#include "radiohub/translate/station_files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::translate {
namespace {

// Code of the handset's poll for queued short messages; each poll delivers one.
constexpr std::uint8_t kCodeMessagesPoll = 253;
constexpr std::uint8_t kCodeFlashError = 33;
constexpr const char* kShortMessageFile = "TXT\\DX.Txt";
// DX.Txt holds one message line, so 64 KiB is ample.
constexpr std::size_t kMaxShortMessageFileBytes = std::size_t{64} * 1024;

// Requests that may reach the front desk again at once: start-up, login, password change, the
// delivery of messages (screens 3 and 4 never get here).
bool SkipsDuplicateCheck(std::uint8_t code) {
  // Codes 3 and 4 are listed although, by the comment above, they never get here.
  return code == 3 || code == 4 || code == kCodeStartup || code == kCodeLogin ||
         code == kCodePasswordChange || code == kCodeMessagesPoll;
}

// These codes get the longer order window and have RequestTick refreshed before the comparison.
bool IsOrderLike(std::uint8_t code) { return code == 18 || code == 20 || code == 21; }

// GBK text made one line and converted to UTF-8 for the status hook.
std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(text::OnOneLine(gbk)); }

}  // namespace

TTransTxt::TTransTxt(std::filesystem::path programFolder, link::LinkEngine& link,
                     WorkerInbox& inbox, TranslatorHooks hooks,
                     std::chrono::milliseconds answerBound)
    : folder_(std::move(programFolder)),
      link_(link),
      inbox_(inbox),
      hooks_(std::move(hooks)),
      waiter_(inbox_, answerBound) {}

const std::string& TTransTxt::BusyText() {
  // Converted to GBK once and shared by every busy notice.
  static const std::string text = text::Utf8ToGbk("系统繁忙,请稍后重试!");
  return text;
}

void TTransTxt::Status(const std::string& line) const {
  // The status hook is optional; without it status lines are dropped.
  if (hooks_.status) hooks_.status(line);
}

std::string TTransTxt::Describe(std::size_t port) const {
  // at() throws when the port or CurHandset is out of range.
  const link::TMComDcj& station = link_.Stations().at(port);
  const link::TDcjXx& handset = station.Handsets.at(station.CurHandset);
  return station.PortName + " " + handset.MachineNo;
}

void TTransTxt::AddLine(std::vector<std::string>& lines, const std::string& line) const {
  // Every data line goes through OneLine; BuildCommandLines pushes the header line directly.
  lines.push_back(OneLine(line));
}

// --- dispatching ---

void TTransTxt::Dispatch(std::size_t port) {
  link::TDcjXx& handset = link_.CurrentHandset(port);
  const std::uint8_t code = handset.CurrentCode;
  // Code 0 means no request has been assembled.
  if (code == 0) return;
  // Link codes 1..4 and the flash error keep the AnswerCode of the request before them.
  if (!(code >= 1 && code <= 4) && code != kCodeFlashError) handset.AnswerCode = code;
  // A start-up first logs out every handset with this machine number and sends the start-up
  // answer. It also skips the duplicate check, so Process still writes its T-file and returns
  // before waiting.
  if (code == kCodeStartup) {
    SetHandsetLogin(handset.MachineNo, {}, {});
    SendStartupAnswer(port);
  }
  // When the link engine reports it has handled the request as screen navigation, nothing more is
  // done here.
  if (link_.ScreenNavigation(port)) return;
  if (SkipsDuplicateCheck(code)) {
    Process(port);
    return;
  }
  // The key is the code byte plus the assembled data, so the same data under another code is a new
  // request.
  const std::string key = std::string(1, char(code)) + link_.Station(port).Assembled;
  if (CheckDuplicate(port, key)) Process(port);
}

bool TTransTxt::CheckDuplicate(std::size_t port, const std::string& key) {
  link::TDcjXx& handset = link_.CurrentHandset(port);
  const std::uint8_t code = handset.CurrentCode;
  const double now = link_.Now();
  double window = kDuplicateWindowMs;
  // For codes 18, 20 and 21, RequestTick is set to now before the test. The time condition then
  // reduces to a positive kOrderDuplicateWindowMs, and a repeat is recognised by its key alone.
  if (IsOrderLike(code)) {
    handset.RequestTick = now;
    window = kOrderDuplicateWindowMs;
  }
  // A repeat is answered only when pages of the last answer are still kept. Sending restarts at
  // page 0, and false keeps Process from running.
  if (handset.RequestTick + window > now && key == handset.CachedRequest &&
      !handset.Pages.empty()) {
    Status(Describe(port) + " repeated request answered again without the front desk");
    handset.NextPage = 0;
    link_.SendNextPacket(port);
    return false;
  }
  // A new request replaces the cache key, and its pages will be filled by the coming answer.
  handset.CachedRequest = key;
  handset.RequestTick = now;
  handset.Pages.clear();
  handset.NextPage = 0;
  return true;
}

void TTransTxt::SendStartupAnswer(std::size_t port) {
  link::TDcjXx& handset = link_.CurrentHandset(port);
  handset.AnswerCode = kCodeStartup;
  const std::optional<std::string> restaurant = ReadRestaurant();
  // Without the restaurant name no start-up frame is sent; Dispatch still goes on to Process.
  if (!restaurant) {
    Status(Describe(port) + " switched on; no start-up answer: cannot read 酒店名称.Txt");
    return;
  }
  Status(Describe(port) + " switched on");
  link_.SendWaiting(port, link::BuildDataFrame(handset.Number(), kCodeStartup, 1, 1,
                                               StartupAnswerData(hooks_.clock(), *restaurant)));
}

void TTransTxt::SendBusy(std::size_t port) {
  link_.QueueText(port, BusyText());
  // Clearing the key makes the handset's retry of the same request go to the front desk again
  // instead of matching the cache.
  link_.CurrentHandset(port).CachedRequest.clear();
}

// --- processing ---

void TTransTxt::Process(std::size_t port) {
  link::TMComDcj& station = link_.Station(port);
  link::TDcjXx& handset = link_.CurrentHandset(port);
  const std::uint8_t code = handset.CurrentCode;

  if (code == kCodeMessagesPoll) {
    // An empty queue also resets the pending count, so a stale count cannot outlive its messages.
    if (handset.MessageQueue.empty()) {
      handset.PendingMessages = 0;
      return;
    }
    link_.SendWaiting(port, handset.MessageQueue.front());
    handset.MessageQueue.pop_front();
    // The max keeps the count from going below 0 when it was already out of step with the queue.
    handset.PendingMessages = std::max(0, handset.PendingMessages - 1);
    Status(Describe(port) + " short message delivered");
    return;
  }

  // BuildCommandLines also sets handset.HeaderLine, which the log below and WaitAnswer both read,
  // so it must run first.
  const std::vector<std::string> lines = BuildCommandLines(handset, station.Assembled);
  const std::string shownHeader = Utf8(handset.HeaderLine);
  // A failed write is only logged; the announce and the wait still follow, and the wait then
  // usually ends in the busy notice.
  if (!WriteStationCommand(folder_, station.PortName, lines)) {
    Status(Describe(port) + " cannot write " + CommandFileName(station.PortName));
  }
  // Without an announce hook, the request counts as not received by any front-desk window.
  const bool announced = hooks_.announce && hooks_.announce(AnnounceNumber(station.PortName));
  Status(Describe(port) + " request " + std::to_string(code) + " \"" + shownHeader + "\"" +
         (announced ? "" : " (no front-desk window received it)"));

  // The start-up answer was sent in Dispatch, so no answer is awaited.
  if (code == kCodeStartup) return;
  if (code == kCodeShortMessage) {
    // A short message is confirmed to the handset at once, without waiting for an R-file.
    link_.SendWaiting(port, link::BuildShortFrame(handset.Number(), link::kCodeConfirm));
    return;
  }

  // Blocks the worker thread for up to the answer bound (20 s by default).
  const auto answer = waiter_.WaitAnswer(
      handset.HeaderLine, platform::ResolveName(folder_, AnswerFileName(station.PortName)));
  if (!answer) {
    Status(Describe(port) + " no answer from the front desk: busy notice sent");
    SendBusy(port);
    return;
  }

  if (code == kCodeLogin || code == kCodePasswordChange) {
    // The R-file's second line holds the result in its first byte ('1' accepts) and the name from
    // byte 3, at most 8 bytes. "1 ABCDEFGH" accepts with name "ABCDEFGH"; a missing line refuses.
    const std::string second = answer->size() > 1 ? (*answer)[1] : std::string();
    const std::uint8_t result =
        (!second.empty() && second[0] == '1') ? kLoginAccepted : kLoginRefused;
    const std::string name(text::Trim(text::CopyWhole(second, 3, 8)));
    if (code == kCodeLogin) {
      if (result == kLoginAccepted) {
        // The employee number is taken from bytes 11..14 of the request data.
        const std::string employee(text::Trim(text::RawColumn(station.Assembled, 11, 4)));
        SetHandsetLogin(handset.MachineNo, employee, name);
        Status(Describe(port) + " logged in: " + Utf8(employee) + " " + Utf8(name));
      } else {
        SetHandsetLogin(handset.MachineNo, {}, {});
        Status(Describe(port) + " login refused");
      }
    }
    // A password change also gets the result frame but leaves login state as it was.
    link_.SendWaiting(
        port, link::BuildDataFrame(handset.Number(), code, 1, 1, LoginAnswerData(result, name)));
    return;
  }

  // The first line is the echoed header, so an answer of one line carries nothing to show.
  if (answer->size() <= 1) {
    Status(Describe(port) + " the front desk's answer holds no lines: busy notice sent");
    SendBusy(port);
    return;
  }
  // Only the lines after the header become screen rows.
  std::vector<std::string> rows(answer->begin() + 1, answer->end());
  std::vector<std::string> packets = link::BuildAnswerPackets(rows);
  Status(Describe(port) + " answered: " + std::to_string(rows.size()) + " lines, " +
         std::to_string(packets.size()) + " packets");
  link_.SendAnswer(port, std::move(packets));
}

std::vector<std::string> TTransTxt::BuildCommandLines(link::TDcjXx& handset,
                                                      const std::string& assembled) const {
  const std::uint8_t code = handset.CurrentCode;
  const CommandSpec spec = CommandFor(code);
  std::vector<std::string> lines;
  handset.HeaderLine = CommandHeader(spec.word, handset.MachineNo);
  lines.push_back(handset.HeaderLine);
  // A request without data becomes a T-file of just the header line.
  if (assembled.empty()) return lines;
  if (code == 18) {
    // A RecordLength of 0 makes the whole data one record. 80 bytes with a RecordLength of 40 give
    // two order lines, and a short tail gives a shorter last line.
    const std::size_t length = handset.RecordLength > 0 ? handset.RecordLength : assembled.size();
    for (std::size_t at = 0; at < assembled.size(); at += length) {
      AddLine(lines, FormatOrderLine(
                         SplitFields(std::string_view(assembled).substr(at, length), spec.widths)));
    }
  } else if (code == kCodeShortMessage && assembled.compare(0, 3, "200") == 0) {
    // For data starting "200", only those three bytes plus "01" (last data byte 0x01) or "02" (any
    // other byte) are sent: "200 01" with widths {3, 100}. back() is valid because empty data
    // returned above.
    const std::string data = assembled.substr(0, 3) + (assembled.back() == '\x01' ? "01" : "02");
    AddLine(lines, SplitFields(data, spec.widths));
  } else {
    AddLine(lines, SplitFields(assembled, spec.widths));
  }
  return lines;
}

// --- logins and messages ---

std::optional<std::string> TTransTxt::ReadRestaurant() const {
  return translate::ReadRestaurant(folder_);
}

void TTransTxt::SetHandsetLogin(std::string_view machineNo, const std::string& employeeNo,
                                const std::string& name) {
  // Every matching handset gets the same login tick.
  const double now = link_.Now();
  for (link::TMComDcj& station : link_.Stations()) {
    for (link::TDcjXx& handset : station.Handsets) {
      if (handset.MachineNo != machineNo) continue;
      // LoggedIn is '1' only for a non-empty employee number, so an accepted login with a blank
      // number stays '0'.
      handset.LoggedIn = employeeNo.empty() ? '0' : '1';
      handset.EmployeeNo = employeeNo;
      handset.EmployeeName = name;
      handset.LoginTick = now;
    }
  }
}

int TTransTxt::QueueShortMessage(std::string_view line) {
  const ShortMessage message = ParseShortMessageLine(line);
  int reached = 0;
  // Receiver 0 (not a number) and numbers above 253 reach no handset.
  if (message.receiver < 1 || message.receiver > 253) return 0;
  for (link::TMComDcj& station : link_.Stations()) {
    for (link::TDcjXx& handset : station.Handsets) {
      // Every handset with this number gets its own copy, in whichever station it is listed.
      if (handset.Number() != message.receiver) continue;
      // A full queue drops the message for that handset only; others still get it.
      if (handset.MessageQueue.size() >= kMaxQueuedMessages) {
        Status(station.PortName + " " + handset.MachineNo +
               " short message dropped: too many are waiting");
        continue;
      }
      handset.MessageQueue.push_back(
          link::BuildDataFrame(handset.Number(), kCodeShortMessage, 1, 1, message.data));
      ++handset.PendingMessages;
      ++reached;
    }
  }
  return reached;
}

void TTransTxt::ReadShortMessages() {
  const auto path = platform::ResolveName(folder_, kShortMessageFile);
  const std::optional<std::string> bytes = platform::ReadFile(path, kMaxShortMessageFileBytes);
  std::error_code ec;
  // The file is removed whether or not it could be read, so a bad file is not read again at the
  // next announcement.
  std::filesystem::remove(path, ec);
  if (!bytes) {
    Status("a short message was announced, but DX.Txt cannot be read");
    return;
  }
  std::string first;
  // Only the first line of DX.Txt is used; any further lines are dropped with the file.
  text::ForEachLine(*bytes, [&, done = false](std::string_view line) mutable {
    if (!done) first = std::string(line);
    done = true;
  });
  const int reached = QueueShortMessage(first);
  Status("short message \"" + Utf8(first) + "\" queued for " + std::to_string(reached) +
         " handset(s)");
}

// --- this installation ---

CommandSpec TTransTxt_Tjst::CommandFor(std::uint8_t code) const {
  // This installation sends code 18 as "DC  " with the order record widths, the same pair the base
  // table yields.
  if (code == 18) return {"DC  ", OrderRecordWidths()};
  return TTransTxt::CommandFor(code);
}

std::string TTransTxt_Tjst::FormatOrderLine(const std::string& splitLine) const {
  // Order lines here get their three time bytes written as "hh:mm:ss".
  return OrderLineWithTime(splitLine);
}

}  // namespace orvanta::radiohub::translate
