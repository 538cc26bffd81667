/*
 * Runs one device request through the gateway: ParserXmlIf decodes and parses the XML, reads the
 * envelope, builds an answer skeleton and dispatches to the command table's handler. When the
 * handler completes the answer, it is serialised at once and ParserXmlIf returns true. Otherwise
 * the T-file lines go to the front desk, and ReturnXml later rebuilds the answer from the R-file
 * lines by calling a handler again. Per-request state lives in the client's fields, cleared by
 * ResetRequest at the start of each parse, and complete_ records whether the answer is finished.
 */
#include "waiterhub/protocol/pda_client.h"

#include <stdexcept>

#include "platform/file_names.h"
#include "text/base64.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/protocol/answer_format.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::protocol {

using registry::TMobileMgr;
using settings::GatewaySettings;

namespace {

// Fixed texts of the protocol, GBK.
struct Texts {
  std::string unsupported = text::Utf8ToGbk("不支持的指令：");
  std::string emptyRFile = text::Utf8ToGbk("R1.txt没有内容");
  std::string wrongCode = text::Utf8ToGbk("R1.txt返回指令错误：");
  std::string refresh = text::Utf8ToGbk("刷新");
  std::string codeFailure = text::Utf8ToGbk("操作异常，请检查后重试！");
  std::string nulInRequest = text::Utf8ToGbk("请求格式错误：含有空字符(NUL)");
};
// Built once on first use, because the conversion to GBK happens at run time.
const Texts& Fixed() {
  static const Texts texts;
  return texts;
}

std::string Attribute(pugi::xml_node node, const char* name) {
  // A missing attribute yields pugixml's empty value, so the result is an empty string.
  return XmlToGbk(node.attribute(name).value());
}

pugi::xml_node FirstElement(pugi::xml_node parent) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) return child;
  }
  return {};
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

TPDAClient::TPDAClient(const GatewaySettings& settings, TMobileMgr& registry,
                       std::filesystem::path programFolder, platform::Clock clock,
                       catalogue::Catalogue* catalogue)
    : settings_(settings),
      registry_(registry),
      programFolder_(std::move(programFolder)),
      clock_(clock ? std::move(clock) : platform::Clock(platform::LocalNow)),
      catalogue_(catalogue) {
  const platform::Loaded<std::optional<ScrambleTable>> load =
      LoadScrambleTable(platform::ResolveName(programFolder_, kScrambleKeyFile));
  // The file's table is used only when loading succeeded and produced a table; after a failed load
  // the built-in table is used and the reason is kept in scrambleKey_.
  scrambleFromFile_ = load && load.Value().has_value();
  scrambleTable_ = scrambleFromFile_ ? *load.Value() : BuiltInScrambleTable();
  if (!load) scrambleKey_ = platform::Loaded<>::Failed(load.Reason());
}

void TPDAClient::ResetRequest() {
  FSrcid.clear();
  FSrcGroupid.clear();
  FSendid.clear();
  FEncCmd.clear();
  FCommand.clear();
  FLanType.clear();
  bEnc = false;
  padid.clear();
  FHeaderTail.clear();
  FWXCommand.clear();
  FLog.clear();
  Tpad.clear();
  Rpad.clear();
  FRetXml.clear();
  FileStream.clear();
  fileAnswer_.reset();
  DocIn.reset();
  DocOut.reset();
  RetXML = {};
  requestData_ = {};
  current_.reset();
  complete_ = false;
}

// With no filter, ParserXmlIf never returns nullopt, so the dereference always has a value.
bool TPDAClient::ParserXml(std::string_view request) { return *ParserXmlIf(request, {}); }

std::optional<bool> TPDAClient::ParserXmlIf(std::string_view request, const WordFilter& serves) {
  ResetRequest();
  // The size is checked before any decoding or parsing, but after the reset, so an oversized
  // request leaves the client empty.
  if (request.size() > kMaxParsedRequestBytes) {
    throw EBadRequestXml("request of " + std::to_string(request.size()) + " bytes is too large");
  }
  // The XML parser ends a document at a raw NUL, which no XML may hold: such a request is read
  // without its NULs only to answer it as malformed, never to be carried out.
  const bool holdsNul = request.find('\0') != std::string_view::npos;
  std::string withoutNul;
  if (holdsNul) {
    withoutNul.reserve(request.size());
    for (char c : request) {
      if (c != '\0') withoutNul.push_back(c);
    }
    request = withoutNul;
  }
  RequestText decoded = DecodeRequest(request);
  pugi::xml_parse_result parsed = DocIn.load_buffer(decoded.utf8.data(), decoded.utf8.size(),
                                                    pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    DocIn.reset();
    throw EBadRequestXml(std::string("request is not well-formed XML: ") + parsed.description() +
                         " at offset " + std::to_string(parsed.offset));
  }
  requestWire_ = decoded.wire;
  requestEncoding_ = std::move(decoded.answerEncoding);

  ReadEnvelope();
  // The filter runs after the envelope is read but before any answer is created, so a request it
  // rejects has no answer.
  if (serves && !serves(FCommand)) return std::nullopt;
  if (bEnc && FCommand == "query") {
    // Scrambling devices get the query answer in UTF-8, whatever the request's encoding.
    CreateAnswer("UTF-8", WireEncoding::Utf8);
  } else {
    CreateAnswer(requestEncoding_, requestWire_);
  }
  if (holdsNul) {
    pda_answerString(Fixed().nulInRequest);
    complete_ = true;
  } else {
    Dispatch();
  }
  if (!complete_) {
    // An empty T-file would reach the front desk as a command; this is a fault of the handler.
    if (Tpad.empty()) {
      throw std::logic_error("the handler of " + FCommand +
                             " left neither T-file lines nor an answer");
    }
    // False: the answer waits for the front-desk exchange and ReturnXml.
    return false;
  }
  Serialise();
  return true;
}

