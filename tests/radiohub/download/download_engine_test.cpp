#include "radiohub/download/download_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "radiohub/support/hex_bytes.h"

namespace orvanta::radiohub::download {
namespace {

using testing::Hex;
using testing::ToHex;

std::uint8_t Byte(const std::string& s, std::size_t i) { return std::uint8_t(s[i]); }

// What the handsets of the tests send.
std::string Confirm(std::uint8_t n) {
  return {'\0', char(n), char(255 - n), 1, char(254), char(0xFF)};
}
std::string Nothing(std::uint8_t n) { return {'\0', char(n), char(255 - n), char(0xFF)}; }

// A handset that takes part: it wakes, keeps each record it hears (by table and number) and
// confirms the last one when asked. `answer` may change what it says: return nullopt to keep the
// normal answer, or the bytes to send instead ("" is silence).
struct FakeHandset {
  std::map<std::pair<int, int>, std::string> store;
  bool ended = false;
  int polls = 0;
  std::function<std::optional<std::string>(const std::string& frame, const FakeHandset&)> answer;
};

class DownloadEngineTest : public ::testing::Test {
 protected:
  void Make(const std::vector<std::uint8_t>& targets, const std::vector<int>& tables,
            DownloadTiming timing = {}) {
    for (std::uint8_t n : targets) handsets_[n];
    DownloadHooks hooks;
    hooks.write = [this](std::string_view frame) {
      written_.emplace_back(frame);
      pending_.emplace_back(frame);
    };
    hooks.clock = [this] { return now_; };
    hooks.askConsent = [this] {
      ++asked_;
      return true;
    };
    hooks.loadTable = [this](const DownloadTable& t) { return files_[t.index]; };
    engine_ = std::make_unique<DownloadEngine>(targets, tables, timing, std::move(hooks));
  }

  // The station: a broadcast reaches every handset, anything else the one addressed.
  std::string Air(const std::string& frame) {
    if (Byte(frame, 1) == kBroadcast) {
      const int table = Byte(frame, 3) - 1;
      const int number = (Byte(frame, 8) - 1) + (Byte(frame, 9) - 1) * 200;
      for (auto& [n, h] : handsets_) {
        if (h.answer && h.answer(frame, h) == std::string()) continue;  // not heard
        h.store[{table, number}] = frame.substr(10, frame.size() - 12);
      }
      return {};
    }
    const std::uint8_t n = Byte(frame, 1);
    FakeHandset& h = handsets_.at(n);
    if (frame.size() == 4) ++h.polls;
    if (h.answer) {
      if (auto instead = h.answer(frame, h)) return *instead;
    }
    if (frame.size() == 6 && Byte(frame, 3) == kCodeEnd) h.ended = true;
    return Confirm(n);
  }

  // Runs until the engine is finished: replies go back a millisecond after each frame, silence
  // lets the clock run to the next deadline.
  void Run() {
    engine_->Start();
    if (consent_) engine_->Consent();
    for (int steps = 0; !engine_->Finished() && steps < 200000; ++steps) {
      if (!pending_.empty()) {
        const std::string frame = pending_.front();
        pending_.erase(pending_.begin());
        const std::string reply = Air(frame);
        if (!reply.empty()) {
          now_ += 1;
          engine_->Receive(reply);
        }
        continue;
      }
      now_ = std::max(now_, engine_->NextDeadline()) + 0.5;
      engine_->Tick();
    }
    ASSERT_TRUE(engine_->Finished());
  }

  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (const auto& t : engine_->Targets()) out.push_back(t.status);
    return out;
  }
  int RecordFrames(int table, int number) const {
    int count = 0;
    for (const std::string& f : written_) {
      if (Byte(f, 1) == kBroadcast && Byte(f, 3) - 1 == table &&
          (Byte(f, 8) - 1) + (Byte(f, 9) - 1) * 200 == number) {
        ++count;
      }
    }
    return count;
  }

