/*
 * Checks that registry bytes in each accepted form parse to the same XML row: UTF-16LE with or
 * without a leading zero byte, a byte-order mark or trailing zeros, and single-byte GBK. Also
 * checks that RegistryBytes writes a document back as UTF-16LE with no mark and a GBK declaration.
 * Malformed, empty, missing or oversized input must be reported.
 */
#include "waiterhub/registry/registry_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "registry_test_support.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::registry {
namespace {

using testing::RegistryXml;
using testing::Utf16;

// One registry row in UTF-8; each variant below re-encodes this same text, so every case must
// yield uid A and the Chinese name.
const std::string kXml = RegistryXml(R"(<row id="1" uid="A" name="一号"/>)");

struct Variant {
  const char* name;
  std::string bytes;
};

class RegistryBytesVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(RegistryBytesVariants, ParseToTheSameRow) {
  pugi::xml_document doc;
  // The row is reached as orvanta, then data, then row, whichever byte form the variant used.
  ParseRegistryBytes(GetParam().bytes, doc);
  pugi::xml_node row = doc.child("orvanta").child("data").child("row");
  EXPECT_STREQ(row.attribute("uid").value(), "A");
  EXPECT_STREQ(row.attribute("name").value(), "一号");
}

INSTANTIATE_TEST_SUITE_P(Forms, RegistryBytesVariants,
                         ::testing::Values(Variant{"Utf16Le", Utf16(kXml)},
                                           Variant{"LeadingZeroByte",
                                                   std::string(1, '\0') + Utf16(kXml)},
                                           Variant{"ByteOrderMark", "\xFF\xFE" + Utf16(kXml)},
                                           Variant{"MarkAndTrailingZero",
                                                   "\xFF\xFE" + Utf16(kXml) + std::string(2, '\0')},
                                           Variant{"SingleByteGbk", text::Utf8ToGbk(kXml)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryBytes, WritesUtf16LeWithoutMarkAndWithTheGbkDeclaration) {
  pugi::xml_document doc;
  ParseRegistryBytes(Utf16(kXml), doc);
  const std::string bytes = RegistryBytes(doc);
  ASSERT_GE(bytes.size(), 4u);
  // The first two UTF-16LE code units are '<' and '?', each followed by a zero byte; a byte-order
  // mark would put FF FE here instead.
  EXPECT_EQ(bytes.substr(0, 4), std::string("<\0?\0", 4));
  const std::string back = text::Utf16LeToUtf8(bytes);
  // The written text still declares GBK, although its bytes are UTF-16LE.
  EXPECT_NE(back.find("encoding=\"GBK\""), std::string::npos);
  EXPECT_NE(back.find("name=\"一号\""), std::string::npos);
}

TEST(RegistryBytes, MalformedTextThrows) {
  pugi::xml_document doc;
  EXPECT_THROW(ParseRegistryBytes(Utf16("<orvanta><data>"), doc), ERegistryFile);
  EXPECT_THROW(ParseRegistryBytes("", doc), ERegistryFile);
}

TEST(ReadRegistryFile, MissingIsFalseOversizedThrows) {
  testing::TempFolder dir;
  pugi::xml_document doc;
  EXPECT_FALSE(ReadRegistryFile(dir / "wxlist0.dat", doc));
  const auto big = dir.Write("wxlist0.dat", Utf16(kXml));
  // resize_file pads the file with zero bytes to one byte past kMaxRegistryFileBytes, so the size
  // alone is what goes over the limit.
  std::filesystem::resize_file(big, kMaxRegistryFileBytes + 1);
  EXPECT_THROW(ReadRegistryFile(big, doc), ERegistryFile);
}

}  // namespace
}  // namespace orvanta::waiterhub::registry
