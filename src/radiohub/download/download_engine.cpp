/*
 * Runs a download to a station's handsets as a state machine that the caller drives and that never
 * waits by itself. Start asks for consent and sets a timer; Consent opens the search; Receive and
 * Tick hand a finished reply or an expired timer to OnReply or OnTimer, which move on through
 * NextSearchStep, NextRecord, SendRecordFrame, NextPoll and NextEnd. All phases share cursor_ (the
 * target being addressed) and attempt_, and waiting_ says whether a reply or a timer is awaited.
 * Done fixes the outcome, after which Tick does nothing and NextDeadline is infinity, so the
 * caller should call Tick by each NextDeadline until Finished.
 */
#include "radiohub/download/download_engine.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "radiohub/link/link_engine.h"
#include "radiohub/link/wire_format.h"

namespace orvanta::radiohub::download {
namespace {

constexpr const char* kSearching = "正在搜索中...";
constexpr const char* kReady = "正准备下载";
constexpr const char* kFailed = "下载失败!";
constexpr const char* kSucceeded = "下载成功!";
constexpr const char* kUserStopped = "用户终止";

}  // namespace

// Example: table 2, record 1 at scale 1 gives 10000 ms; table 6, record 3 gives 100 ms; a scale of
// 0 gives 0, which makes SendRecordFrame skip the timer.
double DownloadTiming::PauseMs(int table, std::size_t record) const {
  double ms = 0;
  if (record == 1) {
    ms = table == 2 ? 10000 : (table == 6 || table == 8) ? 1500 : table == 9 ? 2000 : 500;
  } else {
    ms = table == 2 ? 200 : 100;
  }
  return ms * pauseScale;
}

// Ends in "record/count", for example "3/40" for the third of forty records.
std::string TransferringText(const DownloadTable& table, std::size_t record, std::size_t count) {
  return std::string("正在下载...") + std::string(10, ' ') + table.name + "数据  " +
         std::to_string(record) + "/" + std::to_string(count);
}

DownloadEngine::DownloadEngine(std::vector<std::uint8_t> targets, std::vector<int> tables,
                               DownloadTiming timing, DownloadHooks hooks)
    : timing_(timing), hooks_(std::move(hooks)) {
  // Every target starts neither found nor fine, with an empty status.
  for (std::uint8_t number : targets) targets_.push_back(Target{number, false, false, {}});
  for (int index : tables) {
    // Unknown indexes and repeats are dropped, and the sort puts the rest in ascending order, so
    // {5, 2, 5, 99} becomes {2, 5}.
    if (FindTable(index) && std::find(tables_.begin(), tables_.end(), index) == tables_.end()) {
      tables_.push_back(index);
    }
  }
  std::sort(tables_.begin(), tables_.end());
}

// --- driven by the shell ---

void DownloadEngine::Start() {
  // A second Start is ignored.
  if (phase_ != Phase::kIdle) return;
  phase_ = Phase::kConsent;
  // Without an askConsent hook, or when it answers false, the download ends at once with
  // kNoConsent and nothing is written.
  if (!hooks_.askConsent || !hooks_.askConsent()) {
    Done(DownloadOutcome::kNoConsent);
    return;
  }
  // If Consent does not come within consentMs, OnTimer ends the download with kNoConsent.
  WaitFor(timing_.consentMs);
}

void DownloadEngine::Consent() {
  // A consent that comes after the timeout, or outside the consent phase, is ignored.
  if (phase_ != Phase::kConsent || Finished()) return;
  waiting_ = Waiting::kNothing;
  BeginSearch();
}

void DownloadEngine::Stop() {
  if (Finished()) return;
  // Before any handset has been addressed, or on a second stop while end frames are already going
  // out, the download ends at once with every target marked as stopped by the user.
  if (phase_ == Phase::kConsent || phase_ == Phase::kIdle || (stopped_ && phase_ == Phase::kEnd)) {
    stopped_ = true;
    waiting_ = Waiting::kNothing;
    for (std::size_t i = 0; i < targets_.size(); ++i) SetStatus(i, kUserStopped);
    Done(DownloadOutcome::kStopped);
    return;
  }
  // In the other phases only the flag is set, and the next step that checks it goes on to
  // BeginFinish.
  stopped_ = true;
}

void DownloadEngine::Receive(std::string_view bytes) {
  // Bytes are counted even when they are discarded.
  figures_.bytesIn += bytes.size();
  if (waiting_ != Waiting::kReply) return;  // nobody asked: discarded like the port's queue
  for (char byte : bytes) {
    // Updated for each byte, so the no-answer window counts from the last byte that arrived.
    lastByte_ = Now();
    // Any step other than kPending ends the reply.
    const link::FrameReceiver::Step step = rx_.Feed(byte);
    if (step == link::FrameReceiver::Step::kPending) continue;
    // A frame, or too many bytes for one; what follows in this read is left over and dropped.
    std::string reply(rx_.Frame());
    rx_.Clear();
    OnReply(std::move(reply));
    return;
  }
}

void DownloadEngine::Tick() {
  if (Finished()) return;
  const double now = Now();
  // Silence longer than window_ ends the reply with whatever arrived, possibly nothing, and
  // OnReply then treats it as a failed answer.
  if (waiting_ == Waiting::kReply && now - lastByte_ > window_) {
    std::string reply(rx_.Frame());
    rx_.Clear();
    OnReply(std::move(reply));
  } else if (waiting_ == Waiting::kTimer && now >= timerEnd_) {
    OnTimer();
  }
}

double DownloadEngine::NextDeadline() const {
  if (Finished()) return std::numeric_limits<double>::infinity();
  switch (waiting_) {
    case Waiting::kReply:
      // This deadline moves forward with each byte received.
      return lastByte_ + window_;
    case Waiting::kTimer:
      return timerEnd_;
    case Waiting::kNothing:
      break;
  }
  return std::numeric_limits<double>::infinity();
}

// --- exchanges ---

void DownloadEngine::Send(std::string frame, bool expectReply) {
  if (hooks_.write) hooks_.write(frame);
  if (hooks_.logFrame) hooks_.logFrame(frame, "Tx");
  figures_.bytesOut += frame.size();
  if (expectReply) ++figures_.turns;
  // The frame's time on the wire plus the phase's no-answer interval; while waking, that is the
  // frame time plus 60 ms.
  window_ = link::LinkEngine::TransmissionMs(frame.size()) + noAnswerMs_;
  // Kept so that Resend can repeat it.
  lastFrame_ = std::move(frame);
  if (expectReply) Expect();
}

void DownloadEngine::Resend() { Send(lastFrame_, true); }

void DownloadEngine::Expect() {
  waiting_ = Waiting::kReply;
  // Bytes that arrived before the request are not part of the reply, and the window starts at the
  // send.
  rx_.Clear();
  lastByte_ = Now();
}

void DownloadEngine::WaitFor(double ms) {
  waiting_ = Waiting::kTimer;
  timerEnd_ = Now() + ms;
}

void DownloadEngine::SetStatus(std::size_t target, std::string status) {
  // An unchanged status does not call the progress hook, so repeated polls of one record do not
  // report again.
  if (targets_[target].status == status) return;
  targets_[target].status = std::move(status);
  if (hooks_.progress) hooks_.progress(target);
}

void DownloadEngine::ShowTransferring(std::size_t target) {
  SetStatus(target, TransferringText(*table_, record_, records_.size()));
}

void DownloadEngine::OnTimer() {
  waiting_ = Waiting::kNothing;
  // Timers in any other phase are ignored.
  switch (phase_) {
    case Phase::kConsent:
      Done(DownloadOutcome::kNoConsent);
      break;
    case Phase::kPause:
      phase_ = Phase::kPoll;
      NextPoll();
      break;
    case Phase::kFinishWait:
      BeginFinish();
      break;
    default:
      break;
  }
}

void DownloadEngine::OnReply(std::string reply) {
  waiting_ = Waiting::kNothing;
  if (hooks_.logFrame) hooks_.logFrame(reply, "Rx");
  Target& target = targets_[cursor_];
  switch (phase_) {
    case Phase::kSearch: {
      const link::ParsedFrame parsed = link::ParseFrame(target.number, reply);
      // Any well-formed frame other than a resend request counts as the handset being awake.
      if (parsed.ok && parsed.code != link::kCodeResend) {
        target.found = target.fine = true;
        SetStatus(cursor_, kReady);
      } else if (attempt_ < timing_.wakeAttempts) {
        ++attempt_;
        Resend();
        return;
      }
      ++cursor_;
      NextSearchStep();
      break;
    }
    case Phase::kPoll: {
      if (ClassifyDownloadReply(target.number, reply) == DownloadReply::kConfirmed) {
        ++cursor_;
        attempt_ = 0;
        NextPoll();
        return;
      }
      // attempt_ starts at 0 for each handset, so with recordAttempts 10 the tenth unconfirmed
      // poll drops the handset.
      if (++attempt_ >= timing_.recordAttempts) {
        target.fine = false;
        SetStatus(cursor_, kFailed);
        ++cursor_;
        attempt_ = 0;
        NextPoll();
        return;
      }
      // A stop is noticed here only after a failed poll, before the record is repeated.
      if (stopped_) {
        BeginFinish();
        return;
      }
      // The record again for everyone, then the same handset is asked again.
      ++figures_.recordsRepeated;
      // cursor_ is unchanged, so after the pause the same handset is polled again.
      SendRecordFrame();
      break;
    }
    case Phase::kEnd: {
      const link::ParsedFrame parsed = link::ParseFrame(target.number, reply);
      // attempt_ starts at 1 in NextEnd, so endAttempts 3 allows three end frames. After that the
      // target is no longer fine, and its final status shows failure.
      if (!(parsed.ok && parsed.code != link::kCodeResend)) {
        if (attempt_ < timing_.endAttempts) {
          ++attempt_;
          Resend();
          return;
        }
        target.fine = false;
      }
      ++cursor_;
      NextEnd();
      break;
    }
    default:
      break;
  }
}

// --- the phases ---

void DownloadEngine::BeginSearch() {
  phase_ = Phase::kSearch;
  noAnswerMs_ = timing_.searchNoAnswerMs;
  // The search deadline counts from here and spans every round.
  searchStart_ = Now();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    targets_[i].found = targets_[i].fine = false;
    SetStatus(i, kSearching);
  }
  cursor_ = 0;
  NextSearchStep();
}

