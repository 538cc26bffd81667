#include "platform/files.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  testing::TempFolder dir;
  const auto path = dir / "sub/list.dat";
  WriteFileAtomically(path, "old");
  WriteFileAtomically(path, std::string("new\0bytes", 9));
  EXPECT_EQ(ReadFile(path).value(), std::string("new\0bytes", 9));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir / "sub")) entries += !e.path().empty();
  EXPECT_EQ(entries, 1);
}

TEST(Files, MissingFile) {
  testing::TempFolder dir;
  EXPECT_FALSE(ReadFile(dir / "none").has_value());
  EXPECT_THROW(ReadFileOrThrow(dir / "none"), std::runtime_error);
}

}  // namespace
}  // namespace orvanta::platform
