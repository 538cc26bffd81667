/*
 * Builds, classifies and counts station-test exchanges. StationTestRunner sends BuildTestFrame to
 * one handset at a time, collects the reply through a FrameReceiver or a timeout, and passes
 * ClassifyTestReply's result to its hook. TestGrid then counts it per handset and keeps the error
 * rates as text. SaveTestRecord numbers and writes the grid's GBK HTML page for a date.
 */
#include "radiohub/service/station_test.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/files.h"
#include "radiohub/link/wire_format.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::service {
namespace {

constexpr std::uint8_t kTestCode = 0x55;
constexpr std::uint8_t kTestLength = 0x35;

long long Count(const std::string& cell) { return text::IntDef(cell, 0); }

}  // namespace

// 0 gives 1, 253 gives 254, and 254 wraps to 1, so the counter is never 0 after the first call.
std::uint8_t NextTestCounter(std::uint8_t counter) { return std::uint8_t(counter % 254 + 1); }

std::string BuildTestFrame(std::uint8_t handset, std::uint8_t counter) {
  // Offset 6 is the counter, offset 7 the first of the bytes 1..52: a data frame whose packet
  // count is the counter and whose packet number is 1.
  std::string data;
  for (int b = 2; b <= 52; ++b) data.push_back(char(b));
  return link::BuildDataFrame(handset, kTestCode, counter, 1, data);
}

TestResult ClassifyTestReply(std::uint8_t handset, std::uint8_t counter, std::string_view reply) {
  if (reply.empty()) return TestResult::kMissing;
  if (reply.size() < 11) {
    // A short reply counts as a send error only if it still parses as a frame from this handset.
    return link::ParseFrame(handset, reply).ok ? TestResult::kSendError : TestResult::kBothErrors;
  }
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(reply[i]); };
  const std::size_t n = reply.size();
  bool ok = at(0) == 0 && at(1) == handset && at(2) == 255 - handset && at(3) == kTestCode &&
            at(4) == 255 - kTestCode && at(5) == kTestLength && at(n - 1) == 0xFF;
  unsigned sum = 0;
  // Byte i must equal i−6, so bytes 7 to n−3 read 1, 2, 3 and so on.
  for (std::size_t i = 7; ok && i <= n - 3; ++i) {
    ok = at(i) == i - 6;
    sum += at(i);
  }
  // For a whole echo the sum is 1+…+52 = 1378. With counter 1 the checksum byte must be (1+1378) %
  // 128 + 1 = 100.
  ok = ok && at(n - 2) == (counter + sum) % 128 + 1;
  return ok ? TestResult::kEcho : TestResult::kReceiveError;
}

std::string RateText(long long errors, long long total) {
  if (total <= 0) return "0%";
  // For example, 1 error in 8 gives 1250 hundredths, so "12" and ".50", which becomes "12.5%". 1
  // in 3 gives "33.33%". A fraction of 5 is written ".05".
  const long long hundredths = errors * 10000 / total;
  std::string text = std::to_string(hundredths / 100);
  const long long fraction = hundredths % 100;
  if (fraction != 0) {
    text += "." + std::string(fraction < 10 ? "0" : "") + std::to_string(fraction);
    if (text.back() == '0') text.pop_back();
  }
  return text + "%";
}

TestGrid::TestGrid(std::vector<std::string> handsets) {
  for (const std::string& h : handsets) rows_.push_back({h, "0", "0", "0%", "0", "0", "0", "0%"});
  // With no handsets one empty row is kept. Record and ClearCounts skip it because its name is
  // empty.
  if (rows_.empty()) rows_.push_back({});
}

std::string TestGrid::Cell(int row, int column) const {
  static const char* kHeader[2][kColumns] = {
      {"机号", "已发送", "", "", "已接收", "", "", ""},
      {"", "总数", "错误", "误码率", "总数", "错误", "超时", "误码率"}};
  if (column < 0 || column >= kColumns || row < 0 || row >= RowCount()) return {};
  if (row < 2) return kHeader[row][column];
  // Data rows start at grid row 2, after the two header rows.
  return rows_[std::size_t(row - 2)][std::size_t(column)];
}