void DownloadEngine::NextSearchStep() {
  auto unfound = [this](std::size_t from) {
    while (from < targets_.size() && targets_[from].found) ++from;
    return from;
  };
  cursor_ = unfound(cursor_);
  if (cursor_ >= targets_.size()) {
    // A new round, while someone is missing and the search time lasts.
    cursor_ = unfound(0);
    // Only checked at the end of a round, so a round begun just before searchMs runs out still
    // finishes before the transfer starts.
    if (cursor_ >= targets_.size() || Now() - searchStart_ >= timing_.searchMs) {
      BeginTransfer();
      return;
    }
  }
  // A stop during the search sends end frames only to the handsets already found.
  if (stopped_) {
    BeginFinish();
    return;
  }
  attempt_ = 1;
  Send(link::BuildShortFrame(targets_[cursor_].number, kCodeWake), true);
}

void DownloadEngine::BeginTransfer() {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    // Found handsets keep their ready status.
    if (!targets_[i].found) SetStatus(i, kFailed);
  }
  noAnswerMs_ = timing_.transferNoAnswerMs;
  tableSlot_ = 0;
  records_.clear();
  record_ = 0;
  // With no tables, the short finish wait is followed directly by the end frames.
  if (!NextTable()) {
    phase_ = Phase::kFinishWait;
    WaitFor(timing_.finishWaitMs);
    return;
  }
  NextRecord();
}

