#pragma once
// What a command handler works with: the request handler and its request, the answer (when the
// handler is called with it), the settings, the device registry and the program folder, plus the
// helpers every command uses. All texts are GBK.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiterhub/protocol/answer_node.h"
#include "waiterhub/protocol/request_node.h"

namespace orvanta::waiterhub {

class TPDAClient;
class TMobileMgr;
struct GatewaySettings;

// Where the success-word pattern looks for its words.
enum class WordScope { SecondLine, WholeText };

class CommandContext {
 public:
  CommandContext(TPDAClient& client, bool withAnswer);

  TPDAClient& client;
  RequestNode request;  // the request's data element
  const GatewaySettings& settings;
  TMobileMgr& registry;
  const std::filesystem::path& programFolder;

  // True when called with the answer element (after the exchange, or for a command answered at
  // once).
  bool HasAnswer() const { return withAnswer_; }
  // The answer's data element. Called in the first call of a front-desk command, this answers at
  // once and no exchange follows.
  AnswerNode Answer();
  // The error answer with `message` (completes the answer).
  void Fail(std::string_view message);

  // Request fields.
  std::string Field(int position) const { return request.Field(position); }
  std::string Named(const char* name) const { return request.Named(name); }
  std::vector<RequestNode> Items(int position) const { return request.Items(position); }

  // T-file: starts Tpad with the header line of `code` (padid, or the header tail for the codes
  // that carry it) and expects `code` back.
  void BeginTFile(std::string_view code, bool withHeaderTail = false);
  void AddLine(std::string line);

  // R-file lines, 1-based; empty when missing.
  std::string RLine(int number) const;
  // The lines after the first, concatenated.
  std::string RLinesAfterFirst() const;

  // Success-word pattern: the log text becomes the R-file lines after the first; when `scope`
  // holds one of `words` the answer element is returned for the command's fields, otherwise the
  // error answer carries the log text and nullopt is returned.
  std::optional<AnswerNode> SucceedOnWords(std::initializer_list<std::string_view> words,
                                           WordScope scope = WordScope::SecondLine);
  // Message pattern: the answer is the error answer with the second R-file line; the log text
  // gains that line.
  void AnswerWithMessage();

 private:
  bool withAnswer_;
};

}  // namespace orvanta::waiterhub
