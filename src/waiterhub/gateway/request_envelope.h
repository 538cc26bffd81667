#pragma once
// What the gateway does with a complete request before the request handler sees it: which
// address the handler gets, the declaration put in front of legacy requests, whether to answer at
// all, whether to close after answering, and resume requests answered from the remembered answer.
// Pure functions over the request's GBK text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::gateway {

enum class RequestAction {
  kProcess,             // hand the text to the request handler (through the worker queue)
  kResume,              // answer with the remembered answer of `uid` minus `resumeCharacters`
  kCloseWithoutAnswer,  // cmd="disconnect"
};

struct RequestEnvelope {
  RequestAction action = RequestAction::kProcess;
  // The request as the handler gets it: a declaration is put in front when it has none.
  std::string text;
  // The handler's peer address: the one given, or the "<!--IP:...-->" comment address.
  std::string address;
  // The comment address when it replaced the peer address (for the log line); else empty.
  std::string commentAddress;
  bool closeAfterAnswer = false;     // dnt="1" or dnt='1'
  std::optional<std::string> uid;    // from <orvanta UID="..."
  std::size_t resumeCharacters = 0;  // kResume: characters the device already has
};

inline constexpr std::string_view kGbkDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
inline constexpr std::string_view kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// `peerAddress` is the connection's address (plain form). `oldVersion` is the OldVersion setting.
// The comment address is taken only when it is a well-formed IP address, so a device cannot put
// arbitrary text where the handler and the log expect an address.
RequestEnvelope AnalyseRequest(std::string_view text, std::string_view peerAddress,
                               bool oldVersion);

// The remembered answer without its first `characters` characters. A character is one UTF-8
// sequence when the answer declares encoding UTF-8, otherwise one GBK character (a lead byte
// 0x81-0xFE with its trail byte counts once). Past the end gives an empty answer.
std::string ResumeAnswer(std::string_view remembered, std::size_t characters);

// Status log text of a resume request: UID + ",续传," + the number (GBK).
std::string ResumeLogText(std::string_view uid, std::size_t characters);

}  // namespace orvanta::waiterhub::gateway