bool DownloadEngine::NextTable() {
  if (tableSlot_ >= tables_.size()) return false;
  // Never null, because the constructor keeps only known indexes.
  table_ = FindTable(tables_[tableSlot_++]);
  tableIndex_ = table_->index;
  std::vector<std::string> lines;
  if (hooks_.loadTable) lines = hooks_.loadTable(*table_);
  // Cut to kMaxRecords so that Base200 never throws for the count.
  if (lines.size() > kMaxRecords) lines.resize(kMaxRecords);
  if (lines.empty()) lines.emplace_back();  // an empty table still sends one blank record
  records_.clear();
  records_.reserve(lines.size());
  for (const std::string& line : lines) records_.push_back(FitRecord(line, table_->recordBytes));
  record_ = 0;
  return true;
}

void DownloadEngine::NextRecord() {
  // record_ counts from 1. With 3 records it goes 1, 2, 3; then 4 is past the end, so the next
  // table starts at record 1.
  if (++record_ > records_.size()) {
    if (!NextTable()) {
      phase_ = Phase::kFinishWait;
      WaitFor(timing_.finishWaitMs);
      return;
    }
    record_ = 1;
  }
  if (stopped_) {
    BeginFinish();
    return;
  }
  // With no handset left, the end phase finds nobody to address and finishes with kAllFailed,
  // unless the download was stopped.
  if (std::none_of(targets_.begin(), targets_.end(), [](const Target& t) { return t.fine; })) {
    endOutcome_ = DownloadOutcome::kAllFailed;
    BeginFinish();
    return;
  }
  // Built once per record and reused for each repeat.
  recordFrame_ = BuildRecordFrame(tableIndex_, records_.size(), record_, records_[record_ - 1]);
  cursor_ = 0;
  attempt_ = 0;
  SendRecordFrame();
}

