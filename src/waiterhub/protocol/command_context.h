#pragma once
// What a command handler works with, and all it works with: the request, the device, the log
// text, the answer, the T-file and R-file, and what the gateway gives every handler (settings,
// device registry, program folder, catalogue, clock). Handlers never reach the request handler
// itself, so its state stays consistent whatever a handler does. All texts are GBK.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "waiterhub/protocol/answer_node.h"
#include "waiterhub/protocol/file_answer.h"
#include "waiterhub/protocol/request_node.h"

namespace orvanta::catalogue {
class Catalogue;
}

namespace orvanta::waiterhub::registry {
class TMobileMgr;
}

namespace orvanta::waiterhub::settings {
struct GatewaySettings;
}

namespace orvanta::waiterhub::payrelay {
class PaymentRelay;
}

namespace orvanta::waiterhub::protocol {

class TPDAClient;

// Where the success-word pattern looks for its words.
enum class WordScope { SecondLine, WholeText };

class CommandContext {
 public:
  CommandContext(TPDAClient& client, bool withAnswer);

  // --- what the gateway gives every handler ---
  const settings::GatewaySettings& Settings() const;
  registry::TMobileMgr& Registry() const;
  const std::filesystem::path& ProgramFolder() const;
  // The menu and the lookup lists. Throws std::logic_error when the gateway runs without them.
  catalogue::Catalogue& Catalogue() const;
  bool HasCatalogue() const;
  // The gateway's clock.
  platform::LocalTime Now() const;
  // The payment relay of the QR-payment commands; null when the gateway runs without one.
  payrelay::PaymentRelay* PayRelay() const;
  // Whether `bytes` of the device's text may go into its log files now; false when the device
  // has written its share of this minute (the gateway says so in the daily log).
  bool MayWriteDeviceText(std::size_t bytes) const;

  // --- the request ---
  const RequestNode& Request() const { return request_; }  // the request's data element
  std::string Field(int position) const { return request_.Field(position); }
  std::string Named(const char* name) const { return request_.Named(name); }
  std::vector<RequestNode> Items(int position) const { return request_.Items(position); }
  const std::string& DeviceUid() const;    // the UID attribute
  const std::string& DeviceType() const;   // the dev attribute
  const std::string& DeviceName() const;   // padid: the registry's name up to its first comma
  const std::string& PeerAddress() const;  // the connection's peer
  const std::string& CommandWord() const;  // decoded
  // The device belongs to the scrambling group (it scrambles credentials, see scrambler.h).
  bool Scrambling() const;
  // The account number (USERID) as text: the key of scrambled credentials.
  std::string AccountText() const;
  // Base64 text scrambled with `key` back to plain text; nullopt when it is not Base64.
  std::optional<std::string> UnscrambleBase64(std::string_view base64, std::string_view key) const;
  // Scrambling with the gateway's table (built-in or from scramble.key) and any key: pictures and
  // query pages for the devices of the scrambling group.
  std::string Scramble(std::string_view text, std::string_view key) const;

  // --- the log text: what the request did, for the daily log line ---
  const std::string& LogText() const;
  void SetLog(std::string text);
  void AppendLog(std::string_view text);

  // --- the answer ---
  // True when called with the answer element (after the exchange, or for a command answered at
  // once).
  bool HasAnswer() const { return withAnswer_; }
  // The answer's data element. Called in the first call of a front-desk command, this answers at
  // once and no exchange follows.
  AnswerNode Answer();
  // The error answer with `message` (completes the answer); the log text becomes message +
  // command word.
  void Fail(std::string_view message);
  // The error answer with a code: "successful" is "0" for a non-zero code, "1" otherwise.
  void FailWithCode(int code);
  // A file download: `bytes` are sent instead of the XML answer (completes the answer).
  void SetBinaryAnswer(std::string bytes);
  // The same, sent from the open file: only the head is held in memory.
  void SetFileAnswer(FileAnswer file);
  // The encoding the answer's declaration names ("UTF-8", "GBK", ...).
  const std::string& AnswerEncoding() const;
  // A ready-made answer: the whole answer document becomes the XML document of `xmlBytes` (read
  // by its declaration like a request); its declaration names the answer's encoding and its root
  // gets the answer's attributes. Completes the answer. False, and nothing changed, when the
  // bytes are no XML document.
  bool ReplaceAnswerDocument(std::string_view xmlBytes);

  // --- the front-desk exchange ---
  // T-file: starts it with the header line of `code` (padid, or the header tail for the codes
  // that carry it) and expects `code` back.
  void BeginTFile(std::string_view code, bool withHeaderTail = false);
  void AddLine(std::string line);

  // R-file lines: all of them, one 1-based line (empty when missing), the lines after the first
  // concatenated.
  const std::vector<std::string>& RLines() const;
  std::string RLine(int number) const;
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
  TPDAClient& client_;
  RequestNode request_;
  bool withAnswer_;
};

}  // namespace orvanta::waiterhub::protocol
