#pragma once
// The front desk's side of radiohub: radiohub announces itself with message 1280 carrying its
// handle twice, then announces each station's T-file with 1280 (0, n), n the last digit of the
// station's port. The answer is written as the station's R-file and announced to radiohub with
// 1280 (0, n). Handsets log in, open tables, order and ask for bills; a short message from one
// handset to another is passed on through DX.Txt. Asked for a download with 1280 (0, 11), it
// exports the handsets' lookup tables and agrees with 1280 (0, 11). The login that opens
// radiohub's window comes as 1280 (0, 10) with the operator and password in DL.Txt: checked
// against the user file, DL.Txt rewritten with "1" (accepted) or "0", and answered 1280 (0, 10).
// radiohub's WM_CLOSE at its end makes the stand-in forget its handle.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "front_desk.h"
#include "platform/message_bus.h"

namespace orvanta::frontdesk {

class RadioDesk {
 public:
  // `programFolder` is radiohub's; canned answers ("<CODE>.TXT" in `cannedFolder`) win here too.
  RadioDesk(std::filesystem::path programFolder, std::filesystem::path cannedFolder, bool quiet);
  ~RadioDesk();

  // True when the message is radiohub's (its running notice, its login, a T-file announced
  // after the notice, its WM_CLOSE), which is then answered.
  bool Handle(const platform::BusMessage& message);

  // The R-file lines for a T-file of radiohub (GBK), without the files and messages around it.
  std::string Answer(const std::string& tfile, std::string* description);

  // Writes the download tables the folder lacks (recommendations and short-message texts, from
  // the demo's 厨师推荐.TXT and 每日新菜.TXT); the catalogue's own exports (菜品表.TXT and the
  // others) are sent as they are. Returns the names written.
  static std::vector<std::string> ExportDownloadTables(const std::filesystem::path& folder);

 private:
  class Logic;
  void AnswerLogin();
  std::filesystem::path folder_;
  FrontDesk desk_;
  std::shared_ptr<Logic> logic_;
  bool quiet_;
  std::int64_t radiohub_ = 0;
};

}  // namespace orvanta::frontdesk