void DownloadEngine::SendRecordFrame() {
  ++figures_.recordsSent;
  // A broadcast expects no reply; repeats are counted in recordsSent too.
  Send(recordFrame_, false);
  phase_ = Phase::kPause;
  // The pause depends on the record number, not the attempt, so a repeated first record gets the
  // long pause again.
  const double pause = timing_.PauseMs(tableIndex_, record_);
  if (pause > 0) {
    WaitFor(pause);
    return;
  }
  phase_ = Phase::kPoll;
  NextPoll();
}

void DownloadEngine::NextPoll() {
  while (cursor_ < targets_.size() && !targets_[cursor_].fine) ++cursor_;
  // Once every remaining handset has confirmed, the next record goes out.
  if (cursor_ >= targets_.size()) {
    NextRecord();
    return;
  }
  if (stopped_) {
    BeginFinish();
    return;
  }
  ShowTransferring(cursor_);
  Send(link::BuildShortFrame(targets_[cursor_].number), true);
}

void DownloadEngine::BeginFinish() {
  phase_ = Phase::kEnd;
  // The end frames use the transfer interval even when the end is reached from the search.
  noAnswerMs_ = timing_.transferNoAnswerMs;
  cursor_ = 0;
  NextEnd();
}

void DownloadEngine::NextEnd() {
  while (cursor_ < targets_.size() && !targets_[cursor_].fine) ++cursor_;
  if (cursor_ >= targets_.size()) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      // A stop overrides every other status; otherwise a handset still fine has succeeded and any
      // other has failed.
      SetStatus(i, stopped_ ? kUserStopped : targets_[i].fine ? kSucceeded : kFailed);
    }
    Done(stopped_ ? DownloadOutcome::kStopped : endOutcome_);
    return;
  }
  attempt_ = 1;
  Send(link::BuildShortFrame(targets_[cursor_].number, kCodeEnd), true);
}

void DownloadEngine::Done(DownloadOutcome outcome) {
  phase_ = Phase::kDone;
  // Cleared so that Receive discards any later bytes.
  waiting_ = Waiting::kNothing;
  outcome_ = outcome;
}

}  // namespace orvanta::radiohub::download
