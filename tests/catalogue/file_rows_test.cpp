/*
 * Tests the fixed-width line format of the catalogue files. Each row type has a RowFormat listing
 * its fields, each with a kind and a byte span that starts at 1. WriteRow pads or cuts each value
 * into its column without splitting a double-byte character, and ReadRow trims the blanks again,
 * except in untrimmed columns. WriteRows ends each line with CR LF and ReadRows skips blank lines.
 * Further tests cover reading and writing row files under the txt folder, pad menu content, the
 * file-name builders and the per-dish extension file.
 */
#include "catalogue/file_rows.h"

#include <gtest/gtest.h>

#include "catalogue/dish_extensions.h"
#include "catalogue_files.h"
#include "platform/files.h"

namespace orvanta::catalogue {
namespace {
using testing::CatalogueFolder;
using testing::G;
using testing::Pad;

// A value that fills its column exactly (double-byte characters and an odd byte where the width
// is odd), or, for a column that runs to the line's end, a shorter one.
template <typename Row>
Row FullRow() {
  // Each field gets a value that fills its column. An odd width starts with one ASCII letter and
  // the rest is two-byte characters, so width 5 is a letter plus two characters. A column that
  // runs to the line's end gets 30 bytes.
  Row row;
  int n = 0;
  for (const auto& field : RowFormat<Row>::kFields) {
    int width = field.kind == ColumnKind::ToEnd ? 30 : field.span.width;
    std::string value;
    if (width % 2) value += char('a' + n % 26);
    while (static_cast<int>(value.size()) < width) value += G(n % 2 ? "菜" : "汤");
    // Each field holds a member pointer, so one loop fills every row type.
    row.*field.member = value;
    ++n;
  }
  return row;
}

// Runs the round-trip test once for each row type in the list.
template <typename Row>
class EveryFile : public ::testing::Test {};
using AllRows = ::testing::Types<DishRow, TasteGroupRow, TasteRow, AreaRow, BigCategoryRow,
                                 CategoryRow, TableRow, TableTypeRow, SetHeaderRow, SetContentRow,
                                 ExtraUnitRow, ReturnReasonRow, SoldOutRow, UserRow, CustomerRow,
                                 QueryPageRow, PadMenuRow, PadMenuCategoryRow>;
TYPED_TEST_SUITE(EveryFile, AllRows);

TYPED_TEST(EveryFile, WrittenRowsReadBackAndKeepTheirColumns) {
  using Row = TypeParam;
  const Row full = FullRow<Row>();
  const std::string line = WriteRow(full);
  for (const auto& field : RowFormat<Row>::kFields) {
    if (field.kind == ColumnKind::ToEnd) continue;
    // span.first counts from 1, so the substring starts one byte earlier.
    EXPECT_EQ(line.substr(field.span.first - 1, field.span.width), full.*field.member)
        << "column at byte " << field.span.first;
  }
  // A row of full-width values reads back unchanged.
  EXPECT_EQ(ReadRow<Row>(line), full);

  // Rows of short values: blanks fill the columns and the gaps, and reading trims them again.
  Row sparse;
  for (const auto& field : RowFormat<Row>::kFields) {
    // An untrimmed column keeps its blanks when read. Its short value is padded to the width up
    // front so that the round trip still compares equal.
    sparse.*field.member = field.kind == ColumnKind::Untrimmed ? Pad("1", field.span.width) : "1";
  }
  // Row{} has every value empty, so it writes a line of blanks only.
  const std::vector<Row> rows = {full, sparse, Row{}};
  const std::string bytes = WriteRows<Row>(rows);
  EXPECT_TRUE(bytes.starts_with(line + "\r\n")) << "no byte-order mark, CR LF";
  const std::vector<std::string_view> lines = text::SplitLines(bytes);
  ASSERT_EQ(lines.size(), 3u);
  // The short row's line holds nothing but blanks and 1s: padding and gaps alike are blanks.
  EXPECT_EQ(lines[1].find_first_not_of(" 1"), std::string_view::npos);
  // A line of empty values is blank and carries no record.
  EXPECT_EQ(ReadRows<Row>(bytes), (std::vector<Row>{full, sparse}));
}

TEST(FileRows, DishLineByteByByte) {
  // The unit value is 6 bytes in a 4-byte column. The cut keeps its first 4 bytes, one character
  // and two blanks, as the expected line shows.
  const DishRow dish{"00001", "01",     G("宫保鸡丁"), "28.5", Pad(G("份"), 4) + G("份"),
                     "6",     "001002", "GBJD",        "1,2",  "100000000001"};
  const std::string expected =
      "00001"
      "01" +
      Pad(G("宫保鸡丁"), 20) + Pad("28.5", 9) + Pad(G("份"), 4) + Pad(G("份"), 4) + "6" +
      Pad("001002", 45) + Pad("GBJD", 10) + Pad("1,2", 60) + "100000000001";
  EXPECT_EQ(WriteRow(dish), expected);
  // 5+2+20+9+4+4+1+45+10+60+12 = 172 bytes.
  EXPECT_EQ(WriteRow(dish).size(), 172u);
}

TEST(FileRows, CutsNeverSplitACharacter) {
  // One single-byte character and ten double-byte ones in the 20-byte name column.
  const std::string name = "A" + G("一二三四五六七八九十");
  // The name is 21 bytes in a 20-byte column. A cut at byte 20 would split the tenth character, so
  // it is dropped and one blank pads the column to 20.
  const std::string line = WriteRow(DishRow{.code = "00001", .name = name, .price = "9"});
  EXPECT_EQ(line.substr(7, 20), "A" + G("一二三四五六七八九") + " ");
  EXPECT_EQ(line.substr(27, 1), "9") << "the cut name must not push the price";
  // Reading trims the pad blank and leaves the nine characters.
  EXPECT_EQ(ReadRow<DishRow>(line).name, "A" + G("一二三四五六七八九"));
  // Too long plain text is cut at the width.
  EXPECT_EQ(WriteRow(AreaRow{"0123", "abcdefghijklmn"}), "01abcdefghij");
}

TEST(FileRows, GapsAreBlankAndLineBreaksInValuesBecomeBlanks) {
  const std::string taste = WriteRow(TasteRow{"001", G("微辣"), "WL", "01", "2", "x"});
  EXPECT_EQ(taste.substr(25, 2), "  ");  // bytes 26-27
  EXPECT_EQ(taste.substr(29, 2), "  ");  // bytes 30-31
  // Each line-break byte becomes one blank: CR LF gives two blanks and a lone LF gives one.
  EXPECT_EQ(WriteRow(TableTypeRow{"T1", "two\r\nlines"}), Pad("T1", 4) + Pad("two  lines", 20));
  EXPECT_EQ(WriteRows<AreaRow>(std::vector<AreaRow>{{"01", "a\nb"}}),
            "01" + Pad("a b", 10) + "\r\n");
}

TEST(FileRows, UsersKeepThePasswordAtBytes76To95) {
  const UserRow user{"00001", G("张三"), G("收银"), "zs@example.com", "s3cret"};
  const std::string line = WriteRow(user);
  // The line ends right after the 20-byte password column.
  EXPECT_EQ(line.size(), 95u);
  EXPECT_EQ(line.substr(75), Pad("s3cret", 20));
  EXPECT_EQ(ReadRow<UserRow>(line), user);
}

TEST(FileRows, TrailingColumnsRunToTheLineEnd) {
  const std::string longAddress(300, 'x');
  const std::string customer =
      WriteRow(CustomerRow{"00001", "Li", "ACME", "li@acme", "123", longAddress});
  // The address column runs to the line's end and is cut at 200 bytes.
  EXPECT_EQ(customer.size(), 115u + 200u);  // the address is cut at 200 bytes, never padded
  // A short address adds only its own 6 bytes after the fixed 115-byte part.
  EXPECT_EQ(WriteRow(CustomerRow{"00001", "Li", "", "", "", "Road 1"}).size(), 115u + 6u);
  EXPECT_EQ(ReadRow<CustomerRow>(customer).address, std::string(200, 'x'));

  const std::string page = Pad("Menu", 12) + Pad("a", 10) + Pad("b", 10) + "http://x/y?z=1  ";
  // Blanks after the last column's value are trimmed on read.
  EXPECT_EQ(ReadRow<QueryPageRow>(page), (QueryPageRow{"Menu", "a", "b", "http://x/y?z=1"}));
}

TEST(FileRows, ReadersTakeWhatLinesHold) {
  // A lone LF ends a line, the empty and all-blank lines carry no row, and the last line has no
  // line end.
  const std::string bytes = "01" + G("大厅") + "\n\r\n   \r\n0\r\n02" + G("二楼");  // no last end
  // The short line "0" gives an id of "0" and an empty name instead of being skipped.
  EXPECT_EQ(ReadRows<AreaRow>(bytes),
            (std::vector<AreaRow>{{"01", G("大厅")}, {"0", ""}, {"02", G("二楼")}}));
  // An untrimmed column keeps its blanks, and is short on a short line.
  EXPECT_EQ(ReadRow<ReturnReasonRow>("1 x").id, "1 ");
  EXPECT_EQ(ReadRow<ReturnReasonRow>("1").id, "1");
}

TEST(FileRows, FilesInTheProgramFolder) {
  CatalogueFolder folder;
  // A file that does not exist reads as no rows.
  EXPECT_TRUE(ReadRowFile<SoldOutRow>(folder.Path()).empty());
  const std::vector<SoldOutRow> soldOut = {{"00001", G("鱼"), "0"}, {"00002", "Tea", "2.5"}};
  WriteRowFile<SoldOutRow>(folder.Path(), soldOut);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "txt" / "沽清表.TXT"));
  EXPECT_EQ(ReadRowFile<SoldOutRow>(folder.Path()), soldOut);

