#pragma once
// The translator: every complete handset request becomes a front-desk command written as the
// station's T-file, announced to the front-desk window, and answered from the R-file as screens
// of rows; it also sends the start-up answer, login results and short messages. It runs on the
// worker thread, inside the link's dispatch, and answers through the link's operations.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "radiohub/link/link_engine.h"
#include "radiohub/translate/command_table.h"
#include "radiohub/translate/operate_file.h"
#include "radiohub/translate/worker_inbox.h"

namespace orvanta::radiohub::translate {

struct TranslatorHooks {
  // Posts message 1280 (0, lParam) to the front-desk window; false when nothing received it.
  std::function<bool(std::int64_t lParam)> announce;
  // A line for the status log (UTF-8); may be empty.
  std::function<void(const std::string& line)> status;
  // The date and time of the start-up answer.
  platform::Clock clock = platform::LocalNow;
};

class TTransTxt {
 public:
  static constexpr std::size_t kMaxQueuedMessages = 16;  // per handset
  static constexpr double kDuplicateWindowMs = 30000;
  static constexpr double kOrderDuplicateWindowMs = 600000;

  TTransTxt(std::filesystem::path programFolder, link::LinkEngine& link, WorkerInbox& inbox,
            TranslatorHooks hooks,
            std::chrono::milliseconds answerBound = TOperateFile::kAnswerBound);
  virtual ~TTransTxt() = default;
  TTransTxt(const TTransTxt&) = delete;
  TTransTxt& operator=(const TTransTxt&) = delete;

  // Request code -> command word and field widths.
  virtual CommandSpec CommandFor(std::uint8_t code) const { return BaseCommandFor(code); }
  // One order record split into its fields -> the T-file line.
  virtual std::string FormatOrderLine(const std::string& splitLine) const { return splitLine; }
  // Appends a data line to the T-file lines.
  virtual void AddLine(std::vector<std::string>& lines, const std::string& line) const;

  // Runs for every complete request of the current handset of `port`.
  void Dispatch(std::size_t port);
  // True for a new request; a repeated one is answered again from the handset's packets.
  bool CheckDuplicate(std::size_t port, const std::string& key);
  // Translates the request and answers it.
  void Process(std::size_t port);
  // The T-file lines for the handset's request with code CurrentCode and data `assembled`; the
  // header line is kept as the handset's HeaderLine.
  std::vector<std::string> BuildCommandLines(link::TDcjXx& handset,
                                             const std::string& assembled) const;

  // The restaurant's name (GBK), nullopt when its file cannot be read.
  std::optional<std::string> ReadRestaurant() const;
  // Logs every handset with that number, on every station, in (with an employee) or out.
  void SetHandsetLogin(std::string_view machineNo, const std::string& employeeNo,
                       const std::string& name);
  // Queues a DX.Txt line for every handset with the receiver's number; returns how many.
  int QueueShortMessage(std::string_view line);
  // Queues the first line of DX.Txt and deletes the file.
  void ReadShortMessages();

  // "系统繁忙,请稍后重试!" in GBK.
  static const std::string& BusyText();

 private:
  void Status(const std::string& line) const;
  std::string Describe(std::size_t port) const;
  void SendStartupAnswer(std::size_t port);
  void SendBusy(std::size_t port);

  std::filesystem::path folder_;
  link::LinkEngine& link_;
  WorkerInbox& inbox_;
  TranslatorHooks hooks_;
  TOperateFile waiter_;
};

// The translator of this installation: order records carry their time as "hh:mm:ss".
class TTransTxt_Tjst : public TTransTxt {
 public:
  using TTransTxt::TTransTxt;
  CommandSpec CommandFor(std::uint8_t code) const override;
  std::string FormatOrderLine(const std::string& splitLine) const override;
};

}  // namespace orvanta::radiohub::translate