void TPDAClient::ReadEnvelope() {
  pugi::xml_node root = DocIn.document_element();
  requestData_ = FirstElement(root);
  FSrcid = Attribute(root, "UID");
  FEncCmd = Attribute(root, "cmd");
  FSendid = Attribute(root, "seq");
  FSrcGroupid = Attribute(root, "dev");
  FLanType = Attribute(root, "lantype");

  // Select the device for the handlers; an unknown or missing UID selects none.
  registry_.SetIndexOfID(FSrcid);
  padid = registry_.GetName();
  // When IntDef yields a negative value, the tail is padid itself; otherwise it is padid fitted to
  // width 4, followed by three blanks and 1.
  FHeaderTail = text::IntDef(FLanType, -1) < 0 ? padid : text::FitWidth(padid, 4) + "   1";

  bEnc = IsScramblingDevice(FSrcGroupid, FSrcid);
  if (bEnc) {
    // The word is taken exactly as decoded; text that is not Base64 stays as received.
    FCommand = UnscrambleBase64(FEncCmd, FSrcid).value_or(FEncCmd);
  } else {
    // Other devices send the word in clear; lower-casing matches the table's lower-case words.
    FCommand = text::ToLowerAscii(FEncCmd);
  }
}

void TPDAClient::CreateAnswer(std::string encoding, WireEncoding wire) {
  sXmlEncoding = std::move(encoding);
  answerWire_ = wire;
  DocOut.reset();
  pugi::xml_node decl = DocOut.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = sXmlEncoding.c_str();
  // Serialise assigns ack and cmd later through the existing attributes, so both must be created
  // here.
  pugi::xml_node root = DocOut.append_child("orvanta");
  root.append_attribute("ack") = "0";
  root.append_attribute("cmd") = "ack";
  RetXML = root.append_child("data");
}

void TPDAClient::Dispatch() {
  current_ = commands_.FindWord(FCommand);
  if (!current_ || !commands_.At(*current_).handler) {
    Unsupported(FCommand);
    return;
  }
  // An admission refusal becomes the error answer, and the log keeps only the refusal text instead
  // of the message plus the command word.
  if (admission_) {
    if (std::optional<std::string> refusal = admission_(FSrcid, FCommand)) {
      pda_answerString(*refusal);
      FLog = std::move(*refusal);
      return;
    }
  }
  const CommandSpec& spec = commands_.At(*current_);
  const bool atOnce = spec.AnsweredAtOnce();
  // Set before the handler runs, so a command answered at once counts as complete even when its
  // handler never calls Answer.
  if (atOnce) complete_ = true;
  CommandContext ctx(*this, atOnce);
  spec.handler(ctx);
}

void TPDAClient::ReturnXml() {
  // Selects the request's device again before a handler reads the registry.
  registry_.SetIndexOfID(FSrcid);
  // A fresh answer document replaces whatever the first handler call left.
  CreateAnswer(requestEncoding_, requestWire_);
  complete_ = true;
  if (Rpad.empty()) {
    pda_answerString(Fixed().emptyRFile);
    FLog = Fixed().emptyRFile;
  } else {
    std::string_view first = Rpad.front();
    // The code comes from the first four bytes, trimmed and cut at a blank: "ZS 12" gives "ZS 1",
    // then "ZS"; "CPZS..." gives "CPZS"; the GBK word 刷新 takes exactly four bytes.
    std::string_view code = text::Trim(first.substr(0, 4));
    code = code.substr(0, code.find(' '));
    // A mismatch is reported only when the request set an expected code, and the refresh word is
    // accepted for any command.
    if (!FWXCommand.empty() && !AnswersCode(code, FWXCommand) && code != Fixed().refresh) {
      pda_answerString(Fixed().wrongCode + std::string(code) + " " + FWXCommand);
    } else if (std::optional<std::size_t> index = HandlerForReturnedCode(code)) {
      CommandContext ctx(*this, true);
      commands_.At(*index).handler(ctx);
    } else {
      Unsupported(code);
    }
  }
  Serialise();
}

// The request's own command when it answers to this code (or to the front desk's general
// "刷新"); otherwise whichever command the code belongs to.
std::optional<std::size_t> TPDAClient::HandlerForReturnedCode(std::string_view code) const {
  if (current_) {
    const CommandSpec& spec = commands_.At(*current_);
    // The request's own command is preferred, so a code listed by several commands goes back to
    // the one that sent it.
    if (spec.handler && (spec.HasCode(code) || code == Fixed().refresh)) return current_;
  }
  return commands_.FindCode(code);
}