  const std::vector<PadMenuCategoryRow> categories = {{"9901", G("推荐"), "9901"}};
  // The name is built with a backslash under txt; the write and read helpers take that name as
  // given.
  const std::string name = *files::PadMenuCategories("00002");
  EXPECT_EQ(name, "txt\\类别菜谱00002.TXT");
  WriteRowFile<PadMenuCategoryRow>(folder.Path(), categories, name);
  EXPECT_EQ(ReadRowFile<PadMenuCategoryRow>(folder.Path(), name), categories);
}

TEST(FileRows, PadMenuContentIsOneIdentifierPerLine) {
  const std::vector<std::string> ids = {"00001", "100000000002", "00003"};
  const std::string bytes = WritePadMenuContent(ids);
  // Every id is followed by CR LF, the last one included.
  EXPECT_EQ(bytes, "00001\r\n100000000002\r\n00003\r\n");
  EXPECT_EQ(ReadPadMenuContent(bytes), ids);
  EXPECT_EQ(ReadPadMenuContent(""), std::vector<std::string>{});
  // Reading trims blanks around each id and skips empty lines.
  EXPECT_EQ(ReadPadMenuContent(" 00001 \n\n00002"), (std::vector<std::string>{"00001", "00002"}));
}

TEST(FileRows, NamesFromIdentifiersStayInTheTxtFolder) {
  EXPECT_EQ(files::PadMenuContent("00001"), "txt\\菜谱00001.TXT");
  EXPECT_EQ(files::NamedMenu(G("午市")), "txt\\午市.TXT");
  // Each builder returns nullopt for a name that is empty, names a parent folder, holds a path
  // separator or drive colon, or holds a line break.
  for (const char* bad : {"", "..", "..\\x", "a/b", "c:x", "a\nb"}) {
    EXPECT_EQ(files::NamedMenu(bad), std::nullopt) << bad;
    EXPECT_EQ(files::PadMenuCategories(bad), std::nullopt) << bad;
  }
}

