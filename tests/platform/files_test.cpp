/*
 * Tests the whole-file helpers: an atomic write that replaces the file and leaves only it behind,
 * a missing file read as an empty optional or as an exception, and reads capped at a byte limit.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  testing::TempFolder dir;
  const auto path = dir / "sub/list.dat";
  WriteFileAtomically(path, "old");
  // The NUL inside shows that the bytes are written and read by length.
  WriteFileAtomically(path, std::string("new\0bytes", 9));
  EXPECT_EQ(ReadFile(path).value(), std::string("new\0bytes", 9));
  int entries = 0;
  // Every entry in sub is counted, so a temporary left behind would make two.
  for (auto& e : std::filesystem::directory_iterator(dir / "sub")) entries += !e.path().empty();
  EXPECT_EQ(entries, 1);
}

TEST(Files, MissingFile) {
  testing::TempFolder dir;
  EXPECT_FALSE(ReadFile(dir / "none").has_value());
  EXPECT_THROW(ReadFileOrThrow(dir / "none"), std::runtime_error);
}

// A capped read takes regular files up to the limit, the limit included, and nothing else; the
// file is larger than one read buffer.
TEST(Files, CappedReadTakesOnlyRegularFilesWithinTheLimit) {
  testing::TempFolder dir;
  const std::string big(100000, 'x');
  WriteFileAtomically(dir / "big.txt", big);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    const char* name;
    std::size_t limit;
    bool read;
  } cases[] = {{"big.txt", 100000, true}, {"big.txt", 200000, true}, {"big.txt", 99999, false},
               {"big.txt", 70000, false}, {"folder", 100000, false}, {"none", 100000, false}};
  for (const Case& c : cases) {
    const std::optional<std::string> bytes = ReadFile(dir / c.name, c.limit);
    EXPECT_EQ(bytes.has_value(), c.read) << c.name << " " << c.limit;
    if (bytes) {
      EXPECT_EQ(*bytes, big);
    }
  }
}

}  // namespace
}  // namespace orvanta::platform
