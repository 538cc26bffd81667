#pragma once
// The station test: a 61-byte test frame (code 0x55) goes to each chosen handset in turn, which
// echoes it; the grid counts per handset what was sent and received and how much of it was
// damaged or missing, and "保存记录" keeps the grid as an HTML page for the day.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::radiohub::ui {

// The test counter runs 1..254.
std::uint8_t NextTestCounter(std::uint8_t counter);

// 00 N ~N 55 AA 35 counter 1 2 ... 52 checksum FF.
std::string BuildTestFrame(std::uint8_t handset, std::uint8_t counter);

// 17 no reply; 6 a short well-formed frame from the handset (the test frame did not arrive
// whole); 10 a short frame that is not even that; 5 a correct echo; 9 a damaged echo.
enum class TestResult {
  kEcho = 5,
  kSendError = 6,
  kReceiveError = 9,
  kBothErrors = 10,
  kMissing = 17
};
TestResult ClassifyTestReply(std::uint8_t handset, std::uint8_t counter, std::string_view reply);

// floor(errors * 10000 / total) / 100 as its shortest decimal text with "%": "0%", "12.5%",
// "33.33%" (0% when nothing was counted).
std::string RateText(long long errors, long long total);

// The result grid: two header rows, then one row per handset (at least one, empty, row).
class TestGrid {
 public:
  static constexpr int kColumns = 8;
  using Row = std::array<std::string, kColumns>;

  explicit TestGrid(std::vector<std::string> handsets);

  int RowCount() const { return 2 + int(rows_.size()); }
  // Header and data cells by grid position (UTF-8).
  std::string Cell(int row, int column) const;
  // The header cells that span others: row, column, rows, columns.
  struct Span {
    int row, column, rows, columns;
  };
  static std::vector<Span> HeaderSpans();
  // The background of a data row as a Qt-style 0xRRGGBB colour (alternating).
  static std::uint32_t RowColour(int dataRow);

  // Counts one result in the first row of handset `h`; false when it has no row.
  bool Record(int handset, TestResult result);
  // "计数清零": refused while a test runs ("请先停止测试"), else every count back to "0".
  bool ClearCounts(bool testRunning, std::string* refusal);

  // The saved page (GBK): the heading line, then the grid as a table, header rows first.
  std::string Html(std::string_view date, int number) const;

 private:
  std::vector<Row> rows_;
};

// "保存记录": writes the grid as 测试数据/测试记录<date>第<NN>.html in the program folder, NN one
// more than the day's greatest so far (01 first). Returns the file; throws std::runtime_error when
// the folder cannot be made ("Cannot create " + folder) or 99 records exist for the day.
std::filesystem::path SaveTestRecord(const std::filesystem::path& programFolder,
                                     std::string_view date, const TestGrid& grid);

}  // namespace orvanta::radiohub::ui