std::vector<TestGrid::Span> TestGrid::HeaderSpans() {
  // The first cell spans both header rows; the other two span columns 1–3 and 4–7 of the first
  // row.
  return {{0, 0, 2, 1}, {0, 1, 1, 3}, {0, 4, 1, 4}};
}

std::uint32_t TestGrid::RowColour(int dataRow) {
  // The window's colours 14872060 and 15269364 are stored blue-green-red.
  auto rgb = [](std::uint32_t bgr) {
    // Swaps the low and high bytes.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  };
  return dataRow % 2 == 0 ? rgb(14872060) : rgb(15269364);
}

bool TestGrid::Record(int handset, TestResult result) {
  for (Row& row : rows_) {
    // Only a row whose name parses to the handset number matches; the first such row takes the
    // count.
    if (row[0].empty() || text::IntDef(row[0], -1) != handset) continue;
    auto add = [&](int column) {
      row[std::size_t(column)] = std::to_string(Count(row[std::size_t(column)]) + 1);
    };
    add(1);
    // Both totals grow on every result. A missing reply also counts as received and adds to the
    // timeouts, so the receive rate is (errors + timeouts) / received.
    add(4);
    switch (result) {
      case TestResult::kSendError:
        add(2);
        break;
      case TestResult::kReceiveError:
        add(5);
        break;
      case TestResult::kBothErrors:
        add(2);
        add(5);
        break;
      case TestResult::kMissing:
        add(6);
        break;
      case TestResult::kEcho:
        break;
    }
    row[3] = RateText(Count(row[2]), Count(row[1]));
    row[7] = RateText(Count(row[5]) + Count(row[6]), Count(row[4]));
    return true;
  }
  return false;
}

bool TestGrid::ClearCounts(bool testRunning, std::string* refusal) {
  if (testRunning) {
    *refusal = "请先停止测试";
    return false;
  }
  for (Row& row : rows_) {
    if (row[0].empty()) continue;
    // The rate columns 3 and 7 go back to "0%" and every other count to "0".
    for (int c = 1; c < kColumns; ++c) row[std::size_t(c)] = (c == 3 || c == 7) ? "0%" : "0";
  }
  return true;
}

std::string TestGrid::Html(std::string_view date, int number) const {
  const std::string nn = (number < 10 ? "0" : "") + std::to_string(number);
  std::string html =
      "<h3 align=\"center\"><font COLOR=\"#AOAO99\">测试记录</font></h3>"
      "<h5 align=\"center\"><font COLOR=\"#AOAO99\">" +
      std::string(date) + "第" + nn + "</font></h5>\r\n";
  html += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n";
  for (int r = 0; r < RowCount(); ++r) {
    html += "<tr>";
    for (int c = 0; c < kColumns; ++c) {
      const char* tag = r < 2 ? "th" : "td";
      html += std::string("<") + tag + " align=\"center\">" + Cell(r, c) + "</" + tag + ">";
    }
    html += "</tr>\r\n";
  }
  html += "</table>\r\n";
  // Cells are kept in UTF-8, and the whole page is converted to GBK once at the end.
  return text::Utf8ToGbk(html);
}

std::filesystem::path SaveTestRecord(const std::filesystem::path& programFolder,
                                     std::string_view date, const TestGrid& grid) {
  const std::filesystem::path folder = programFolder / "测试数据";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The creation error is ignored on purpose; what matters is that the folder exists afterwards,
  // which also covers an existing one.
  if (!std::filesystem::is_directory(folder, ec)) {
    throw std::runtime_error("Cannot create " + folder.string());
  }
  const std::string prefix = "测试记录" + std::string(date);
  std::string greatest = prefix + "第00";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || !text::EqualsNoCase(name.substr(name.size() - 5), ".html")) continue;
    const std::string stem = name.substr(0, name.find('.') + 1);
    // Names are compared as text, which keeps two-digit numbers in order. If "…第07.html" is the
    // greatest, its stem "…第07." gives "07", so the next record is 08; with none, "第00" gives 01.
    if (stem.rfind(prefix, 0) == 0 && stem > greatest) greatest = stem;
  }
  const std::string after = greatest.substr(std::min(greatest.size(), (prefix + "第").size()));
  // Text that is not a number counts as 0.
  const int number = text::IntDef(after.substr(0, 2), 0) + 1;
  if (number > 99) throw std::runtime_error("99 test records are kept for " + std::string(date));
  const std::string nn = (number < 10 ? "0" : "") + std::to_string(number);
  const std::filesystem::path file = folder / (prefix + "第" + nn + ".html");
  platform::WriteFileAtomically(file, grid.Html(date, number));
  return file;
}

}  // namespace orvanta::radiohub::service