  double now_ = 1000;
  bool consent_ = true;
  int asked_ = 0;
  std::map<int, std::vector<std::string>> files_;
  std::map<std::uint8_t, FakeHandset> handsets_;
  std::vector<std::string> written_, pending_;
  std::unique_ptr<DownloadEngine> engine_;
};

TEST_F(DownloadEngineTest, EveryRecordReachesEveryHandsetThatConfirmsIt) {
  files_[3] = {"01Hot", "02Cold"};
  DownloadTiming timing;
  Make({201, 202}, {3}, timing);
  Run();
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(engine_->Outcome(), DownloadOutcome::kDone);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"下载成功!", "下载成功!"}));
  // The whole conversation on the wire, frame by frame.
  std::vector<std::string> hex;
  for (const std::string& f : written_) hex.push_back(ToHex(f));
  const std::vector<std::string> expected = {
      "00 C9 36 23 DC FF",  // wake 201
      "00 CA 35 23 DC FF",  // wake 202
      ToHex(BuildRecordFrame(3, 2, 1, FitRecord("01Hot", 12))),
      "00 C9 36 FF",  // did it arrive?
      "00 CA 35 FF",
      ToHex(BuildRecordFrame(3, 2, 2, FitRecord("02Cold", 12))),
      "00 C9 36 FF",
      "00 CA 35 FF",
      "00 C9 36 04 FB FF",  // the end
      "00 CA 35 04 FB FF",
  };
  EXPECT_EQ(hex, expected);
  for (auto& [n, h] : handsets_) {
    EXPECT_EQ(h.store.size(), 2u) << int(n);
    EXPECT_EQ((h.store[{3, 2}]), "02Cold      ");
    EXPECT_TRUE(h.ended);
  }
}

TEST_F(DownloadEngineTest, PausesLetTheHandsetsStoreEachRecord) {
  files_[2] = {"a", "b"};
  files_[9] = {"c"};
  Make({201}, {9, 2});  // sent in table order whatever the order asked
  std::vector<double> recordTimes;
  handsets_[201].answer = [&](const std::string& f,
                              const FakeHandset&) -> std::optional<std::string> {
    if (Byte(f, 1) == kBroadcast) recordTimes.push_back(now_);
    return std::nullopt;
  };
  Run();
  ASSERT_EQ(recordTimes.size(), 3u);
  // First dish record 10 s (plus the poll's millisecond), the next dish 200 ms, then table 9's
  // first record after the last dish's 200 ms.
  EXPECT_NEAR(recordTimes[1] - recordTimes[0], 10001, 1);
  EXPECT_NEAR(recordTimes[2] - recordTimes[1], 201, 1);
  EXPECT_EQ(engine_->CurrentTable(), 9);
}

// A handset that answers but never confirms, and one that disappears: each is given the record
// ten times, then dropped; the other handset receives everything.
TEST_F(DownloadEngineTest, AHandsetThatStopsConfirmingIsDroppedAndTheOthersCarryOn) {
  struct Case {
    const char* name;
    std::string failing;  // what 202 says to polls from record 2 on
  } cases[] = {{"answers without confirming", Nothing(202)}, {"vanished", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handsets_.clear();
    written_.clear();
    files_[4] = {"r1", "r2", "r3"};
    DownloadTiming timing;
    timing.pauseScale = 0;
    Make({201, 202}, {4}, timing);
    handsets_[202].answer = [&](const std::string& f,
                                const FakeHandset& h) -> std::optional<std::string> {
      if (h.store.size() >= 2 && Byte(f, 1) != kBroadcast) return c.failing;
      return std::nullopt;
    };
    Run();
    EXPECT_EQ(engine_->Outcome(), DownloadOutcome::kDone);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"下载成功!", "下载失败!"}));
    EXPECT_EQ(RecordFrames(4, 2), 10);  // first send and nine more
    EXPECT_EQ(RecordFrames(4, 3), 1);   // 202 is no longer asked
    EXPECT_EQ(handsets_[201].store.size(), 3u);
    EXPECT_TRUE(handsets_[201].ended);
    EXPECT_FALSE(handsets_[202].ended);
    EXPECT_EQ(handsets_[202].polls, 1 + 10 + 0);  // record 1, then ten tries at record 2
  }
}

