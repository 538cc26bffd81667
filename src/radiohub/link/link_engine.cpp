/*
 * Runs each station's turn. Receive feeds bytes to the station's FrameReceiver, and a complete
 * frame goes to HandleRequestFrame while State is 0 or to HandleConfirmFrame while it is 1. Tick
 * calls NoAnswer once a served station has been silent past noAnswerMs_. Every write goes through
 * SendFrame, which clears the receive buffer, moves LastActivity past the transmission time,
 * counts FramesSent and keeps LastFrame for a resend. SendWaiting moves a station to State 1.
 * AfterConfirm either sends the next packet of the screen or calls AdvanceHandset, as NoAnswer
 * also does after its retries; AdvanceHandset resets the per-exchange fields and polls the next
 * handset in a circle.
 */
#include "radiohub/link/link_engine.h"

#include <algorithm>
#include <utility>

#include "radiohub/link/answer_layout.h"
#include "radiohub/link/wire_format.h"

namespace orvanta::radiohub::link {
namespace {

// Requests whose cached copy lives until their answer screen has been delivered.
bool CachedUntilDelivered(std::uint8_t code) {
  return code == 18 || code == 20 || code == 21 || code == 36;
}

constexpr std::uint8_t kCodeMessagesPoll = 253;  // CurrentCode of a handset polled with code 3

}  // namespace

LinkEngine::LinkEngine(std::vector<TMComDcj> stations, LinkHooks hooks)
    : stations_(std::move(stations)), hooks_(std::move(hooks)) {}

// at() throws when CurHandset is out of range, so callers keep CurHandset below Handsets.size(),
// as SetPortOpen and AdvanceHandset do.
TDcjXx& LinkEngine::CurrentHandset(std::size_t port) {
  TMComDcj& station = Station(port);
  return station.Handsets.at(station.CurHandset);
}

void LinkEngine::LogFrame(std::string_view frame, std::string_view direction,
                          const TMComDcj& station) {
  if (!hooks_.logFrame) return;
  hooks_.logFrame(frame, std::string(direction) + station.PortName);
}

// --- shell side ---

void LinkEngine::SetPortOpen(std::size_t port, bool open) {
  TMComDcj& station = Station(port);
  // Repeating the current open state leaves the exchange untouched; only a real change resets it.
  if (station.Open == open) return;
  station.Open = open;
  station.State = 0;
  station.RxBuffer.Clear();
  station.Assembled.clear();
  station.PacketCount = 0;
  station.RetryCount = 0;
  station.AnswerInFlight = false;
  if (!open || station.Handsets.empty()) return;
  // The handset list may have shrunk since CurHandset was set, so the turn restarts at the first
  // handset rather than indexing past the end.
  if (station.CurHandset >= station.Handsets.size()) station.CurHandset = 0;
  TDcjXx& handset = CurrentHandset(port);
  const bool messages = handset.PendingMessages > 0;
  handset.CurrentCode = messages ? kCodeMessagesPoll : 0;
  SendFrame(port, BuildShortFrame(handset.Number(), messages ? kCodeMessagesWaiting : 0));
}

void LinkEngine::InitialPoll() {
  // Served guarantees a non-empty list, so Handsets[0] exists for every station polled here.
  for (std::size_t port = 0; port < stations_.size(); ++port) {
    TMComDcj& station = stations_[port];
    if (!Served(station)) continue;
    station.CurHandset = 0;
    station.RetryCount = 0;
    station.State = 0;
    SendFrame(port, BuildShortFrame(station.Handsets[0].Number()));
  }
}

void LinkEngine::Receive(std::size_t port, std::string_view bytes) {
  TMComDcj& station = Station(port);
  if (!Served(station)) return;
  for (char byte : bytes) {
    // A change in FramesSent after feeding this byte means the engine wrote a frame in reply,
    // which ends the loop below.
    const std::uint64_t sentBefore = station.FramesSent;
    station.LastActivity = Now();
    switch (station.RxBuffer.Feed(byte)) {
      case FrameReceiver::Step::kPending:
        break;
      case FrameReceiver::Step::kOverflow:
        NoAnswer(port);
        break;
      case FrameReceiver::Step::kComplete: {
        // The frame is copied because Frame() is a view into the buffer that Clear and
        // HandleFrame's own sends empty.
        const std::string frame(station.RxBuffer.Frame());
        station.RxBuffer.Clear();
        HandleFrame(port, frame);
        break;
      }
    }
    // Whatever else had arrived is discarded by the write.
    if (station.FramesSent != sentBefore || !Served(station)) return;
  }
}

void LinkEngine::Tick() {
  const double now = Now();
  for (std::size_t port = 0; port < stations_.size(); ++port) {
    TMComDcj& station = stations_[port];
    // LastActivity can lie in the future after a send, so the interval is counted from the end of
    // the transmission.
    if (Served(station) && now - station.LastActivity > noAnswerMs_) NoAnswer(port);
  }
}

double LinkEngine::NextDeadline() const {
  double next = std::numeric_limits<double>::infinity();
  for (const TMComDcj& station : stations_) {
    // A station whose LastActivity is already past returns a deadline in the past, which makes the
    // shell call Tick at once.
    if (Served(station)) next = std::min(next, station.LastActivity + noAnswerMs_);
  }
  return next;
}

// --- frames in ---

void LinkEngine::HandleFrame(std::size_t port, std::string_view frame) {
  TMComDcj& station = Station(port);
  // State 0 waits for a request or poll answer; any other state waits for the handset to confirm a
  // frame sent with SendWaiting.
  if (station.State == 0) {
    if (HandleRequestFrame(port, frame) && hooks_.dispatch) hooks_.dispatch(port);
  } else {
    HandleConfirmFrame(port, frame);
  }
}

bool LinkEngine::HandleRequestFrame(std::size_t port, std::string_view frame) {
  TMComDcj& station = Station(port);
  TDcjXx& handset = CurrentHandset(port);
  LogFrame(frame, "Rx", station);
  const ParsedFrame parsed = ParseFrame(handset.Number(), frame);
  // A corrupt frame or a resend request from the handset is treated like silence: a retry or the
  // next handset's turn.
  if (!parsed.ok || parsed.code == kCodeResend) {
    NoAnswer(port);
    return false;
  }
  // A short frame answers the poll with nothing; it is dispatched with the CurrentCode the poll
  // set, 0 or kCodeMessagesPoll.
  if (parsed.kind == FrameKind::kShort) return true;
  if (parsed.kind == FrameKind::kControl) {
    handset.CurrentCode = parsed.code;
    return true;
  }
  // ParseFrame accepts a data frame only with L >= 2, so both packet bytes exist here.
  const int number = parsed.PacketNumber();
  const int count = parsed.PacketCount();
  const int accepted = station.PacketCount;
  // Only the next packet or a repeat of the last accepted one is valid; for example, with 2
  // accepted, numbers 2 and 3 pass and any other number gets NoAnswer.
  if (number != accepted + 1 && number != accepted) {
    NoAnswer(port);
    return false;
  }
  if (count != number) {
    // One packet of several: a repeated one is confirmed again but kept only once.
    if (number == accepted + 1) {
      station.Assembled.append(parsed.Data());
      ++station.PacketCount;
    }
    if (parsed.code == 18) handset.CurrentCode = 18;
    SendFrame(port, BuildShortFrame(handset.Number(), kCodeConfirm));
    station.RetryCount = 0;
    return false;
  }
  // The final packet has to be new; a repeated final packet would append its data twice.
  if (number != accepted + 1) {
    NoAnswer(port);
    return false;
  }
  handset.CurrentCode = parsed.code;
  station.Assembled.append(parsed.Data());
  // The payload holds the two packet bytes before the data, so a final packet with 30 data bytes
  // gives 32 - 2 = 30.
  handset.RecordLength = parsed.payload.size() - 2;
  return true;
}

void LinkEngine::HandleConfirmFrame(std::size_t port, std::string_view frame) {
  TMComDcj& station = Station(port);
  LogFrame(frame, "Rx", station);
  const ParsedFrame parsed = ParseFrame(CurrentHandset(port).Number(), frame);
  if (!parsed.ok || parsed.code == kCodeResend) {
    NoAnswer(port);
    return;
  }
  AfterConfirm(port);
}

void LinkEngine::AfterConfirm(std::size_t port) {
  TMComDcj& station = Station(port);
  TDcjXx& handset = CurrentHandset(port);
  // Packets go out one per confirmation only within a screen. With 6 pages, confirmations send
  // pages 1, 2 and 3; at NextPage 4 the screen is complete and the turn passes on.
  if (station.AnswerInFlight && handset.NextPage % kPacketsPerScreen != 0 &&
      handset.NextPage < handset.Pages.size()) {
    station.RetryCount = 0;
    SendFrame(port, BuildDataFrame(port));
    ++handset.NextPage;
    return;
  }
  // A cached copy of one of these requests is kept only until its answer screen has been
  // confirmed.
  if (!handset.CachedRequest.empty() &&
      CachedUntilDelivered(std::uint8_t(handset.CachedRequest[0]))) {
    handset.CachedRequest.clear();
  }
  AdvanceHandset(port);
}

// --- frames out ---

void LinkEngine::SendFrame(std::size_t port, std::string frame) {
  TMComDcj& station = Station(port);
  // The state below is updated even when the port is closed or no writer is set, so retries and
  // deadlines run the same way.
  if (station.Open && hooks_.write) hooks_.write(port, frame);
  station.RxBuffer.Clear();
  // A poll of 4 bytes takes (4 + 8) / 960 * 1000 = 12.5 ms, so silence is measured from 12.5 ms
  // after the write.
  station.LastActivity = Now() + TransmissionMs(frame.size());
  ++station.FramesSent;
  LogFrame(frame, "Tx", station);
  station.LastFrame = std::move(frame);
}

void LinkEngine::SendWaiting(std::size_t port, std::string frame) {
  TMComDcj& station = Station(port);
  station.State = 1;
  station.AnswerInFlight = false;
  SendFrame(port, std::move(frame));
}

std::string LinkEngine::BuildDataFrame(std::size_t port) {
  TDcjXx& handset = CurrentHandset(port);
  ++dataFramesBuilt_;
  return link::BuildDataFrame(
      handset.Number(), handset.AnswerCode, std::uint8_t(handset.Pages.size()),
      std::uint8_t(handset.NextPage + 1), handset.Pages.at(handset.NextPage));
}

void LinkEngine::SendNextPacket(std::size_t port) {
  TDcjXx& handset = CurrentHandset(port);
  // At the end of the answer nothing is sent and the station keeps its state.
  if (handset.NextPage >= handset.Pages.size()) return;
  SendWaiting(port, BuildDataFrame(port));
  // SendWaiting clears AnswerInFlight, so it is set again afterwards to mark the frame as an
  // answer packet.
  Station(port).AnswerInFlight = true;
  ++handset.NextPage;
}

void LinkEngine::SendAnswer(std::size_t port, std::vector<std::string> pages) {
  TDcjXx& handset = CurrentHandset(port);
  if (pages.size() > kMaxAnswerPackets) pages.resize(kMaxAnswerPackets);
  // Each page is cut to kPacketBytes before WireSafeText runs, so the packet limit applies to the
  // page's length before that conversion.
  for (std::string& page : pages) page = WireSafeText(page.substr(0, kPacketBytes));
  handset.Pages = std::move(pages);
  handset.NextPage = 0;
  SendNextPacket(port);
}

void LinkEngine::QueueText(std::size_t port, std::string_view text) {
  SendAnswer(port, TextPackets(text));
}

bool LinkEngine::ScreenNavigation(std::size_t port) {
  TDcjXx& handset = CurrentHandset(port);
  const std::uint8_t code = handset.CurrentCode;
  // Codes above the screen codes are requests for the dispatcher; codes 1 and 2 are returned as
  // handled without sending anything.
  if (code > kCodeNextScreen) return false;
  const long screen = long(kPacketsPerScreen);
  const long next = long(handset.NextPage);
  const long count = long(handset.Pages.size());
  if (code == kCodePreviousScreen) {
    // With 4 packets per screen and NextPage 8, the screen shown started at 4, so the answer
    // restarts at 0; a negative result, as from NextPage 2, clamps to 0.
    handset.NextPage = std::size_t(std::max((next - 1) / screen * screen - screen, 0L));
    SendNextPacket(port);
  } else if (code == kCodeNextScreen) {
    // The start of the screen after the one shown, or of the last screen when none follows.
    const long last = count > 0 ? (count - 1) / screen * screen : 0;
    // With 10 pages and NextPage 4 this gives 4; with NextPage 10 it gives min(8, 8) = 8, which
    // resends the last screen.
    handset.NextPage = std::size_t(std::min(next / screen * screen, last));
    SendNextPacket(port);
  }
  return true;
}

void LinkEngine::AdvanceHandset(std::size_t port) {
  TMComDcj& station = Station(port);
  station.RetryCount = 0;
  station.State = 0;
  station.Assembled.clear();
  station.PacketCount = 0;
  station.AnswerInFlight = false;
  if (station.Handsets.empty()) return;
  // The turn moves round the handset list in file order and wraps from the last handset to the
  // first.
  station.CurHandset = (station.CurHandset + 1) % station.Handsets.size();
  TDcjXx& handset = CurrentHandset(port);
  if (handset.PendingMessages > 0) {
    handset.CurrentCode = kCodeMessagesPoll;
    SendFrame(port, BuildShortFrame(handset.Number(), kCodeMessagesWaiting));
  } else {
    handset.CurrentCode = 0;
    SendFrame(port, BuildShortFrame(handset.Number()));
  }
}

void LinkEngine::NoAnswer(std::size_t port) {
  TMComDcj& station = Station(port);
  if (station.Handsets.empty()) return;
  if (station.State == 0) {
    // Without a multi-packet request under way there is nothing to resend, so the turn passes on;
    // otherwise up to two resend requests are made.
    if (station.Assembled.empty() || station.RetryCount >= 2) {
      AdvanceHandset(port);
      return;
    }
    ++station.RetryCount;
    SendFrame(port, BuildShortFrame(CurrentHandset(port).Number(), kCodeResend));
    return;
  }
  // A frame awaiting confirmation is written again at most twice; the third silence passes the
  // turn.
  if (station.RetryCount >= 2) {
    AdvanceHandset(port);
    return;
  }
  ++station.RetryCount;
  SendFrame(port, station.LastFrame);
}

}  // namespace orvanta::radiohub::link
