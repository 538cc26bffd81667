/*
 * Checks how command-line words become request fields and how a request becomes the XML document
 * sent to a gateway. ParseFieldWord reads one word into a Field, and when it refuses a word its
 * error quotes that word; BuildRequest writes a DeviceRequest as GBK, UTF-8 or UTF-16LE bytes.
 * Each built document is converted back to UTF-8 and parsed with pugixml to check the declaration,
 * the root attributes, the data fields and their order.
 */
#include "device_request.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::devclient {
namespace {

using orvanta::testing::G;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// position is the word's place on the line, giving an unnamed field the name f<position>.
struct WordCase {
  const char* word;
  int position;
  std::string name;
  std::string value;
  std::vector<std::string> children;  // values of f1, f2, ...
  Attributes attributes;
};

// A field name must be non-empty and not start with a digit; "name=(a,b)" gives children,
// "name[k=v,...]" gives attributes, and a word that fits none of the forms is a positional value.
TEST(ParseFieldWord, ReadsEachFormOfWord) {
  const WordCase cases[] = {
      {"A01", 1, "f1", "A01", {}, {}},
      {"4", 3, "f3", "4", {}, {}},
      {"table=A01", 2, "table", "A01", {}, {}},
      {"remark=", 2, "remark", "", {}, {}},
      // Only the first "=" separates; the rest is the value.
      {"note=a=b", 1, "note", "a=b", {}, {}},
      // A "[" after the "=" is part of the value, not a list row.
      {"note=a[1]", 1, "note", "a[1]", {}, {}},
      {"items=(02001,2,001)", 4, "items", "", {"02001", "2", "001"}, {}},
      {"items=(x)", 1, "items", "", {"x"}, {}},
      {"row[code=02001,qty=2]", 2, "row", "", {}, {{"code", "02001"}, {"qty", "2"}}},
      {"row[memo=]", 2, "row", "", {}, {{"memo", ""}}},
      // Not a name before "=": the whole word is a positional value.
      {"=x", 5, "f5", "=x", {}, {}},
      {"1a=x", 1, "f1", "1a=x", {}, {}},
      {"宫保鸡丁", 2, "f2", "宫保鸡丁", {}, {}},
      // A "(" without its ")" is a plain value.
      {"items=(a,b", 1, "items", "(a,b", {}, {}},
      // An unclosed "[" is no list row.
      {"row[a=1", 1, "f1", "row[a=1", {}, {}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.word);
    Field field;
    std::string error;
    ASSERT_TRUE(ParseFieldWord(c.word, c.position, &field, &error)) << error;
    EXPECT_EQ(field.name, c.name);
    EXPECT_EQ(field.value, c.value);
    std::vector<std::string> children;
    // Child names are checked against their index plus one, so only their values are compared
    // afterwards.
    for (std::size_t i = 0; i < field.children.size(); ++i) {
      EXPECT_EQ(field.children[i].name, "f" + std::to_string(i + 1));
      children.push_back(field.children[i].value);
    }
    EXPECT_EQ(children, c.children);
    EXPECT_EQ(field.attributes, c.attributes);
  }
}

// A word with a name, a "[" and a closing "]" is held to the list-row rules: an empty or digit-led
// name or key, or an item without "=", is refused rather than taken as a positional value the way
// "1a=x" is, and the error must quote the word.
TEST(ParseFieldWord, RefusesListRowsItCannotWrite) {
  for (const char* word : {"1row[a=1]", "row[a]", "row[=1]", "row[a=1,b]", "row[1a=2]", "[a=1]"}) {
    SCOPED_TRACE(word);
    Field field;
    std::string error;
    EXPECT_FALSE(ParseFieldWord(word, 1, &field, &error));
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

// The output field is reset first, so children and attributes from an earlier use never leak into
// the result.
TEST(ParseFieldWord, StartsFromAnEmptyField) {
  Field field;
  field.children.push_back({"old", "x", {}, {}});
  field.attributes.emplace_back("k", "v");
  std::string error;
  ASSERT_TRUE(ParseFieldWord("table=A01", 1, &field, &error));
  EXPECT_TRUE(field.children.empty());
  EXPECT_TRUE(field.attributes.empty());
}

// Covers a positional field, text with "&" and "<" that must be escaped, nested children,
// attributes, and non-ASCII text that each encoding must carry.
DeviceRequest Sample() {
  DeviceRequest r;
  r.uid = "PAD-0007";
  r.cmd = "adddish";
  r.seq = "42";
  Field table{"f1", "A01", {}, {}};
  Field remark{"remark", "少辣 & <快>", {}, {}};
  Field items{"items", "", {{"f1", "02001", {}, {}}, {"f2", "宫保鸡丁", {}, {}}}, {}};
  Field row{"row", "", {}, {{"code", "02001"}, {"name", "宫保鸡丁"}}};
  r.fields = {table, remark, items, row};
  return r;
}

// The request's bytes as UTF-8 text for the XML parser, by what the encoding writes.
std::string AsUtf8(const std::string& bytes, Encoding encoding) {
  // The final return is reached only by a value outside the three enumerators.
  switch (encoding) {
    case Encoding::Gbk:
      return text::GbkToUtf8(bytes);
    case Encoding::Utf8:
      return bytes;
    case Encoding::Utf16:
      return text::Utf16LeToUtf8(bytes);
  }
  return {};
}

TEST(BuildRequest, WritesTheDocumentInEachEncoding) {
  struct Case {
    Encoding encoding;
    const char* declared;
  };
  for (const Case& c : {Case{Encoding::Gbk, "GBK"}, Case{Encoding::Utf8, "UTF-8"},
                        Case{Encoding::Utf16, "UTF-16"}}) {
    SCOPED_TRACE(c.declared);
    const std::string bytes = BuildRequest(Sample(), c.encoding);
    const std::string utf8 = AsUtf8(bytes, c.encoding);
    // rfind at position 0 is a prefix test: the document must open with exactly this declaration,
    // with no space before "?>".
    EXPECT_EQ(utf8.rfind(std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>", 0),
              0u)
        << utf8;
    // Gateways find the end by the root's end tag.
    EXPECT_EQ(utf8.substr(utf8.size() - 10), "</orvanta>");

    pugi::xml_document doc;
    // UTF-8 is forced because the text has already been converted while its declaration may still
    // name GBK or UTF-16.
    ASSERT_TRUE(
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "orvanta");
    EXPECT_STREQ(root.attribute("UID").value(), "PAD-0007");
    EXPECT_STREQ(root.attribute("cmd").value(), "adddish");
    EXPECT_STREQ(root.attribute("seq").value(), "42");
    // dev defaults to "pda", and lantype and dnt are left out when not set.
    EXPECT_STREQ(root.attribute("dev").value(), "pda");
    EXPECT_FALSE(root.attribute("lantype"));
    EXPECT_FALSE(root.attribute("dnt"));
    pugi::xml_node data = root.child("data");
    EXPECT_STREQ(data.child_value("f1"), "A01");
    // The parsed value equals the raw text, so the characters escaped on writing come back
    // unchanged.
    EXPECT_STREQ(data.child_value("remark"), "少辣 & <快>");
    EXPECT_STREQ(data.child("items").child_value("f1"), "02001");
    EXPECT_STREQ(data.child("items").child_value("f2"), "宫保鸡丁");
    EXPECT_STREQ(data.child("row").attribute("name").value(), "宫保鸡丁");
    // Fields in the order given.
    std::vector<std::string> order;
    for (pugi::xml_node n : data.children()) order.push_back(n.name());
    EXPECT_EQ(order, (std::vector<std::string>{"f1", "remark", "items", "row"}));
  }
}

TEST(BuildRequest, GbkIsRealGbkAndUtf16IsWhatTheGatewayDetects) {
  const std::string gbk = BuildRequest(Sample(), Encoding::Gbk);
  EXPECT_NE(gbk.find(G("宫保鸡丁")), std::string::npos);

  const std::string utf16 = BuildRequest(Sample(), Encoding::Utf16);
  ASSERT_GE(utf16.size(), 2u);
  EXPECT_EQ(utf16.substr(0, 2), std::string("<\0", 2));  // no byte-order mark; second byte 0
  EXPECT_EQ(utf16.size() % 2, 0u);
  // Ten characters of two bytes each make the last 20 bytes.
  EXPECT_EQ(utf16.substr(utf16.size() - 20), text::Utf8ToUtf16Le("</orvanta>"));
}

TEST(BuildRequest, OptionalRootAttributesOnlyWhenSet) {
  DeviceRequest r = Sample();
  r.lantype = "2";
  r.dnt = true;
  r.dev = "ipad";
  const std::string utf8 = BuildRequest(r, Encoding::Utf8);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(utf8.data(), utf8.size()));
  EXPECT_STREQ(doc.document_element().attribute("lantype").value(), "2");
  // A true dnt is written as "1".
  EXPECT_STREQ(doc.document_element().attribute("dnt").value(), "1");
  EXPECT_STREQ(doc.document_element().attribute("dev").value(), "ipad");
}

TEST(BuildRequest, RequestWithoutFieldsHasAnEmptyDataElement) {
  DeviceRequest r;
  r.cmd = "check";
  const std::string utf8 = BuildRequest(r, Encoding::Utf8);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(utf8.data(), utf8.size()));
  ASSERT_TRUE(doc.document_element().child("data"));
  EXPECT_FALSE(doc.document_element().child("data").first_child());
  // An unset UID is written as "DEVCLIENT01".
  EXPECT_STREQ(doc.document_element().attribute("UID").value(), "DEVCLIENT01");
}

}  // namespace
}  // namespace orvanta::devclient
