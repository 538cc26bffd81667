#pragma once
// The device request handler: parses one device request, dispatches it to its command handler,
// and builds the answer, either at once or after the front-desk exchange (ReturnXml).
//
// One instance serves every connection; the gateway calls ParserXml, the exchange and ReturnXml
// of one request without interleaving another. Not thread-safe beyond that.
//
// Text fields are GBK. The fields carry the names the gateway's command handlers know them by.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "waiterhub/protocol/answer_node.h"
#include "waiterhub/protocol/command_table.h"
#include "waiterhub/protocol/scrambler.h"
#include "waiterhub/protocol/xml_encoding.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub {

class TMobileMgr;

// A request that is not well-formed XML (or is too large to be one). The gateway logs it and
// sends no answer.
class EBadRequestXml : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Requests larger than this are refused before parsing.
inline constexpr std::size_t kMaxRequestBytes = 8u << 20;

class TPDAClient {
 public:
  using LocalTimeFunction = std::function<std::tm()>;
  static std::tm LocalNow();

  // Loads the scramble table from "scramble.key" in `programFolder` when present (see
  // scrambler.h); ScrambleTableProblem() tells why a present file was not used. `check` is
  // registered; the other command files register their handlers through Commands().
  TPDAClient(const GatewaySettings& settings, TMobileMgr& registry,
             std::filesystem::path programFolder, LocalTimeFunction now = LocalNow);
  TPDAClient(const TPDAClient&) = delete;
  TPDAClient& operator=(const TPDAClient&) = delete;

  // Parses the request (bytes with an XML declaration) and runs its handler. True when the answer
  // is complete; false when the handler left T-file lines in Tpad for the front-desk exchange.
  // Throws EBadRequestXml for a request that is not well-formed XML, and std::logic_error when a
  // handler left neither T-file lines nor an answer. Exceptions of handlers pass through.
  bool ParserXml(std::string_view request);
  // After the exchange, with Rpad holding the R-file lines: completes the answer.
  void ReturnXml();
  // The answer to send: FRetXml with the indentation removed. (A non-empty FileStream replaces
  // it.)
  std::string AnswerText() const;

  // Error answer: the fields of the answer are replaced by error/ackcommand/successful/code/
  // describe; the log text becomes message + command word. Completes the answer.
  void pda_answerString(std::string_view message);
  // Error answer with a code: "successful" is "0" for a non-zero code and "1" otherwise.
  void pda_answerCode(int code);
  // The answer's data element; completes the answer when called before the exchange.
  AnswerNode AnswerNow();
  bool AnswerComplete() const { return complete_; }

  // T-file header: the code padded to 5 characters followed by padid / by the header tail.
  std::string HeaderLine(std::string_view code) const;
  std::string HeaderLineWithTail(std::string_view code) const;

  // Scrambling with the table in use (built-in or from scramble.key).
  std::string Scramble(std::string_view text, std::string_view key) const;
  std::string Unscramble(std::string_view text, std::string_view key) const;
  // Base64 text scrambled with `key` back to plain text; nullopt when it is not Base64.
  std::optional<std::string> UnscrambleBase64(std::string_view base64, std::string_view key) const;
  bool ScrambleTableFromFile() const { return scrambleFromFile_; }
  const std::string& ScrambleTableProblem() const { return scrambleProblem_; }

  CommandTable& Commands() { return commands_; }
  const GatewaySettings& Settings() const { return settings_; }
  TMobileMgr& Registry() { return registry_; }
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  std::tm Now() const { return now_(); }
  std::string AccountText() const { return std::to_string(FAccount); }
  // The request's data element.
  pugi::xml_node RequestData() const { return requestData_; }

  // --- the request being processed ---
  std::string FSrcid;             // UID attribute
  std::string FSrcGroupid;        // dev attribute
  std::string Fip;                // peer address, set by the gateway before ParserXml
  std::string FSendid;            // seq attribute
  std::string FEncCmd;            // cmd attribute as received
  std::string FCommand;           // decoded command word
  std::string FLanType;           // lantype attribute
  bool bEnc = false;              // the device scrambles (iOS group)
  std::string padid;              // the device's name in the registry up to its first comma
  std::string FHeaderTail;        // padid, or padid in 4 characters + "   1" when lantype is given
  std::string FWXCommand;         // front-desk code expected back in the R-file
  std::string FLog;               // what the request did, for the daily log
  std::vector<std::string> Tpad;  // T-file lines built by the handler
  std::vector<std::string> Rpad;  // R-file lines read back
  pugi::xml_document DocIn;
  pugi::xml_document DocOut;
  pugi::xml_node RetXML;     // the answer's data element
  std::string sXmlEncoding;  // the answer declaration's encoding
  std::string FRetXml;       // answer text (before indentation stripping)
  std::string FileStream;    // binary answer of a file download; replaces the text when set

  // --- settings reported to devices ---
  std::string FPrnName;  // DefaultPrinter
  bool bLongSocket = false;
  bool bDelSend = false;
  bool bSendClose = false;
  std::string ScaleMid;
  std::string ScaleLarge;
  std::int64_t FAccount = 0;  // USERID

 private:
  void ResetRequest();
  void ReadEnvelope();
  void CreateAnswer(std::string encoding, WireEncoding wire);
  void Dispatch();
  std::optional<std::size_t> HandlerForReturnedCode(std::string_view code) const;
  void Unsupported(std::string_view word);
  void Serialise();
  bool IsErrorAnswer() const;

  GatewaySettings settings_;
  TMobileMgr& registry_;
  std::filesystem::path programFolder_;
  LocalTimeFunction now_;
  CommandTable commands_;
  ScrambleTable scrambleTable_;
  bool scrambleFromFile_ = false;
  std::string scrambleProblem_;

  pugi::xml_node requestData_;
  WireEncoding requestWire_ = WireEncoding::Utf8;
  std::string requestEncoding_;
  WireEncoding answerWire_ = WireEncoding::Utf8;
  std::optional<std::size_t> current_;  // the command of this request in commands_
  bool complete_ = false;
};

}  // namespace orvanta::waiterhub
