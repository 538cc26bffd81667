/*
 * Builds the command table from a fixed list of protocol words and their front-desk codes, then
 * lets command files attach handlers by word. Entries live in a vector reached through a word map;
 * the indices stay valid because entries are only added or replaced, never removed. Code lookups
 * scan the vector in list order and skip entries without a handler.
 */
#include "waiterhub/protocol/command_table.h"

#include <stdexcept>

#include "text/gbk_width.h"

namespace orvanta::waiterhub::protocol {
namespace {

struct ProtocolWord {
  const char* word;
  const char* codes;  // separated by blanks; empty: answered at once
};

// The protocol's command words. "deskstate" and "deskdetail" go to the front desk unless their
// handler can answer from local data at once.
constexpr ProtocolWord kProtocolWords[] = {
    {"check", ""},
    {"login", "DL"},
    {"deskstate", "ZZSX"},
    {"opendesk", "KT"},
    {"changedesk", "HT"},
    {"cleardesk", "TKT"},
    {"setdeskpeoples", "XGTT"},
    {"deskunion", "BT"},
    {"divide", ""},
    {"call", "HJ"},
    {"phonenumber", "ZTSJ"},
    {"adddish", "DC"},
    {"deldish", "TC"},
    {"hasten", "CPCC ZZCC TPJS GT"},
    {"modifyqty", "ZLQR"},
    {"rebatedish", "ZS CPZS"},
    {"movecaip", ""},
    {"print", "DJZD"},
    {"printalldish", "DKYD"},
    {"deskdetail", "ZDCX"},
    {"updatemenu", "ZDCX"},
    {"payadddish", "DCJZ"},
    {"cardxiaof", "ZTDK"},
    {"jies", "DKJZ"},
    {"rebatexiaof", ""},
    {"share", "FENX"},
    {"game", "GAME"},
    {"pingj", "KHPJ"},
    {"prepay", ""},
    {"checkpay", ""},
    {"yudquery", "YDHZ"},
    {"yudinfo", "THYD"},
    {"yudopen", "YDDD"},
    {"addyud", "YD"},
    {"query", ""},
    {"treedata", ""},
    {"setcaipu", ""},
    {"htmcx", "CHAX"},
    {"getfile", ""},
    {"getupdatelist", ""},
};

// The front desk's two codes of a dish given free.
constexpr std::string_view kFreeDishCodes[] = {"ZS", "CPZS"};

// The comparison ignores case, so "zs" and "Cpzs" both count.
bool IsFreeDishCode(std::string_view code) {
  for (std::string_view c : kFreeDishCodes) {
    if (text::EqualsNoCase(c, code)) return true;
  }
  return false;
}

std::vector<std::string> UpperCodes(std::vector<std::string> codes) {
  for (std::string& code : codes) code = text::ToUpperAscii(code);
  return codes;
}

}  // namespace

bool AnswersCode(std::string_view returned, std::string_view expected) {
  // Example: returned "cpzs" and expected "ZS" differ as text, but both are free-dish codes, so
  // they match.
  if (text::EqualsNoCase(returned, expected)) return true;
  return IsFreeDishCode(returned) && IsFreeDishCode(expected);
}

bool CommandSpec::HasCode(std::string_view code) const {
  for (const std::string& c : codes) {
    if (text::EqualsNoCase(c, code)) return true;
  }
  return false;
}

CommandTable::CommandTable() {
  for (const ProtocolWord& w : kProtocolWords) {
    Register(CommandSpec{w.word, text::SplitText(w.codes, " "), {}});
  }
}

void CommandTable::Register(std::string_view word, CommandHandler handler) {
  // The map's transparent comparator allows lookup by string_view without building a string.
  auto it = byWord_.find(word);
  if (it == byWord_.end()) {
    throw std::invalid_argument("no device command word \"" + std::string(word) + "\"");
  }
  // Only the handler changes; the word's codes stay as the constructor set them.
  specs_[it->second].handler = std::move(handler);
}

void CommandTable::Register(CommandSpec spec) {
  // Codes are upper-cased on entry, so the stored codes are upper case whatever the caller passed.
  spec.codes = UpperCodes(std::move(spec.codes));
  auto it = byWord_.find(spec.word);
  if (it != byWord_.end()) {
    specs_[it->second] = std::move(spec);
    return;
  }
  // A new word's index is the vector's size before the push, that is, the position it is about to
  // take.
  byWord_.emplace(spec.word, specs_.size());
  specs_.push_back(std::move(spec));
}

std::optional<std::size_t> CommandTable::FindWord(std::string_view word) const {
  auto it = byWord_.find(word);
  if (it == byWord_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> CommandTable::FindCode(std::string_view code) const {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    // The first match in list order wins: "deskdetail" comes before "updatemenu", so with both
    // handlers attached the code ZDCX finds deskdetail here.
    if (specs_[i].handler && specs_[i].HasCode(code)) return i;
  }
  return std::nullopt;
}

}  // namespace orvanta::waiterhub::protocol
