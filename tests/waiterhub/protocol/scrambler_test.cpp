/*
 * Tests the scrambler. The built-in table is checked against its SHA-256 derivation, and Scramble
 * is pinned to fixed vectors. Scramble is also shown to round-trip through Unscramble for many
 * keys and texts. Finally, LoadScrambleTable is checked for accepting binary or hex key files and
 * for falling back to the built-in table otherwise.
 */
#include "waiterhub/protocol/scrambler.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>

#include "support/temp_folder.h"
#include "text/base64.h"

namespace orvanta::waiterhub::protocol {
namespace {

// Lower-case hex of the SHA-256 digest, two characters per byte with the high nibble first, used
// to pin long outputs compactly.
std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string Counting(int count) {
  std::string s;
  // Bytes 0, 1, 2 and so on, wrapping at 256, so any text longer than 256 holds every byte value.
  for (int i = 0; i < count; ++i) s += static_cast<char>(i & 0xFF);
  return s;
}

const std::string kUid40 = "0123456789abcdef0123456789abcdef01234567";

TEST(ScrambleTable, BuiltInTableIsTheDocumentedDerivation) {
  std::string derived;
  // Five SHA-256 digests, each of the seed followed by one byte from 0 to 4, are joined; the table
  // is the first kScrambleTableSize bytes of the result.
  for (int i = 0; i < 5; ++i) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    std::string seed = "orvanta scramble table ";
    seed += static_cast<char>(i);
    SHA256(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), digest);
    derived.append(reinterpret_cast<const char*>(digest), sizeof digest);
  }
  const ScrambleTable& table = BuiltInScrambleTable();
  EXPECT_EQ(std::string(table.begin(), table.end()), derived.substr(0, kScrambleTableSize));
}

// Vectors from an independent implementation of the scrambler over the built-in table.
TEST(Scramble, FixedVectors) {
  EXPECT_EQ(text::EncodeBase64(Scramble("check", kUid40)), "0UJbIrg=");
  EXPECT_EQ(text::EncodeBase64(Scramble("query", kUid40)), "309bMcY=");
  EXPECT_EQ(text::EncodeBase64(Scramble("8001", "0")), "6YKD7g==");
  // Long enough for the position to wrap several times (the offset grows each time).
  EXPECT_EQ(Sha256Hex(Scramble(Counting(512), "K")),
            "72162409e1cb5713554b3f5f58cebcdc7dccb281fe9770dbad5ff03aba69191c");
  // A key longer than the table reuses the table from its start.
  std::string longKey;
  // A 200-byte key, longer than the table.
  for (int i = 0; i < 200; ++i) longKey += static_cast<char>((i * 7) & 0xFF);
  EXPECT_EQ(Scramble("orvanta", longKey), std::string("\x48\x55\xbd\x27\xe7\x0a\x38"));
}

TEST(Scramble, UnscrambleRestoresEveryText) {
  // The inputs include an empty key, an empty text, NUL bytes around a letter and bytes above
  // 0x7F, and each one must survive the round trip.
  const std::string keys[] = {"", "0", kUid40, std::string(300, 'k'), "\xFF\x80\x01"};
  const std::string texts[] = {"", "login", Counting(1000), std::string("\0a\0", 3)};
  for (const std::string& key : keys) {
    for (const std::string& t : texts) {
      EXPECT_EQ(Unscramble(Scramble(t, key), key), t) << key.size() << "/" << t.size();
    }
  }
  // The key changes the output, even for one-character keys.
  EXPECT_NE(Scramble("login", "1"), Scramble("login", "2"));
}

TEST(ScrambleTable, LoadsBinaryOrHexFilesAndRejectsOthers) {
  testing::TempFolder dir;
  ScrambleTable custom{};
  for (std::size_t i = 0; i < custom.size(); ++i) custom[i] = static_cast<std::uint8_t>(255 - i);
  std::string binary(custom.begin(), custom.end());
  std::string hex;
  for (std::size_t i = 0; i < custom.size(); ++i) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[custom[i] >> 4];
    hex += digits[custom[i] & 15];
    // Hex text with upper-case digits and a line break after every 16 bytes.
    if (i % 16 == 15) hex += "\r\n";
  }

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    bool fromFile;
    bool problem;
  };
  // With no file there is no table and no problem. Full binary or hex files load. A short binary
  // file, hex with one byte too many, or non-hex text is rejected with a reason.
  const Case cases[] = {
      {"absent", std::nullopt, false, false}, {"binary", binary, true, false},
      {"hex", hex + "\n", true, false},       {"short", binary.substr(0, 155), false, true},
      {"long hex", hex + "00", false, true},  {"not hex", std::string(312, 'g'), false, true},
  };
  for (const Case& c : cases) {
    const auto path = dir / "scramble.key";
    // The file is removed before each case so that one case's file does not carry into the next.
    std::filesystem::remove(path);
    if (c.bytes) dir.Write("scramble.key", *c.bytes);
    const platform::Loaded<std::optional<ScrambleTable>> load = LoadScrambleTable(path);
    EXPECT_EQ(load && load.Value().has_value(), c.fromFile) << c.name;
    EXPECT_EQ(!load.Reason().empty(), c.problem) << c.name << ": " << load.Reason();
    EXPECT_EQ(!load, c.problem) << c.name;
    // Loaded is false when there is a problem, and ValueOr then gives nullopt; the built-in table
    // is the fallback in every case that loaded no file.
    EXPECT_EQ(load.ValueOr(std::nullopt).value_or(BuiltInScrambleTable()),
              c.fromFile ? custom : BuiltInScrambleTable())
        << c.name;
  }
  // The table changes the result.
  EXPECT_NE(Scramble("check", kUid40, custom), Scramble("check", kUid40));
  // Unscramble needs the same table as Scramble to get the text back.
  EXPECT_EQ(Unscramble(Scramble("check", kUid40, custom), kUid40, custom), "check");
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol
