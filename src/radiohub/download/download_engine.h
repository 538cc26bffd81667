#pragma once
// A download to the handsets of one station as a state machine: the shell feeds it the bytes of
// the station's port and the passing of time, it answers with frames to write. It never blocks
// and owns no port or file.
//
//   consent   the front desk is asked to export the tables; nothing is sent without its yes
//   search    each chosen handset is woken (control code 35, three tries a round) for up to 30 s
//   transfer  every record of every chosen table is broadcast; after a pause for the handsets to
//             store it, each handset still in the download is asked (a poll) whether it arrived;
//             ten times no and the record is sent again each time, then the handset is dropped
//   end       each handset still in gets the end frame (control code 4, three tries)
// The others carry on when one handset fails; when none is left the download ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "radiohub/download/download_tables.h"
#include "radiohub/link/frame_receiver.h"

namespace orvanta::radiohub::download {

struct DownloadTiming {
  double consentMs = 5000;
  double searchMs = 30000;
  double searchNoAnswerMs = 60;  // the link's configured interval while waking
  double transferNoAnswerMs = 300;
  double finishWaitMs = 100;
  // Scales the pauses after each record (1: as the handsets need them; 0: none, for a simulator).
  double pauseScale = 1.0;
  int wakeAttempts = 3;
  int recordAttempts = 10;
  int endAttempts = 3;

  // The pause after a record frame: long for a table's first record (the handset prepares its
  // store), short for the others.
  double PauseMs(int table, std::size_t record) const;
};

struct DownloadHooks {
  std::function<void(std::string_view frame)> write;
  std::function<double()> clock;  // milliseconds on a steady clock
  // Asks the front desk to export the tables; false when it cannot be asked (no download then).
  std::function<bool()> askConsent;
  // The lines of a table's file once the front desk has exported it (empty when missing).
  std::function<std::vector<std::string>(const DownloadTable& table)> loadTable;
  // A target's status text changed (UTF-8, as shown in the status grid).
  std::function<void(std::size_t target)> progress;
  // Every frame, "Tx" or "Rx"; may be empty.
  std::function<void(std::string_view frame, std::string_view direction)> logFrame;
};

enum class DownloadOutcome {
  kRunning,
  kNoConsent,  // the front desk did not agree in time: nothing was sent
  kDone,       // every record went through; see each target for success
  kAllFailed,  // no handset was left ("下载失败!")
  kStopped,    // the operator stopped it
};

class DownloadEngine {
 public:
  struct Target {
    std::uint8_t number = 0;
    bool found = false;
    bool fine = false;  // still taking part
    std::string status;
  };
  struct Figures {
    std::size_t recordsSent = 0;  // record frames written, repetitions included
    std::size_t recordsRepeated = 0;
    std::size_t bytesOut = 0, bytesIn = 0;
    std::size_t turns = 0;  // frames written that expected an answer
  };

  // `targets` are handset numbers (1..253) in the order they were chosen; `tables` are table
  // indexes (2..11), sent in ascending order.
  DownloadEngine(std::vector<std::uint8_t> targets, std::vector<int> tables, DownloadTiming timing,
                 DownloadHooks hooks);

  void Start();
  // The front desk agreed (message 1281 with lParam 11).
  void Consent();
  // Bytes from the download port.
  void Receive(std::string_view bytes);
  // Acts on a wait that ran out.
  void Tick();
  // When Tick has something to do next; infinity once finished.
  double NextDeadline() const;
  // The operator's stop: the download ends at its next check; the handsets still in are told it
  // is over, and a second stop ends that too.
  void Stop();

  bool Finished() const { return outcome_ != DownloadOutcome::kRunning; }
  DownloadOutcome Outcome() const { return outcome_; }
  const std::vector<Target>& Targets() const { return targets_; }
  const Figures& Counts() const { return figures_; }
  // The table being sent and the record number (from 1) and count; 0 before the transfer.
  int CurrentTable() const { return tableIndex_; }
  std::size_t CurrentRecord() const { return record_; }
  std::size_t RecordCount() const { return records_.size(); }

 private:
  enum class Phase { kIdle, kConsent, kSearch, kPause, kPoll, kFinishWait, kEnd, kDone };
  enum class Waiting { kNothing, kReply, kTimer };

  double Now() const { return hooks_.clock(); }
  void Send(std::string frame, bool expectReply);
  void Resend();
  void Expect();
  void WaitFor(double ms);
  void OnReply(std::string reply);
  void OnTimer();
  void SetStatus(std::size_t target, std::string status);
  void ShowTransferring(std::size_t target);

  void BeginSearch();
  void NextSearchStep();
  void BeginTransfer();
  bool NextTable();
  void NextRecord();
  void SendRecordFrame();
  void NextPoll();
  void BeginFinish();
  void NextEnd();
  void Done(DownloadOutcome outcome);

  std::vector<Target> targets_;
  std::vector<int> tables_;
  DownloadTiming timing_;
  DownloadHooks hooks_;
  DownloadOutcome outcome_ = DownloadOutcome::kRunning;
  Phase phase_ = Phase::kIdle;
  bool stopped_ = false;
  DownloadOutcome endOutcome_ = DownloadOutcome::kDone;

  // The exchange in progress.
  Waiting waiting_ = Waiting::kNothing;
  std::string lastFrame_;
  link::FrameReceiver rx_;
  double lastByte_ = 0;
  double window_ = 0;
  double timerEnd_ = 0;
  double noAnswerMs_ = 60;
  int attempt_ = 0;

  double searchStart_ = 0;
  std::size_t cursor_ = 0;
  std::size_t tableSlot_ = 0;
  int tableIndex_ = 0;
  const DownloadTable* table_ = nullptr;
  std::vector<std::string> records_;
  std::size_t record_ = 0;
  std::string recordFrame_;
  Figures figures_;
};

// The status texts of the download grid (UTF-8).
std::string TransferringText(const DownloadTable& table, std::size_t record, std::size_t count);

}  // namespace orvanta::radiohub::download
