#pragma once
// The station test: a 61-byte test frame (code 0x55) goes to each chosen handset in turn, which
// echoes it; the grid counts per handset what was sent and received and how much of it was
// damaged or missing, and "保存记录" keeps the grid as an HTML page for the day.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "radiohub/link/frame_receiver.h"

namespace orvanta::radiohub::service {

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

}  // namespace orvanta::radiohub::service

namespace orvanta::radiohub::service {

// The station test on one port as a state machine fed with the port's bytes and ticks: each
// chosen handset in turn gets a test frame (the counter advanced first) and has the no-answer
// interval, counted from the end of the frame's transmission, to echo it; the reply is
// classified and reported. Cycles follow each other until Stop (or `cycles` are done).
class StationTestRunner {
 public:
  struct Hooks {
    std::function<void(std::string_view frame)> write;
    std::function<double()> clock;  // milliseconds on a steady clock
    // One exchange done: the handset, the reply's class.
    std::function<void(int handset, TestResult result)> result;
    // Every frame, "Tx" or "Rx" (replies, empty ones too); may be empty.
    std::function<void(std::string_view frame, std::string_view direction)> logFrame;
  };

  // `cycles` 0: until stopped.
  StationTestRunner(std::vector<std::uint8_t> handsets, double noAnswerMs, int cycles, Hooks hooks);

  void Start();
  void Receive(std::string_view bytes);
  void Tick();
  double NextDeadline() const;
  // Ends the test after the exchange in progress.
  void Stop() { stopped_ = true; }
  bool Finished() const { return finished_; }
  int CyclesDone() const { return cycles_; }

 private:
  void SendNext();
  void OnReply(std::string reply);

  std::vector<std::uint8_t> handsets_;
  double noAnswerMs_;
  int maxCycles_;
  Hooks hooks_;
  std::uint8_t counter_ = 0;
  std::size_t cursor_ = 0;
  int cycles_ = 0;
  bool waiting_ = false, stopped_ = false, finished_ = false;
  link::FrameReceiver rx_;
  double lastByte_ = 0, window_ = 0;
};

}  // namespace orvanta::radiohub::service