TEST_F(DownloadEngineTest, ARecordAHandsetMissedIsSentAgain) {
  files_[10] = {"x", "y"};
  DownloadTiming timing;
  timing.pauseScale = 0;
  Make({201, 202}, {10}, timing);
  int missed = 0;
  handsets_[201].answer = [&](const std::string& f,
                              const FakeHandset& h) -> std::optional<std::string> {
    // The first copy of record 2 does not reach 201; asked about it, 201 asks for it again.
    if (Byte(f, 1) == kBroadcast && Byte(f, 8) == 3 && missed++ == 0) return std::string();
    if (Byte(f, 1) != kBroadcast && f.size() == 4 && h.store.size() == 1 && missed > 0) {
      return Hex("00 C9 36 02 FD FF");
    }
    return std::nullopt;
  };
  Run();
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"下载成功!", "下载成功!"}));
  EXPECT_EQ(RecordFrames(10, 2), 2);
  EXPECT_EQ(engine_->Counts().recordsRepeated, 1u);
  EXPECT_EQ(handsets_[201].store.size(), 2u);
}

TEST_F(DownloadEngineTest, AHandsetThatNeverWakesFailsWhileTheOthersReceive) {
  files_[11] = {};  // empty: one blank record
  DownloadTiming timing;
  timing.pauseScale = 0;
  Make({201, 203}, {11}, timing);
  handsets_[203].answer = [](const std::string&, const FakeHandset&) { return std::string(); };
  Run();
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"下载成功!", "下载失败!"}));
  EXPECT_EQ((handsets_[201].store[{11, 1}]), std::string(22, ' '));
  // Woken three times a round until the search time ran out.
  int wakes = 0;
  for (const std::string& f : written_) wakes += ToHex(f) == "00 CB 34 23 DC FF";
  EXPECT_GT(wakes, 30);
  EXPECT_EQ(wakes % 3, 0);
}

TEST_F(DownloadEngineTest, WhenEveryHandsetFailedTheDownloadStops) {
  files_[3] = {"a", "b", "c"};
  DownloadTiming timing;
  timing.pauseScale = 0;
  Make({201}, {3}, timing);
  handsets_[201].answer = [](const std::string& f,
                             const FakeHandset& h) -> std::optional<std::string> {
    if (h.store.size() >= 1 && f.size() == 4) return std::string();
    return std::nullopt;
  };
  Run();
  EXPECT_EQ(engine_->Outcome(), DownloadOutcome::kAllFailed);
  EXPECT_EQ(RecordFrames(3, 2), 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"下载失败!"}));
}

TEST_F(DownloadEngineTest, WithoutTheFrontDesksConsentNothingIsSent) {
  consent_ = false;
  Make({201}, {2});
  Run();
  EXPECT_EQ(engine_->Outcome(), DownloadOutcome::kNoConsent);
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(now_, 1000 + 5000 + 0.5);
}

TEST_F(DownloadEngineTest, StoppingEndsTheTransferAndTellsTheHandsets) {
  files_[3] = {"a", "b", "c", "d"};
  DownloadTiming timing;
  timing.pauseScale = 0;
  Make({201, 202}, {3}, timing);
  bool stopped = false;
  handsets_[202].answer = [&](const std::string& f,
                              const FakeHandset& h) -> std::optional<std::string> {
    if (!stopped && Byte(f, 1) != kBroadcast && h.store.size() == 2) {
      stopped = true;
      engine_->Stop();
    }
    return std::nullopt;
  };
  Run();
  EXPECT_EQ(engine_->Outcome(), DownloadOutcome::kStopped);
  EXPECT_EQ(RecordFrames(3, 3), 0);
  EXPECT_TRUE(handsets_[201].ended);
  EXPECT_TRUE(handsets_[202].ended);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"用户终止", "用户终止"}));
}

TEST_F(DownloadEngineTest, ProgressShowsTheTableAndTheRecord) {
  files_[2] = std::vector<std::string>(250, "dish");
  DownloadTiming timing;
  timing.pauseScale = 0;
  Make({201}, {2}, timing);
  std::vector<std::string> seen;
  handsets_[201].answer = [&](const std::string& f,
                              const FakeHandset&) -> std::optional<std::string> {
    if (f.size() == 4) seen.push_back(engine_->Targets()[0].status);
    return std::nullopt;
  };
  Run();
  ASSERT_EQ(seen.size(), 250u);
  EXPECT_EQ(seen[199], "正在下载...          菜品数据  200/250");
  EXPECT_EQ(RecordFrames(2, 250), 1);
  EXPECT_EQ((handsets_[201].store[{2, 250}]), "dish" + std::string(96, ' '));
}

}  // namespace
}  // namespace orvanta::radiohub::download
