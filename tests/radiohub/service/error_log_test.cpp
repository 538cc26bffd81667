// The error log radiohub.txt in a real program folder: numbered lines, the emptying at 400
// blocks of 128 bytes, damaged and foreign logs, and the INI-style assertion entries.
#include "radiohub/service/error_log.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::radiohub::service {
namespace {

// Every entry uses this one fixed time, so expected lines can be spelled out in full.
const platform::LocalTime kAt{2026, 3, 7, 9, 5, 4, 0};

// An unreadable log reads as "<missing>", so a failed read fails the comparison instead of passing
// as an empty log.
std::string Log(const testing::TempFolder& folder) {
  return platform::ReadFile(ErrorLogPath(folder.Path())).value_or("<missing>");
}

TEST(ErrorLogTest, EntryAndLineFormat) {
  struct Case {
    bool hasWindow;
    const char* caption;
    const char* expected;
  };
  // An empty caption with a window becomes 无标题; without a window the caption is dropped, leaving
  // the leading space before the class.
  const Case cases[] = {
      {true, "radiohub", "radiohub std::runtime_error no\r port  here"},
      {true, "", "无标题 std::runtime_error no\r port  here"},
      {false, "ignored", " std::runtime_error no\r port  here"},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    // ErrorEntryText turns each \r and \n of the message into one space, so "no\r port \nhere"
    // becomes "no  port  here"; the \r in the expected literal marks that spot and is replaced
    // here.
    expected.replace(expected.find('\r'), 1, " ");
    EXPECT_EQ(ErrorEntryText(c.hasWindow, c.caption, "std::runtime_error", "no\r port \nhere"),
              expected)
        << c.caption;
  }
  // The number is right-aligned in five columns, so 3 prints as "    3", while 123456 is printed
  // whole with no padding.
  EXPECT_EQ(FormatErrorLine(3, ErrorLogTime(kAt), "x"), "    3 2026-03-07 09:05:04 x");
  EXPECT_EQ(FormatErrorLine(123456, "t", "x"), "123456 t x");
}

TEST(ErrorLogTest, NewLogNumbersItsLinesFromOne) {
  testing::TempFolder folder;
  for (int expected = 1; expected <= 3; ++expected) {
    const ErrorLineResult r = AppendErrorLine(folder.Path(), "测试窗口 E 坏了", kAt);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.n, expected);
  }
  const std::string log = Log(folder);
  const std::vector<std::string> lines = text::SplitLinesCopy(log);
  ASSERT_EQ(lines.size(), 3u);
  // The log is stored in GBK, so the expected text is converted from the UTF-8 literal.
  EXPECT_EQ(lines[0], "    1 2026-03-07 09:05:04 " + text::Utf8ToGbk("测试窗口 E 坏了"));
  EXPECT_EQ(lines[2].substr(0, 6), "    3 ");
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  // The screenshot is named after the line number, in the program folder.
  EXPECT_EQ(ScreenshotPath(folder.Path(), 3), folder.Path() / "radiohub3.JPG");
}

TEST(ErrorLogTest, DamagedOrForeignLogs) {
  struct Case {
    const char* name;
    std::string held;
    int n;            // the number the next line gets
    bool keptBefore;  // the old bytes stay in front of the new line
  };
  // The next number is the count of lines already held plus one, counting bare LF lines and a last
  // line without an end: "x\n\0\xff\xfe\n" holds two lines and gives 3. At kErrorLogEmptyAt bytes
  // or more the old bytes are dropped and numbering restarts at 1, while one byte under keeps
  // them.
  const Case cases[] = {
      {"no line end after the last line", "    1 a\r\n    2 b", 3, true},
      {"bare LF lines and binary bytes", std::string("x\n\0\xff\xfe\n", 6), 3, true},
      {"empty file", "", 1, true},
      {"just under the limit", std::string(kErrorLogEmptyAt - 1, 'a'), 2, true},
      {"at the limit", std::string(kErrorLogEmptyAt, '\n'), 1, false},
      {"far over the limit", std::string(kErrorLogEmptyAt * 5, 'z'), 1, false},
  };
  for (const Case& c : cases) {
    testing::TempFolder folder;
    folder.Write("radiohub.txt", c.held);
    const ErrorLineResult r = AppendErrorLine(folder.Path(), "W E m", kAt);
    EXPECT_TRUE(r.written) << c.name;
    EXPECT_EQ(r.n, c.n) << c.name;
    const std::string log = Log(folder);
    EXPECT_LT(log.size(), kErrorLogEmptyAt + 200) << c.name;
    // The new line always stands on a line of its own, at the end.
    const std::string line = FormatErrorLine(c.n, ErrorLogTime(kAt), "W E m") + "\r\n";
    if (c.keptBefore) {
      EXPECT_EQ(log.rfind(c.held, 0), 0u) << c.name;
      ASSERT_GE(log.size(), line.size()) << c.name;
      EXPECT_EQ(log.substr(log.size() - line.size()), line) << c.name;
      // When the held bytes lack a final line end, one is added first, so the byte before the new
      // line is a \n unless the file held nothing.
      EXPECT_TRUE(log.size() == line.size() || log[log.size() - line.size() - 1] == '\n') << c.name;
    } else {
      EXPECT_EQ(log, line) << c.name;
    }
  }
}

