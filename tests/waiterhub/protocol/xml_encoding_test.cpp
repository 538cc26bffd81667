/*
 * Tests how request bytes are read. It covers the encoding name in the XML declaration, the choice
 * between UTF-8 and GBK on the wire, and the encoding named in the answer. It also covers UTF-8
 * validation and the conversion of field text and answers between GBK and UTF-8.
 */
#include "waiterhub/protocol/xml_encoding.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "text/utf8.h"

namespace orvanta::waiterhub::protocol {
namespace {

using testing::G;
using text::IsValidUtf8;

TEST(DeclaredEncoding, ReadsTheDeclarationOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><a/>", "GBK"},
      {"<?xml version='1.0' encoding = 'utf-8' ?><a/>", "utf-8"},
      {"\xEF\xBB\xBF\r\n<?xml version=\"1.0\" encoding=\"gb2312\" ?>", "gb2312"},
      {"<?xml version=\"1.0\"?><a encoding=\"GBK\"/>", ""},
      {"<a/>", ""},
      {"<?xml encoding=\"GBK", ""},
  };
  // Only the declaration's encoding counts, so an encoding attribute on an element, a missing
  // declaration or an unterminated value all give an empty name. A byte-order mark and a line
  // break before the declaration are skipped, single quotes are accepted, and the name keeps its
  // case.
  for (const auto& [bytes, name] : cases) EXPECT_EQ(DeclaredEncoding(bytes), name) << bytes;
}

TEST(DecodeRequest, ReadsBytesByTheirDeclaration) {
  const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
  const std::string gbkDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
  struct Case {
    const char* name;
    std::string bytes;
    WireEncoding wire;
    std::string answerEncoding;
  };
  // The bytes decide over the declaration: GBK text under a UTF-8 or UTF-16 declaration is read as
  // GBK. An unknown name is answered as GBK, while UTF-16 keeps its name, and a request with no
  // declaration means UTF-8.
  const Case cases[] = {
      {"utf8", utf8Decl + "<a>菜</a>", WireEncoding::Utf8, "UTF-8"},
      {"no declaration", "<a>菜</a>", WireEncoding::Utf8, "UTF-8"},
      {"gbk", gbkDecl + G("<a>菜</a>"), WireEncoding::Gbk, "GBK"},
      {"gb2312", "<?xml version=\"1.0\" encoding=\"gb2312\"?>" + G("<a>菜</a>"), WireEncoding::Gbk,
       "gb2312"},
      {"gbk under utf8", utf8Decl + G("<a>菜</a>"), WireEncoding::Gbk, "GBK"},
      {"utf16 turned gbk", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + G("<a>菜</a>"),
       WireEncoding::Gbk, "UTF-16"},
      {"unknown", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + G("<a>菜</a>"),
       WireEncoding::Gbk, "GBK"},
  };
  for (const Case& c : cases) {
    RequestText r = DecodeRequest(c.bytes);
    EXPECT_EQ(r.wire, c.wire) << c.name;
    EXPECT_EQ(r.answerEncoding, c.answerEncoding) << c.name;
    // Whatever the wire encoding, the decoded text is UTF-8.
    EXPECT_NE(r.utf8.find("<a>菜</a>"), std::string::npos) << c.name;
  }
}

TEST(IsValidUtf8, RejectsOverlongsSurrogatesAndTruncation) {
  EXPECT_TRUE(IsValidUtf8("abc 菜 \xF0\x9F\x98\x80"));
  // One sample each of an overlong form, a surrogate, a truncated sequence, a lead byte beyond the
  // Unicode range and a lone continuation byte.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE8\x8F", "\xF5\x80\x80\x80", "\x80"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(FieldText, ConvertsBetweenGbkAndUtf8) {
  EXPECT_EQ(XmlToGbk("菜A"), G("菜A"));
  EXPECT_EQ(GbkToXml(G("菜A")), "菜A");
  EXPECT_EQ(EncodeAnswer("<a>菜</a>", WireEncoding::Gbk), G("<a>菜</a>"));
  EXPECT_EQ(EncodeAnswer("<a>菜</a>", WireEncoding::Utf8), "<a>菜</a>");
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol
