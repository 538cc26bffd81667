/*
 * Implements the handler's view of one request by forwarding every call to the owning TPDAClient:
 * reads go to its per-request fields, and answers go to its output document and its R-file and
 * T-file vectors. The completing calls (Answer, Fail, SetBinaryAnswer, SetFileAnswer,
 * ReplaceAnswerDocument) all mark the request complete through AnswerNow, and that flag is what
 * stops the front-desk exchange after a first call.
 */
#include "waiterhub/protocol/command_context.h"

#include <stdexcept>

#include "waiterhub/protocol/pda_client.h"
#include "waiterhub/protocol/xml_encoding.h"

namespace orvanta::waiterhub::protocol {

using registry::TMobileMgr;
using settings::GatewaySettings;

// The request element is captured at construction, so a context must be built after the envelope
// has been read.
CommandContext::CommandContext(TPDAClient& client, bool withAnswer)
    : client_(client), request_(client.requestData_), withAnswer_(withAnswer) {}

const GatewaySettings& CommandContext::Settings() const { return client_.settings_; }

TMobileMgr& CommandContext::Registry() const { return client_.registry_; }

const std::filesystem::path& CommandContext::ProgramFolder() const {
  return client_.programFolder_;
}

catalogue::Catalogue& CommandContext::Catalogue() const {
  // Throws rather than handing out a null reference; call HasCatalogue first when the gateway may
  // run without one.
  if (!client_.catalogue_) throw std::logic_error("the gateway runs without a catalogue");
  return *client_.catalogue_;
}

bool CommandContext::HasCatalogue() const { return client_.catalogue_ != nullptr; }

platform::LocalTime CommandContext::Now() const { return client_.clock_(); }

payrelay::PaymentRelay* CommandContext::PayRelay() const { return client_.paymentRelay_; }

bool CommandContext::MayWriteDeviceText(std::size_t bytes) const {
  // With no gate configured every write is allowed; otherwise the gate decides from the UID, the
  // peer address and the size.
  return !client_.deviceTextGate_ || client_.deviceTextGate_(client_.FSrcid, client_.Fip, bytes);
}

const std::string& CommandContext::DeviceUid() const { return client_.FSrcid; }
const std::string& CommandContext::DeviceType() const { return client_.FSrcGroupid; }
const std::string& CommandContext::DeviceName() const { return client_.padid; }
const std::string& CommandContext::PeerAddress() const { return client_.Fip; }
const std::string& CommandContext::CommandWord() const { return client_.FCommand; }
bool CommandContext::Scrambling() const { return client_.bEnc; }

std::string CommandContext::AccountText() const { return std::to_string(client_.settings_.userId); }

std::optional<std::string> CommandContext::UnscrambleBase64(std::string_view base64,
                                                            std::string_view key) const {
  return client_.UnscrambleBase64(base64, key);
}

std::string CommandContext::Scramble(std::string_view text, std::string_view key) const {
  return client_.Scramble(text, key);
}

const std::string& CommandContext::LogText() const { return client_.FLog; }
void CommandContext::SetLog(std::string text) { client_.FLog = std::move(text); }
void CommandContext::AppendLog(std::string_view text) { client_.FLog += text; }

AnswerNode CommandContext::Answer() { return client_.AnswerNow(); }

void CommandContext::Fail(std::string_view message) { client_.pda_answerString(message); }

void CommandContext::FailWithCode(int code) { client_.pda_answerCode(code); }

void CommandContext::SetBinaryAnswer(std::string bytes) {
  client_.AnswerNow();
  client_.FileStream = std::move(bytes);
}

void CommandContext::SetFileAnswer(FileAnswer file) {
  client_.AnswerNow();
  client_.fileAnswer_ = std::move(file);
}

const std::string& CommandContext::AnswerEncoding() const { return client_.sXmlEncoding; }

bool CommandContext::ReplaceAnswerDocument(std::string_view xmlBytes) {
  // The bytes are parsed into a local document first, so a failed parse leaves the current answer
  // untouched.
  const RequestText decoded = DecodeRequest(xmlBytes);
  pugi::xml_document document;
  if (!document.load_buffer(decoded.utf8.data(), decoded.utf8.size(), pugi::parse_default,
                            pugi::encoding_utf8) ||
      !document.document_element()) {
    return false;
  }
  client_.AnswerNow();
  pugi::xml_document& out = client_.DocOut;
  // pugixml's default parse mode drops the source's declaration, so the one prepended here is the
  // only one and names the answer's own encoding.
  out.reset(document);
  pugi::xml_node declaration = out.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = client_.sXmlEncoding.c_str();
  pugi::xml_node root = out.document_element();
  // Serialising sets these two; they must exist.
  if (!root.attribute("ack")) root.append_attribute("ack") = "0";
  if (!root.attribute("cmd")) root.append_attribute("cmd") = "ack";
  pugi::xml_node data =
      root.find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; });
  // Fields added after the replacement go to the root's first element child, or to a new data
  // element when the root has none.
  client_.RetXML = data ? data : root.append_child("data");
  return true;
}

void CommandContext::BeginTFile(std::string_view code, bool withHeaderTail) {
  client_.Tpad.clear();
  client_.Tpad.push_back(withHeaderTail ? client_.HeaderLineWithTail(code)
                                        : client_.HeaderLine(code));
  // ReturnXml later checks the code that starts the R-file against this value.
  client_.FWXCommand = code;
}

void CommandContext::AddLine(std::string line) { client_.Tpad.push_back(std::move(line)); }

const std::vector<std::string>& CommandContext::RLines() const { return client_.Rpad; }

std::string CommandContext::RLine(int number) const {
  // Out-of-range numbers, including 0 and negatives, give an empty line rather than throwing.
  if (number < 1 || static_cast<std::size_t>(number) > client_.Rpad.size()) return {};
  return client_.Rpad[number - 1];
}

std::string CommandContext::RLinesAfterFirst() const {
  std::string joined;
  for (std::size_t i = 1; i < client_.Rpad.size(); ++i) joined += client_.Rpad[i];
  return joined;
}

std::optional<AnswerNode> CommandContext::SucceedOnWords(
    std::initializer_list<std::string_view> words, WordScope scope) {
  // The log is set before Fail, but Fail overwrites it with the message plus the command word, so
  // a failed match logs the joined lines followed by the command word.
  SetLog(RLinesAfterFirst());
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
    // WholeText also searches the first R-file line, the one that carries the returned code.
    for (const std::string& line : client_.Rpad) success = success || holds(line);
  }
  if (!success) {
    Fail(LogText());
    return std::nullopt;
  }
  return Answer();
}

void CommandContext::AnswerWithMessage() {
  const std::string line = RLine(2);
  // Fail replaces the log text, so the combined log is built beforehand and restored afterwards:
  // the result is the previous log followed by the second line.
  std::string log = LogText() + line;
  Fail(line);
  SetLog(std::move(log));
}

}  // namespace orvanta::waiterhub::protocol