TEST(DishExtensions, WrittenPerDishKeepingOtherLines) {
  CatalogueFolder folder;
  // The file already holds a comment line and another section, which the writes must leave alone.
  folder.Put("txt\\菜品表扩展.TXT", "; by hand\r\n[other]\r\nkey=1\r\n");
  platform::IniFile ini = OpenDishExtensions(folder.Path());
  WriteDishExtension(ini, "00001", {"Kung Pao", G("辣") + "\r\n" + G("香")});
  WriteDishExtension(ini, "00002", {"Rice", ""});
  // Writing the same dish again replaces both of its values.
  WriteDishExtension(ini, "00001", {"Kung Pao Chicken", "x"});

  // A fresh open sees every write, so each WriteDishExtension call reaches the file on its own.
  const platform::IniFile again = OpenDishExtensions(folder.Path());
  EXPECT_EQ(ReadDishExtension(again, "00001"), (DishExtension{"Kung Pao Chicken", "x"}));
  EXPECT_EQ(ReadDishExtension(again, "00002"), (DishExtension{"Rice", ""}));
  // A dish with no entry reads as an empty extension.
  EXPECT_EQ(ReadDishExtension(again, "00003"), DishExtension{});
  EXPECT_EQ(again.ReadString("other", "key"), "1");

  // Written through the first handle after the second open, and read back through a third.
  WriteDishExtension(ini, "00004", {"", G("辣") + "\n" + G("香")});
  EXPECT_EQ(ReadDishExtension(OpenDishExtensions(folder.Path()), "00004").memo,
            G("辣") + " " + G("香"));
}

}  // namespace
}  // namespace orvanta::catalogue
