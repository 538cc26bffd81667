/*
 * Inspects a framed request without a full XML parse. AnalyseRequest normalises the text, adding a
 * declaration and, for old versions, an address comment when there is no declaration. It takes the
 * address from an existing "<!--IP:" comment, the UID by plain search, and the connection actions
 * from attributes of the root start tag only. ResumeAnswer and ResumeLogText serve "rest"
 * requests, skipping a remembered answer's first characters in the encoding its declaration names.
 */
#include "waiterhub/gateway/request_envelope.h"

#include <charconv>
#include <vector>

#include "text/codec.h"
#include "text/gbk_char.h"
#include "text/gbk_width.h"
#include "text/utf8.h"
#include "waiterhub/gateway/peer_address.h"

namespace orvanta::waiterhub::gateway {
namespace {

constexpr std::string_view kCommentStart = "<!--IP:";
constexpr std::string_view kCommentEnd = "-->";
constexpr std::string_view kUidStart = "<orvanta UID=\"";
constexpr std::string_view kRootStart = "<orvanta";

struct Attribute {
  std::string_view name;
  std::string_view value;
  char quote;
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The attributes of the root start tag "<orvanta ...>", read up to the first malformed spot.
// Looking only there keeps text inside the request's fields (a remark saying dnt="1") from
// steering the connection.
std::vector<Attribute> RootAttributes(std::string_view text) {
  std::vector<Attribute> attributes;
  std::size_t at = 0;
  // A match like "<orvantaX" is skipped by requiring whitespace or '>' after the name. A match at
  // the very end of the text keeps searching and ends at npos.
  while ((at = text.find(kRootStart, at)) != std::string_view::npos) {
    const std::size_t after = at + kRootStart.size();
    if (after < text.size() && (IsXmlSpace(text[after]) || text[after] == '>')) break;
    at = after;
  }
  if (at == std::string_view::npos) return attributes;
  std::size_t i = at + kRootStart.size();
  auto skipSpace = [&] {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
  };
  while (true) {
    skipSpace();
    // Reading stops at '>' or '/', so text after a self-closing slash or outside the tag is never
    // read.
    if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
    const std::size_t nameStart = i;
    while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/') {
      ++i;
    }
    const std::string_view name = text.substr(nameStart, i - nameStart);
    skipSpace();
    if (i >= text.size() || text[i] != '=') break;
    ++i;
    skipSpace();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) break;
    const char quote = text[i++];
    // A value runs to the next matching quote, so a '>' inside a quoted value does not end the
    // tag.
    const std::size_t close = text.find(quote, i);
    if (close == std::string_view::npos) break;
    attributes.push_back({name, text.substr(i, close - i), quote});
    i = close + 1;
  }
  return attributes;
}

bool HasAttribute(const std::vector<Attribute>& attributes, std::string_view name,
                  std::string_view value, bool doubleQuotedOnly) {
  for (const Attribute& a : attributes) {
    if (a.name == name && a.value == value && (!doubleQuotedOnly || a.quote == '"')) return true;
  }
  return false;
}

// The double-quoted attribute "rest" as a count; 0 when missing or not a plain number.
std::size_t RestCount(const std::vector<Attribute>& attributes) {
  for (const Attribute& a : attributes) {
    if (a.name != "rest" || a.quote != '"') continue;
    const std::string_view digits = text::Trim(a.value);
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A '+' or '-' sign, trailing text, or a value too large for size_t gives 0, the same as a
    // missing attribute.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
  }
  return 0;
}

std::optional<std::string> CommentAddress(std::string_view text) {
  const std::size_t start = text.find(kCommentStart);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + kCommentStart.size();
  const std::size_t end = text.find(kCommentEnd, from);
  if (end == std::string_view::npos) return std::nullopt;
  // The comment's address must parse as IPv4 or IPv6 after normalising; otherwise it is ignored
  // and the socket peer address stays.
  const std::string address = PlainPeerAddress(text::Trim(text.substr(from, end - from)));
  if (!IsIpAddress(address)) return std::nullopt;
  return address;
}

std::optional<std::string> Uid(std::string_view text) {
  const std::size_t start = text.find(kUidStart);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + kUidStart.size();
  // Only the exact spelling <orvanta UID=" at its first occurrence is found; single quotes or
  // extra spaces give no UID.
  const std::size_t end = text.find('"', from);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(from, end - from));
}

bool DeclaresUtf8(std::string_view answer) {
  if (answer.substr(0, 5) != "<?xml") return false;
  // Only the declaration up to "?>" is searched, case-folded, so "utf-8" in the body does not
  // count. When "?>" is missing, the whole text is searched.
  const std::string declaration = text::ToLowerAscii(answer.substr(0, answer.find("?>")));
  return declaration.find("utf-8") != std::string::npos;
}

}  // namespace

RequestEnvelope AnalyseRequest(std::string_view text, std::string_view peerAddress,
                               bool oldVersion) {
  RequestEnvelope envelope;
  envelope.address = std::string(peerAddress);
  if (text.find("<?xml") != std::string_view::npos) {
    envelope.text = std::string(text);
    if (std::optional<std::string> comment = CommentAddress(text)) {
      envelope.address = *comment;
      envelope.commentAddress = *comment;
    }
  } else if (oldVersion) {
    envelope.text = std::string(kGbkDeclaration) + "\r\n\r\n" + std::string(kCommentStart) +
                    std::string(peerAddress) + std::string(kCommentEnd) + std::string(text);
  } else {
    envelope.text = std::string(kUtf8Declaration) + "\r\n\r\n" + std::string(text);
  }

  // Attributes and the UID are read from the text as received, not from the prefixed envelope
  // text.
  const std::vector<Attribute> attributes = RootAttributes(text);
  envelope.uid = Uid(text);
  // dnt accepts either quote, while cmd must be double-quoted, and disconnect takes precedence
  // over rest.
  envelope.closeAfterAnswer = HasAttribute(attributes, "dnt", "1", false);
  if (HasAttribute(attributes, "cmd", "disconnect", true)) {
    envelope.action = RequestAction::kCloseWithoutAnswer;
  } else if (envelope.uid && HasAttribute(attributes, "cmd", "rest", true)) {
    envelope.action = RequestAction::kResume;
    envelope.resumeCharacters = RestCount(attributes);
  }
  return envelope;
}

std::string ResumeAnswer(std::string_view remembered, std::size_t characters) {
  const bool utf8 = DeclaresUtf8(remembered);
  std::size_t at = 0;
  for (std::size_t n = 0; n < characters && at < remembered.size(); ++n) {
    // Characters are stepped over by lead-byte length, in UTF-8 or GBK. Example: GBK "ab中"
    // skipping 2 leaves the two bytes of 中, and skipping 3 or more gives an empty string.
    at += utf8 ? text::Utf8LeadLength(static_cast<unsigned char>(remembered[at]))
               : text::GbkCharLength(remembered, at);
  }
  return at >= remembered.size() ? std::string() : std::string(remembered.substr(at));
}

std::string ResumeLogText(std::string_view uid, std::size_t characters) {
  std::string line;
  // Control bytes in the UID become spaces so the log entry stays on one line.
  for (char c : uid) line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  line += text::Utf8ToGbk(",续传,");
  line += std::to_string(characters);
  return line;
}

}  // namespace orvanta::waiterhub::gateway
