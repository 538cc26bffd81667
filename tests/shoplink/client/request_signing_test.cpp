// Signatures are checked against digests this file computes itself from the signing rule.
#include "shoplink/client/request_signing.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "support/gbk.h"

namespace orvanta::shoplink::client {
namespace {

using orvanta::testing::G;

// Computes the expected signature separately from SignatureOf: the SHA-1 of the exact bytes,
// written as 40 uppercase hex digits, two for each digest byte.
std::string ReferenceSha1(const std::string& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string hex;
  // Three chars hold two hex digits plus the terminating zero that snprintf writes.
  char two[3];
  for (unsigned char b : digest) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex;
}

TEST(RequestSigningTest, KnownDigest) {
  // SHA-1 of "abc" (FIPS 180-1 appendix A).
  EXPECT_EQ(SignatureOf("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(RequestSigningTest, SigningTextAndSignatureOfConfirm) {
  // The items are set in name order. The expected text joins each name=value with '&' and ends
  // with a comma and the key, so the key is signed but never becomes an item.
  NameValueList items;
  items.Set("id", "1025");
  items.Set("msid", "S1");
  items.Set("nonce", "42");
  items.Set("signtype", "sha1");
  items.Set("state", "2");
  items.Set("timestamp", "20261213120500");
  const std::string expected =
      "id=1025&msid=S1&nonce=42&signtype=sha1&state=2&timestamp=20261213120500,k3y";
  EXPECT_EQ(SigningText(items, "k3y"), expected);
  EXPECT_EQ(SignatureOf(SigningText(items, "k3y")), ReferenceSha1(expected));
}

TEST(RequestSigningTest, ItemsThatNeedQuotes) {
  struct Case {
    const char* value;
    const char* item;
  };
  // SigningItem puts "name=value" in double quotes when the value holds a blank, a tab, a quote or
  // '&', and doubles any inner quote. '=' and '+' alone leave the item unquoted.
  const std::vector<Case> cases = {
      {"plain", "x=plain"},
      {"a b", "\"x=a b\""},
      {"say \"hi\"", "\"x=say \"\"hi\"\"\""},
      {"a&b", "\"x=a&b\""},
      {"tab\there", "\"x=tab\there\""},
      {"a=b+c", "x=a=b+c"},
  };
  for (const Case& c : cases) EXPECT_EQ(SigningItem("x", c.value), c.item) << c.value;
}

TEST(RequestSigningTest, ChineseTextIsSignedAsGbk) {
  NameValueList items;
  items.Set("table", "包房 1");
  // The blank inside the item quotes it, and the key follows the comma as in the confirm case. The
  // reference digest is taken over G applied to that whole text, quotes and key included.
  const std::string text = SigningText(items, "钥");
  EXPECT_EQ(SignatureOf(text), ReferenceSha1(G("\"table=包房 1\",钥")));
}

TEST(RequestSigningTest, QueryValuesAreGbkPercentEncoded) {
  struct Case {
    const char* utf8;
    const char* encoded;
  };
  // Query encoding keeps the listed punctuation, turns a blank into '+', and percent-encodes every
  // other byte after GBK conversion, so 中 becomes two escapes.
  const std::vector<Case> cases = {
      {"AZaz09*@._-$!'()", "AZaz09*@._-$!'()"},
      {"a b", "a+b"},
      {"a+b&c=d/%", "a%2Bb%26c%3Dd%2F%25"},
      {"中", "%D6%D0"},
      {"~#", "%7E%23"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeQueryValue(c.utf8), c.encoded) << c.utf8;
}

TEST(RequestSigningTest, BodyValuesAreUtf8PercentEncoded) {
  struct Case {
    const char* utf8;
    const char* encoded;
  };
  // Body encoding keeps only letters, digits and -_.~, writes a blank as %20 and escapes the UTF-8
  // bytes, so 中 takes three escapes and CR LF become %0D%0A.
  const std::vector<Case> cases = {
      {"abc-_.~09", "abc-_.~09"},
      {"a b", "a%20b"},
      {"a&b=c+d", "a%26b%3Dc%2Bd"},
      {"中", "%E4%B8%AD"},
      {"{\"k\":[1]}", "%7B%22k%22%3A%5B1%5D%7D"},
      {"line\r\n", "line%0D%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeBodyValue(c.utf8), c.encoded) << c.utf8;
}

TEST(RequestSigningTest, FormBodyKeepsOrder) {
  NameValueList fields;
  // An empty list gives an empty body with no separator. Fields keep the order they were set in
  // (table before op), unlike the sorted signing text.
  EXPECT_EQ(FormBody(fields), "");
  fields.Set("table", "A 1");
  fields.Set("op", "005");
  EXPECT_EQ(FormBody(fields), "table=A%201&op=005");
}

}  // namespace
}  // namespace orvanta::shoplink::client