void TPDAClient::Unsupported(std::string_view word) {
  const std::string message = Fixed().unsupported + std::string(word);
  pda_answerString(message);
  FLog = message;
}

AnswerNode TPDAClient::AnswerNow() {
  complete_ = true;
  return AnswerNode(RetXML);
}

void TPDAClient::pda_answerString(std::string_view message) {
  AnswerNode data = AnswerNow();
  // Clear drops any fields a handler already wrote, so the error layout stands alone.
  data.Clear();
  // The "errorflag" text of this first child is what IsErrorAnswer tests.
  data.Add("error", "errorflag");
  data.Add("ackcommand", text::CopyWhole(FCommand, 1, kMaxEchoedBytes));
  data.Add("successful", "0");
  data.Add("code");
  data.Add("describe", DescribeText(message));
  FLog = std::string(message) + FCommand;
}

void TPDAClient::pda_answerCode(int code) {
  AnswerNode data = AnswerNow();
  data.Clear();
  data.Add("error", "errorflag");
  data.Add("ackcommand", text::CopyWhole(FCommand, 1, kMaxEchoedBytes));
  // successful is "1" only for code 0; for example, code 5 gives "0" with code "5".
  data.Add("successful", code != 0 ? "0" : "1");
  data.Add("code", std::to_string(code));
  data.Add("describe", Fixed().codeFailure);
  FLog = Fixed().codeFailure + FCommand;
}

bool TPDAClient::IsErrorAnswer() const {
  return std::string_view(RetXML.first_child().text().get()) == "errorflag";
}

void TPDAClient::Serialise() {
  const bool error = IsErrorAnswer();
  pugi::xml_node root = DocOut.document_element();
  // Error answers keep cmd "ack"; other answers echo the request's cmd attribute as received,
  // capped at kMaxEchoedBytes of whole characters.
  root.attribute("ack") = "0";
  if (!error)
    root.attribute("cmd") = GbkToXml(text::CopyWhole(FEncCmd, 1, kMaxEchoedBytes)).c_str();

  StringWriter writer;
  // Three blanks per level are what StripIndentation later removes before elements;
  // format_no_declaration only stops pugixml from adding a default declaration, so the one made in
  // CreateAnswer is still written.
  DocOut.save(writer, "   ", pugi::format_indent | pugi::format_no_declaration,
              pugi::encoding_utf8);
  SpaceBeforeDeclarationEnd(writer.out);
  if (!error && bEnc && FCommand == "query") {
    // iOS devices read the query answer scrambled; their framing still looks for the root's end.
    FRetXml = text::EncodeBase64(Scramble(writer.out, FSrcid)) + "</orvanta>";
  } else {
    // Written as UTF-8, then converted to the encoding the answer's wire form needs.
    FRetXml = EncodeAnswer(std::move(writer.out), answerWire_);
  }
}

std::string TPDAClient::AnswerText() const { return StripIndentation(FRetXml); }

std::optional<std::string> TPDAClient::TakeBinaryAnswer() {
  if (std::optional<FileAnswer> file = TakeFileAnswer()) {
    // The whole body is read into memory here; a failed read returns nullopt, and the file answer
    // is already gone.
    std::optional<std::string> body = file->file.ReadAt(file->bodyOffset, file->BodyLength());
    if (!body) return std::nullopt;
    return file->head + *body;
  }
  if (FileStream.empty()) return std::nullopt;
  std::string bytes = std::move(FileStream);
  // A moved-from string has unspecified contents, so it is cleared to make the next call return
  // nullopt.
  FileStream.clear();
  return bytes;
}

std::optional<FileAnswer> TPDAClient::TakeFileAnswer() {
  std::optional<FileAnswer> file = std::move(fileAnswer_);
  // Moving out of an optional leaves it engaged, so reset makes a second call return nullopt.
  fileAnswer_.reset();
  return file;
}

std::string TPDAClient::HeaderLine(std::string_view code) const {
  return text::FitWidth(code, 5) + padid;
}

std::string TPDAClient::HeaderLineWithTail(std::string_view code) const {
  return text::FitWidth(code, 5) + FHeaderTail;
}

std::string TPDAClient::Scramble(std::string_view text, std::string_view key) const {
  return waiterhub::protocol::Scramble(text, key, scrambleTable_);
}

std::string TPDAClient::Unscramble(std::string_view text, std::string_view key) const {
  return waiterhub::protocol::Unscramble(text, key, scrambleTable_);
}

std::optional<std::string> TPDAClient::UnscrambleBase64(std::string_view base64,
                                                        std::string_view key) const {
  std::optional<std::string> bytes = text::DecodeBase64(base64);
  // nullopt only when the text is not Base64; otherwise the unscrambled bytes are returned as they
  // come.
  if (!bytes) return std::nullopt;
  return Unscramble(*bytes, key);
}

}  // namespace orvanta::waiterhub::protocol
