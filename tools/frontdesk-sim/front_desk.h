#pragma once
// The front-desk stand-in's answers: a T-file in, an R-file out. Canned answer files per
// front-desk code win; otherwise the answer logic of the code decides; a code without either is
// refused the way the front desk refuses what it does not know.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvanta::frontdesk {

// A T-file as the gateway wrote it (GBK lines).
struct Command {
  std::string code;                  // the first word of the header, upper case ("KT")
  std::string header;                // the whole first line
  std::string device;                // the header after the 5-byte code field, trimmed (padid)
  std::vector<std::string> lines{};  // the lines after the header
};

Command ParseCommand(const std::string& tfileBytes);

// R-file lines for a command. The first line must begin with the command's code.
using AnswerLogic = std::function<std::vector<std::string>(const Command&)>;

class FrontDesk {
 public:
  // `programFolder` is the gateway's folder (its txt/ holds the catalogue); canned answers are
  // "<CODE>.TXT" files in `cannedFolder` (GBK, sent as they are).
  FrontDesk(std::filesystem::path programFolder, std::filesystem::path cannedFolder);

  void SetLogic(const std::string& code, AnswerLogic logic);
  // The logic installed for a code; null when none.
  const AnswerLogic* LogicFor(const std::string& code) const;
  const std::filesystem::path& ProgramFolder() const { return folder_; }

  // The R-file bytes for a T-file's bytes, and a one-line description of what was done.
  std::string Answer(const std::string& tfileBytes, std::string* description);

 private:
  std::filesystem::path folder_;
  std::filesystem::path canned_;
  std::map<std::string, AnswerLogic> logic_;
};

}  // namespace orvanta::frontdesk