namespace orvanta::radiohub::service {

StationTestRunner::StationTestRunner(std::vector<std::uint8_t> handsets, double noAnswerMs,
                                     int cycles, Hooks hooks)
    : handsets_(std::move(handsets)),
      noAnswerMs_(noAnswerMs),
      maxCycles_(cycles),
      hooks_(std::move(hooks)) {}

void StationTestRunner::Start() {
  // With no handsets the test is finished at once, and no hook is ever called.
  if (handsets_.empty()) {
    finished_ = true;
    return;
  }
  cursor_ = 0;
  SendNext();
}

void StationTestRunner::SendNext() {
  if (cursor_ >= handsets_.size()) {
    cursor_ = 0;
    ++cycles_;
    // When cycles is 0 the test only ends through Stop, which is honoured at this point, after the
    // current exchange.
    if (maxCycles_ > 0 && cycles_ >= maxCycles_) stopped_ = true;
  }
  if (stopped_) {
    finished_ = true;
    waiting_ = false;
    return;
  }
  counter_ = NextTestCounter(counter_);
  const std::string frame = BuildTestFrame(handsets_[cursor_], counter_);
  if (hooks_.write) hooks_.write(frame);
  if (hooks_.logFrame) hooks_.logFrame(frame, "Tx");
  // The receive window: the frame's time on the air plus the no-answer interval.
  window_ = double(frame.size() + 8) / 960.0 * 1000.0 + noAnswerMs_;
  lastByte_ = hooks_.clock();
  rx_.Clear();
  waiting_ = true;
}

void StationTestRunner::Receive(std::string_view bytes) {
  if (!waiting_) return;
  for (char byte : bytes) {
    // Each byte moves lastByte_, so a reply that keeps arriving holds the window open.
    lastByte_ = hooks_.clock();
    if (rx_.Feed(byte) == link::FrameReceiver::Step::kPending) continue;
    std::string reply(rx_.Frame());
    rx_.Clear();
    OnReply(std::move(reply));
    // Bytes after a completed frame in the same call are not fed.
    return;
  }
}

void StationTestRunner::Tick() {
  // On timeout the partial frame, possibly empty, is classified; an empty frame counts as missing.
  if (waiting_ && hooks_.clock() - lastByte_ > window_) {
    std::string reply(rx_.Frame());
    rx_.Clear();
    OnReply(std::move(reply));
  }
}

double StationTestRunner::NextDeadline() const {
  return waiting_ ? lastByte_ + window_ : std::numeric_limits<double>::infinity();
}

void StationTestRunner::OnReply(std::string reply) {
  waiting_ = false;
  if (hooks_.logFrame) hooks_.logFrame(reply, "Rx");
  // The frame is classified against the counter it was sent with. cursor_ only advances
  // afterwards.
  const std::uint8_t handset = handsets_[cursor_];
  const TestResult result = ClassifyTestReply(handset, counter_, reply);
  if (hooks_.result) hooks_.result(handset, result);
  ++cursor_;
  SendNext();
}

}  // namespace orvanta::radiohub::service
