#pragma once
// The device request handler: parses one device request, dispatches it to its command handler,
// and builds the answer, either at once or after the front-desk exchange (ReturnXml).
//
// The gateway calls ParserXml, the exchange and ReturnXml of one request on one instance without
// interleaving another request; two instances never run handlers at the same time (they share the
// registry's selection and the catalogue). Not thread-safe beyond that.
//
// Handlers see the request through their CommandContext; the gateway reads and gives what it
// needs through the accessors. Text is GBK.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/clock.h"
#include "waiterhub/protocol/answer_node.h"
#include "waiterhub/protocol/command_table.h"
#include "waiterhub/protocol/file_answer.h"
#include "waiterhub/protocol/scrambler.h"
#include "waiterhub/protocol/xml_encoding.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::catalogue {
class Catalogue;
}

namespace orvanta::waiterhub::registry {
class TMobileMgr;
}

namespace orvanta::waiterhub::payrelay {
class PaymentRelay;
}

namespace orvanta::waiterhub::protocol {

// A request that is not well-formed XML (or is too large to be one). The gateway logs it and
// sends no answer.
class EBadRequestXml : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Request texts larger than this are refused before parsing. (The gateway's framer refuses what
// has not ended within kMaxFramedRequestBytes; the declaration it may put in front makes the text
// a little longer, hence the margin.)
inline constexpr std::size_t kMaxParsedRequestBytes = 8u << 20;

// An answer repeats a device's own words (the command word in `ackcommand` and `cmd`) only up to
// this many bytes: a device sending a megabyte word must not get a megabyte back.
inline constexpr int kMaxEchoedBytes = 64;

class TPDAClient {
 public:
  // Loads the scramble table from "scramble.key" in `programFolder` when present (see
  // scrambler.h); ScrambleKeyLoaded() tells why a present file was not used. The command files
  // register their handlers through Commands(). Handlers read the time from `clock` and the menu
  // and lookup lists from `catalogue` (none: a handler that needs it fails its request).
  TPDAClient(const settings::GatewaySettings& settings, registry::TMobileMgr& registry,
             std::filesystem::path programFolder, platform::Clock clock = platform::LocalNow,
             catalogue::Catalogue* catalogue = nullptr);
  TPDAClient(const TPDAClient&) = delete;
  TPDAClient& operator=(const TPDAClient&) = delete;

  // Parses the request (bytes with an XML declaration) and runs its handler. True when the answer
  // is complete; false when the handler left T-file lines for the front-desk exchange.
  // Throws EBadRequestXml for a request that is not well-formed XML, and std::logic_error when a
  // handler left neither T-file lines nor an answer. Exceptions of handlers pass through.
  bool ParserXml(std::string_view request);
  // ParserXml for a caller that serves some commands only: when `serves` refuses the decoded
  // command word, nullopt, and no handler ran.
  using WordFilter = std::function<bool(std::string_view word)>;
  std::optional<bool> ParserXmlIf(std::string_view request, const WordFilter& serves);
  // After the exchange, with the R-file lines given by SetRFileLines: completes the answer. The
  // request's device is selected in the registry again (while the front desk answered, requests
  // served beside it may have selected others).
  void ReturnXml();
  // The answer to send: the answer text with the indentation removed.
  std::string AnswerText() const;
  // The binary answer of a file download, which replaces the text when there is one; taking it
  // leaves none. A download answered from its file is read into memory here.
  std::optional<std::string> TakeBinaryAnswer();
  // A download answered from its file (TakeBinaryAnswer then has none); taking it leaves none.
  std::optional<FileAnswer> TakeFileAnswer();

  // --- what the gateway gives and reads around a request ---
  void SetPeerAddress(std::string address) { Fip = std::move(address); }
  const std::vector<std::string>& TFileLines() const { return Tpad; }
  void SetRFileLines(std::vector<std::string> lines) { Rpad = std::move(lines); }
  const std::vector<std::string>& RFileLines() const { return Rpad; }
  const std::string& LogText() const { return FLog; }
  const std::string& DeviceName() const { return padid; }  // empty for an unknown device
  const std::string& DeviceUid() const { return FSrcid; }
  const std::string& CommandWord() const { return FCommand; }         // decoded
  const std::string& ReceivedCommandWord() const { return FEncCmd; }  // as received
  bool Scrambling() const { return bEnc; }
  const std::string& HeaderTail() const { return FHeaderTail; }
  const std::string& ExpectedCode() const { return FWXCommand; }  // front-desk code expected back
  const std::string& AnswerEncoding() const { return sXmlEncoding; }
  const std::string& IndentedAnswer() const { return FRetXml; }

  // T-file header: the code padded to 5 characters followed by padid / by the header tail.
  std::string HeaderLine(std::string_view code) const;
  std::string HeaderLineWithTail(std::string_view code) const;

  // Scrambling with the table in use (built-in or from scramble.key).
  std::string Scramble(std::string_view text, std::string_view key) const;
  std::string Unscramble(std::string_view text, std::string_view key) const;
  // Base64 text scrambled with `key` back to plain text; nullopt when it is not Base64.
  std::optional<std::string> UnscrambleBase64(std::string_view base64, std::string_view key) const;
  bool ScrambleTableFromFile() const { return scrambleFromFile_; }
  // "scramble.key" was used or is absent, or why it was not used (the built-in table is).
  const platform::Loaded<>& ScrambleKeyLoaded() const { return scrambleKey_; }

  CommandTable& Commands() { return commands_; }

  // The payment relay the QR-payment commands ask (none: they answer that the payment service is
  // not available). Not owned; it must outlive the request handler's requests.
  void SetPaymentRelay(payrelay::PaymentRelay* relay) { paymentRelay_ = relay; }

  // Decides, before any handler runs, whether the device may use a command the table knows:
  // nothing admits it, a text refuses it with the error answer carrying that text (which also
  // becomes the log text). Without one every device is admitted.
  using Admission =
      std::function<std::optional<std::string>(std::string_view uid, std::string_view word)>;
  void SetAdmission(Admission admission) { admission_ = std::move(admission); }

  // Decides whether the device may have `bytes` of its own text written to its log files now
  // (`check`, `query`): the gateway bounds what one device writes a minute. Without one every
  // text is written.
  using DeviceTextGate =
      std::function<bool(std::string_view uid, std::string_view peerAddress, std::size_t bytes)>;
  void SetDeviceTextGate(DeviceTextGate gate) { deviceTextGate_ = std::move(gate); }
  // The answer made is an error answer ("errorflag").
  bool AnsweredWithError() const { return IsErrorAnswer(); }

 private:
  // Handlers reach the request through their context only.
  friend class CommandContext;

  void ResetRequest();
  void ReadEnvelope();
  void CreateAnswer(std::string encoding, WireEncoding wire);
  void Dispatch();
  std::optional<std::size_t> HandlerForReturnedCode(std::string_view code) const;
  void Unsupported(std::string_view word);
  void Serialise();
  bool IsErrorAnswer() const;

  // Error answer: the fields of the answer are replaced by error/ackcommand/successful/code/
  // describe; the log text becomes message + command word. Completes the answer.
  void pda_answerString(std::string_view message);
  // Error answer with a code: "successful" is "0" for a non-zero code and "1" otherwise.
  void pda_answerCode(int code);
  // The answer's data element; completes the answer when called before the exchange.
  AnswerNode AnswerNow();

  settings::GatewaySettings settings_;
  registry::TMobileMgr& registry_;
  std::filesystem::path programFolder_;
  platform::Clock clock_;
  catalogue::Catalogue* catalogue_;
  payrelay::PaymentRelay* paymentRelay_ = nullptr;
  Admission admission_;
  DeviceTextGate deviceTextGate_;
  CommandTable commands_;
  ScrambleTable scrambleTable_;
  bool scrambleFromFile_ = false;
  platform::Loaded<> scrambleKey_ = platform::Loaded<>::Ok();

  // --- the request being processed (the protocol's names) ---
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
  std::optional<FileAnswer> fileAnswer_;  // the same, sent from the file

  pugi::xml_node requestData_;
  WireEncoding requestWire_ = WireEncoding::Utf8;
  std::string requestEncoding_;
  WireEncoding answerWire_ = WireEncoding::Utf8;
  std::optional<std::size_t> current_;  // the command of this request in commands_
  bool complete_ = false;
};

}  // namespace orvanta::waiterhub::protocol
