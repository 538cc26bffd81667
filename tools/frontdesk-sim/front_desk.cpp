/*
 * Turns the bytes of a T-file into the bytes of an R-file. ParseCommand splits the T-file into a
 * header and body lines, and takes the code and the device from the header's 5-byte code field.
 * Answer then tries a canned "<CODE>.TXT" from the canned folder, then the AnswerLogic registered
 * through SetLogic, and otherwise builds a two-line refusal. Codes are upper-cased before the
 * lookup, so a key given to SetLogic with lower-case letters is never found.
 */
#include "front_desk.h"

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {

Command ParseCommand(const std::string& tfileBytes) {
  Command c;
  std::vector<std::string> lines = text::SplitLinesCopy(tfileBytes);
  // Empty input leaves every field empty, and Answer then refuses it.
  if (lines.empty()) return c;
  c.header = lines.front();
  std::string_view header = c.header;
  // The code is the first word of the first five bytes. For example, "DC 1 PAD01" gives the slice
  // "DC 1 ", which trims to "DC 1" and is cut at the blank to "DC". A header shorter than five
  // bytes is taken whole.
  std::string_view code = text::Trim(header.substr(0, std::min<std::size_t>(5, header.size())));
  code = code.substr(0, code.find(' '));
  c.code = text::ToUpperAscii(code);
  // The device is empty when the header is five bytes or shorter.
  c.device = std::string(text::Trim(header.size() > 5 ? header.substr(5) : std::string_view()));
  c.lines.assign(lines.begin() + 1, lines.end());
  return c;
}

FrontDesk::FrontDesk(std::filesystem::path programFolder, std::filesystem::path cannedFolder)
    : folder_(std::move(programFolder)), canned_(std::move(cannedFolder)) {}

void FrontDesk::SetLogic(const std::string& code, AnswerLogic logic) {
  // Replaces any logic already set for the code.
  logic_[code] = std::move(logic);
}

const AnswerLogic* FrontDesk::LogicFor(const std::string& code) const {
  const auto it = logic_.find(code);
  return it == logic_.end() ? nullptr : &it->second;
}

namespace {

// The code names a canned file: only letters and digits, so that no code reaches outside the
// canned folder.
bool IsPlainCode(std::string_view code) {
  if (code.empty()) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

// Every path writes `description`, so it must point to a string.
std::string FrontDesk::Answer(const std::string& tfileBytes, std::string* description) {
  Command command = ParseCommand(tfileBytes);
  // Canned files take priority over logic. An empty canned path turns them off.
  if (!canned_.empty() && IsPlainCode(command.code)) {
    // A missing or unreadable file falls through to the logic.
    if (auto canned = platform::ReadFile(platform::ResolveName(canned_, command.code + ".TXT"))) {
      *description = "canned answer " + command.code + ".TXT";
      return *canned;
    }
  }
  std::vector<std::string> lines;
  if (auto it = logic_.find(command.code); it != logic_.end()) {
    lines = it->second(command);
    *description = "answered " + command.code;
  } else {
    // The first line rebuilds the header layout: the code fitted to width 5, then the device.
    lines = {text::FitWidth(command.code, 5) + command.device,
             text::Utf8ToGbk("前台不支持的指令：") + command.code};
    *description = "refused unknown code " + command.code;
  }
  // Canned answers skip this join and go out byte for byte.
  return text::JoinLines(lines);
}

}  // namespace orvanta::frontdesk
