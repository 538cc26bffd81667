#pragma once
// Every encoding change of the device protocol happens here. The XML library holds UTF-8; the
// gateway holds text as GBK; requests arrive and answers leave in the encoding their declaration
// names.
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {

enum class WireEncoding { Utf8, Gbk };

struct RequestText {
  std::string utf8;            // the request for the XML parser
  WireEncoding wire;           // how its bytes were read
  std::string answerEncoding;  // the encoding name the answer's declaration carries
};

// The value of the encoding attribute of a leading XML declaration; empty when there is none.
std::string_view DeclaredEncoding(std::string_view bytes);

// Reads request bytes by their declaration:
// - UTF-8 (also no declaration or no encoding attribute, the XML default): taken as is. Bytes
//   that are not valid UTF-8 are GBK from an older device under a default declaration: they are
//   read as GBK and answered in GBK.
// - GBK, GB2312, CP936 and their aliases: read as GBK, answered under the same name.
// - UTF-16 names: the framing layer has already turned the text into GBK; answered under the same
//   name, and the framing turns the answer back into UTF-16.
// - anything else: read as GBK (the system code page) and answered as "GBK".
RequestText DecodeRequest(std::string_view bytes);

// The answer document's text (UTF-8 from the XML library) in the answer's encoding.
std::string EncodeAnswer(std::string utf8, WireEncoding wire);

// Field values between the gateway (GBK) and the XML library (UTF-8). ASCII passes unchanged,
// except that GbkToXml leaves out the control characters XML 1.0 cannot hold (all below 0x20 but
// tab, line feed and carriage return).
std::string XmlToGbk(std::string_view utf8);
std::string GbkToXml(std::string_view gbk);

}  // namespace orvanta::waiterhub::protocol