// When radiohub.txt is a folder, both writers report failure and leave it in place, with nothing
// thrown.
TEST(ErrorLogTest, LogThatIsAFolderIsLeftAloneWithoutThrowing) {
  testing::TempFolder folder;
  std::filesystem::create_directories(ErrorLogPath(folder.Path()) / "inside");
  EXPECT_FALSE(AppendErrorLine(folder.Path(), "W E m", kAt).written);
  EXPECT_FALSE(WriteAssertionEntry(folder.Path(), "/opt/radiohub/radiohub", "m", "U", 1, kAt));
  EXPECT_TRUE(std::filesystem::is_directory(ErrorLogPath(folder.Path()) / "inside"));
  // A program folder that does not exist and cannot be made.
  const std::filesystem::path blocked = folder.Write("file", "x") / "sub";
  EXPECT_FALSE(AppendErrorLine(blocked, "W E m", kAt).written);
  EXPECT_EQ(AppendErrorLine(blocked, "W E m", kAt).n, 1);
}

TEST(ErrorLogTest, LongTextIsCutToWholeCharacters) {
  testing::TempFolder folder;
  std::string longText;
  for (int i = 0; i < 2000; ++i) longText += "错";
  ASSERT_TRUE(AppendErrorLine(folder.Path(), longText, kAt).written);
  const std::string line = text::SplitLinesCopy(Log(folder)).at(0);
  const std::string prefix = FormatErrorLine(1, ErrorLogTime(kAt), "");
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  const std::string entry = line.substr(prefix.size());
  EXPECT_EQ(entry.size(), std::size_t(kErrorTextMax));
  // The text is cut to kErrorTextMax GBK bytes, and each 错 takes two bytes in GBK and three in
  // UTF-8. The kept kErrorTextMax / 2 whole characters therefore equal kErrorTextMax / 2 * 3 UTF-8
  // bytes.
  EXPECT_EQ(text::GbkToUtf8(entry), longText.substr(0, kErrorTextMax / 2 * 3));
}

// Assertion entries go in a section named by the program path and are keyed by the log time, with
// the value "message unit--line". A second entry in the same second overwrites the first, leaving
// two keys.
TEST(ErrorLogTest, AssertionEntriesAreIniStyleAndReplaceTheSameTime) {
  testing::TempFolder folder;
  const std::filesystem::path program = "/opt/orvanta/radiohub";
  ASSERT_TRUE(
      WriteAssertionEntry(folder.Path(), program, "port\r\nlost", "MultCom_Operate", 212, kAt));
  platform::LocalTime later = kAt;
  later.second += 1;
  ASSERT_TRUE(WriteAssertionEntry(folder.Path(), program, "first", "U_LessThread", 88, later));
  ASSERT_TRUE(WriteAssertionEntry(folder.Path(), program, "second", "U_LessThread", 90, later));
  platform::IniFile ini(ErrorLogPath(folder.Path()));
  // The \r\n inside the message is stored as two spaces.
  EXPECT_EQ(ini.ReadString(program.string(), "2026-03-07 09:05:04"),
            "port  lost MultCom_Operate--212");
  EXPECT_EQ(ini.ReadString(program.string(), "2026-03-07 09:05:05"), "second U_LessThread--90");
  EXPECT_EQ(ini.KeyNames(program.string()).size(), 2u);
}

// An assertion entry also empties a log that has reached the size limit before writing, but keeps
// one that is under it.
TEST(ErrorLogTest, AssertionEntryEmptiesAFullLog) {
  testing::TempFolder folder;
  folder.Write("radiohub.txt", std::string(kErrorLogEmptyAt, 'q'));
  ASSERT_TRUE(WriteAssertionEntry(folder.Path(), "/p/radiohub", "m", "U_LessThread", 7, kAt));
  const std::string log = Log(folder);
  EXPECT_EQ(log.find('q'), std::string::npos);
  EXPECT_NE(log.find("[/p/radiohub]"), std::string::npos);
  // Under the limit the old lines stay.
  folder.Write("radiohub.txt", "    1 2026-03-07 09:00:00 W E m\r\n");
  ASSERT_TRUE(WriteAssertionEntry(folder.Path(), "/p/radiohub", "m", "U_LessThread", 7, kAt));
  EXPECT_EQ(Log(folder).rfind("    1 2026", 0), 0u);
}

// out_of_range and invalid_argument map to fixed texts with error set; std::runtime_error gets a
// box without error that shows "class:message".
TEST(ErrorLogTest, MessageBoxByErrorClass) {
  struct Case {
    const char* cls;
    bool error;
    const char* text;
  };
  const Case cases[] = {
      {"std::out_of_range", true, "数组的下标越界!"},
      {"std::invalid_argument", true, "非法的类型转换!"},
      {"std::runtime_error", false, "std::runtime_error:boom"},
  };
  for (const Case& c : cases) {
    const ErrorBox box = ErrorBoxFor(c.cls, "boom");
    EXPECT_EQ(box.error, c.error) << c.cls;
    EXPECT_EQ(box.text, c.text) << c.cls;
  }
}

}  // namespace
}  // namespace orvanta::radiohub::service
