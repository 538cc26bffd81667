#pragma once
// The device command words, their front-desk codes and their handlers.
//
// The table starts with every command word of the protocol and its codes, without handlers. Each
// command file under waiterhub/commands attaches its handler with one call, for example
//
//   void RegisterTableCommands(CommandTable& table) {
//     table.Register("opendesk", Opendesk);
//     table.Register("changedesk", changedesk);
//   }
//
// so adding a command never touches a central switch. A word without a handler is answered like
// an unknown word.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::waiterhub::protocol {

class CommandContext;

// Called without an answer element (ctx.HasAnswer() false) a handler reads the request, fills
// Tpad (header line first), sets FWXCommand and FLog and returns: the gateway then runs the
// front-desk exchange and calls it again, this time with the answer element, to turn Rpad into
// the answer. A handler may also complete the answer in its first call (ctx.Answer() or an error
// answer), for example after a validation error; no exchange follows then. Commands without
// front-desk codes are called once, with the answer element.
using CommandHandler = std::function<void(CommandContext&)>;

struct CommandSpec {
  std::string word;  // device command word, as decoded (lower case)
  // Front-desk codes the R-file of this command may start with (upper case); empty for a command
  // answered at once, without the front-desk system.
  std::vector<std::string> codes;
  CommandHandler handler;  // empty: not supported yet

  bool AnsweredAtOnce() const { return codes.empty(); }
  bool HasCode(std::string_view code) const;  // case-insensitive
};

// True when the code the front desk returned in the R-file answers the code the request expects:
// the same code without regard to case, where ZS and CPZS count as one code (the front desk
// answers a dish given free under either name).
bool AnswersCode(std::string_view returned, std::string_view expected);

class CommandTable {
 public:
  // Every command word of the protocol, without handlers.
  CommandTable();

  // Attaches the handler of a word of the protocol. Throws std::invalid_argument for a word the
  // table does not know (a typing error in a command file should fail at start-up, not at the
  // first request).
  void Register(std::string_view word, CommandHandler handler);
  // Adds a word with its codes, or replaces the codes and handler of a known one.
  void Register(CommandSpec spec);

  // The entry of a decoded word (exact match); nullopt when unknown.
  std::optional<std::size_t> FindWord(std::string_view word) const;
  // The first entry with a handler that lists `code` (case-insensitive); nullopt when none.
  std::optional<std::size_t> FindCode(std::string_view code) const;

  const CommandSpec& At(std::size_t index) const { return specs_.at(index); }
  const std::vector<CommandSpec>& Specs() const { return specs_; }

 private:
  std::vector<CommandSpec> specs_;
  std::map<std::string, std::size_t, std::less<>> byWord_;
};

}  // namespace orvanta::waiterhub::protocol
