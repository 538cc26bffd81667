#include "waiterhub/protocol/command_context.h"

#include "waiterhub/protocol/pda_client.h"

namespace orvanta::waiterhub {

CommandContext::CommandContext(TPDAClient& c, bool withAnswer)
    : client(c),
      request(c.RequestData()),
      settings(c.Settings()),
      registry(c.Registry()),
      programFolder(c.ProgramFolder()),
      withAnswer_(withAnswer) {}

AnswerNode CommandContext::Answer() { return client.AnswerNow(); }

void CommandContext::Fail(std::string_view message) { client.pda_answerString(message); }

void CommandContext::BeginTFile(std::string_view code, bool withHeaderTail) {
  client.Tpad.clear();
  client.Tpad.push_back(withHeaderTail ? client.HeaderLineWithTail(code) : client.HeaderLine(code));
  client.FWXCommand = code;
}

void CommandContext::AddLine(std::string line) { client.Tpad.push_back(std::move(line)); }

std::string CommandContext::RLine(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > client.Rpad.size()) return {};
  return client.Rpad[number - 1];
}

std::string CommandContext::RLinesAfterFirst() const {
  std::string joined;
  for (std::size_t i = 1; i < client.Rpad.size(); ++i) joined += client.Rpad[i];
  return joined;
}

std::optional<AnswerNode> CommandContext::SucceedOnWords(
    std::initializer_list<std::string_view> words, WordScope scope) {
  client.FLog = RLinesAfterFirst();
  auto holds = [&words](std::string_view line) {
    for (std::string_view w : words) {
      if (line.find(w) != std::string_view::npos) return true;
    }
    return false;
  };
  bool success = false;
  if (scope == WordScope::SecondLine) {
    success = holds(RLine(2));
  } else {
    for (const std::string& line : client.Rpad) success = success || holds(line);
  }
  if (!success) {
    client.pda_answerString(client.FLog);
    return std::nullopt;
  }
  return Answer();
}

void CommandContext::AnswerWithMessage() {
  const std::string line = RLine(2);
  std::string log = client.FLog + line;
  client.pda_answerString(line);
  client.FLog = std::move(log);
}

}  // namespace orvanta::waiterhub
