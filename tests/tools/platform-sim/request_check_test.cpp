/*
 * Tests the simulator's form decoding and its request signature check. DecodeForm turns a query
 * into ordered name and value pairs. CheckSignature takes those pairs, the expected msid and a
 * key, and returns an empty string to accept or a reason to refuse. The tests sign each query
 * themselves with Sha1 below.
 */
#include "request_check.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

namespace platform_sim {
namespace {

// Returns the SHA-1 digest as uppercase hex, so 20 bytes give 40 characters. Each snprintf writes
// two digits into a 3-byte buffer, which leaves room for the terminating NUL.
std::string Sha1(const std::string& bytes) {
  unsigned char d[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  std::string hex;
  char two[3];
  for (unsigned char b : d) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex;
}

// A request as a client sends it: the fields in any order, msg_sign last.
std::string Query(const std::string& fields, const std::string& signingText) {
  return fields + "&msg_sign=" + Sha1(signingText);
}

TEST(RequestCheckTest, DecodesFormText) {
  // The query gives five pairs in order. A + becomes a blank and %26 an ampersand. A name without
  // = still counts, =v gives an empty name, and the invalid escape %zz is kept as it stands.
  const Fields f = DecodeForm("a=1&b=x+y%26z&c&=v&d=%zz");
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[1], (std::pair<std::string, std::string>{"b", "x y&z"}));
  EXPECT_EQ(f[2].first, "c");
  EXPECT_EQ(f[4].second, "%zz");
}

TEST(RequestCheckTest, AcceptsAndRefuses) {
  const std::string fields =
      "state=2&id=1025&msid=S1&nonce=42&signtype=sha1&timestamp=20261213120500&info=a+b%D6%D0";
  // The signing text lists the fields sorted by name, without msg_sign. info is quoted and holds
  // its decoded value, and the text ends with a comma and the key.
  const std::string text =
      "id=1025&\"info=a b\xD6\xD0\"&msid=S1&nonce=42&signtype=sha1&state=2&"
      "timestamp=20261213120500,K";
  struct Case {
    std::string query;
    std::string key;
    std::string why;
  };
  // Only the first case is accepted. replace(0, 7, ...) turns the leading state=2 into state=3
  // after the query was signed. The last three cases sign just x, because they expect a reason
  // other than the signature.
  const std::vector<Case> cases = {
      {Query(fields, text), "K", ""},
      {Query(fields, text), "other", "wrong signature"},
      {Query(fields, text).replace(0, 7, "state=3"), "K", "wrong signature"},
      {"msg_sign=" + Sha1(text) + "&" + fields, "K", "msg_sign is not the last field"},
      {Query("msid=S2&signtype=sha1&timestamp=20261213120500", "x"), "K", "unknown store"},
      {Query("msid=S1&signtype=md5&timestamp=20261213120500", "x"), "K", "signtype is not sha1"},
      {Query("msid=S1&signtype=sha1&timestamp=2026", "x"), "K", "bad timestamp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSignature(DecodeForm(c.query), "S1", c.key), c.why) << c.query;
  }
}

}  // namespace
}  // namespace platform_sim
