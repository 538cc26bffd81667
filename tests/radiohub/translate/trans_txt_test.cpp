/*
 * Drives the text-file translator through a real link engine whose writes, clock and dispatch are
 * captured by the fixture. Each test feeds handset frames and checks what goes back on the wire,
 * which T-files the front desk sees and what state the handsets keep. A request reaches the
 * translator through the link's dispatch hook; the translator writes T1.Txt and calls announce.
 * The fixture then answers as the front desk, writing R1.Txt and posting to the worker inbox,
 * which ends the translator's wait. Time is only what now_ says, so turns, cache ages and answer
 * bounds are set by moving it.
 */
#include "radiohub/translate/trans_txt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "radiohub/link/wire_format.h"
#include "radiohub/support/hex_bytes.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::translate {
namespace {

using namespace std::chrono_literals;
using testing::G;
using testing::Hex;
using testing::ToHex;

// Frames come from the link's own wire format functions, so expectations are exactly the bytes the
// link would build.
std::string Confirm(std::uint8_t n) { return link::BuildShortFrame(n, link::kCodeConfirm); }
std::string Control(std::uint8_t n, std::uint8_t code) { return link::BuildShortFrame(n, code); }
// A data frame is packet number of count; both are narrowed to one byte, as the frame carries
// them.
std::string Packet(std::uint8_t n, std::uint8_t code, int count, int number,
                   std::string_view data) {
  return link::BuildDataFrame(n, code, std::uint8_t(count), std::uint8_t(number), data);
}

// The translator on a real link engine with one station "Com1" (handsets 201 and 202), the
// program folder a temporary one, and a front desk inside the test: when a T-file is announced it
// reads it and, if `answer` gives text, writes it as the R-file and posts the answer message.
class TranslatorTest : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again, so it clears every record and rebuilds the link
  // and the translator from scratch. The temporary folder and the inbox carry over between those
  // calls.
  void SetUp() override {
    written_.clear();
    announced_.clear();
    tfiles_.clear();
    answer_ = nullptr;
    // The restaurant name goes into every startup answer, so the file must exist before the
    // translator is built.
    home_.Write("txt/酒店名称.Txt", G("悦和轩中餐厅") + "\r\n");
    std::vector<link::TMComDcj> stations(1);
    stations[0].PortName = "Com1";
    stations[0].Open = true;
    for (const char* n : {"201", "202"}) {
      link::TDcjXx h;
      h.MachineNo = n;
      stations[0].Handsets.push_back(h);
    }
    link::LinkHooks hooks;
    // Every frame the link writes is kept in order. Send and TurnOf clear this list before acting,
    // so it holds only the reply to one step.
    hooks.write = [this](std::size_t, std::string_view frame) { written_.emplace_back(frame); };
    hooks.dispatch = [this](std::size_t port) { translator_->Dispatch(port); };
    hooks.clock = [this] { return now_; };
    link_ = std::make_unique<link::LinkEngine>(std::move(stations), std::move(hooks));

    TranslatorHooks th;
    // Answers as the front desk by reading the T-file just written. Only when answer_ returns text
    // does it write R1.Txt and post the exchange message with the same lParam. A null answer_ or a
    // nullopt leaves the translator waiting until its bound.
    th.announce = [this](std::int64_t lParam) {
      announced_.push_back(lParam);
      const std::string tfile = platform::ReadFile(home_ / "txt/T1.Txt").value_or("<none>");
      tfiles_.push_back(tfile);
      if (answer_) {
        if (std::optional<std::string> r = answer_(tfile)) {
          platform::WriteFileAtomically(home_ / "txt/R1.Txt", *r);
          inbox_.Post({platform::kMsgExchange, 0, lParam});
        }
      }
      return true;
    };
    // The fixed clock makes every startup answer begin 2610315090507.
    th.clock = platform::FixedClock({2026, 3, 15, 9, 5, 7, 0});
    // The last argument bounds each wait for the front desk, so every case without an answer
    // spends 100 ms.
    translator_ =
        std::make_unique<TTransTxt_Tjst>(home_.Path(), *link_, inbox_, std::move(th), 100ms);
    // The initial poll's frames are cleared so each test starts with an empty record.
    link_->InitialPoll();
    written_.clear();
  }

  // The handset's bytes arrive; returns what radiohub wrote in reply.
  std::vector<std::string> Send(std::string_view bytes) {
    // Each step advances the link's clock by one unit. The tests treat now_ as milliseconds, so
    // 31000 is 31 seconds.
    now_ += 1;
    written_.clear();
    link_->Receive(0, bytes);
    return std::exchange(written_, {});
  }
  // A request in packets, each confirmed before the next; returns the reply to the last one.
  std::vector<std::string> SendPackets(std::uint8_t n, std::uint8_t code,
                                       const std::vector<std::string>& packets) {
    const int count = int(packets.size());
    // Every packet but the last must be answered only by a confirm. The last one's reply is
    // returned so the test can read the front desk's answer.
    for (int i = 0; i + 1 < count; ++i) {
      EXPECT_EQ(Send(Packet(n, code, count, i + 1, packets[i])), std::vector{Confirm(n)});
    }
    return Send(Packet(n, code, count, count, packets.back()));
  }
  // Confirms answer packets until the turn passes on; returns the data of every packet seen.
  std::vector<std::string> Collect(std::uint8_t n, std::vector<std::string> reply) {
    std::vector<std::string> data;
    // Stops as soon as the reply is not exactly one data frame for n, such as a poll of the next
    // handset or silence.
    while (reply.size() == 1) {
      const link::ParsedFrame f = link::ParseFrame(n, reply[0]);
      if (!f.ok || f.kind != link::FrameKind::kData) break;
      data.emplace_back(f.Data());
      reply = Send(Confirm(n));
    }
    return data;
  }
  link::TDcjXx& Handset(int i) { return link_->Station(0).Handsets[i]; }
  // Lets silence pass until handset `n` is polled.
  void TurnOf(std::uint8_t n) {
    // Each pass jumps the clock past the link's next deadline and ticks once. Twenty passes bound
    // the search, so a broken schedule fails the test instead of looping.
    for (int i = 0; i < 20; ++i) {
      now_ = link_->NextDeadline() + 1;
      written_.clear();
      link_->Tick();
      if (!written_.empty() && link::ParseFrame(n, written_.back()).ok) return;
    }
    FAIL() << "handset " << int(n) << " was never polled";
  }

  orvanta::testing::TempFolder home_;
  double now_ = 1000;
  WorkerInbox inbox_;
  std::vector<std::string> written_;
  std::vector<std::int64_t> announced_;
  std::vector<std::string> tfiles_;
  // Decides the front desk's reply to each T-file; null or nullopt means no answer.
  std::function<std::optional<std::string>(const std::string&)> answer_;
  std::unique_ptr<link::LinkEngine> link_;
  // The dispatch hook reaches the translator through this pointer, so it must be set before
  // InitialPoll or any Receive.
  std::unique_ptr<TTransTxt> translator_;
};

// The T-file header is the command padded to five bytes, then the handset number. Fixed-width
// fields are separated by blanks: open table's 0101, 04 and 001 become 0101 04 001. Line breaks
// inside data become blanks.
TEST_F(TranslatorTest, EachRequestBecomesItsTFile) {
  struct Case {
    const char* what;
    int code;
    std::vector<std::string> packets;  // empty: a control frame
    std::string tfile;
  } cases[] = {
      {"login",
       29,
       {"ZQE0101201"
        "001 "
        "1111    "},
       "DL   201\r\nZQE0101201 001  1111    \r\n"},
      {"open table",
       13,
       {"0101"
        "04"
        "001  "},
       "KT   201\r\n0101 04 001  \r\n"},
      {"query", 26, {"0101   "}, "ZDCX 201\r\n0101   \r\n"},
      {"move table", 14, {"0101   0102   "}, "HT   201\r\n0101    0102   \r\n"},
      {"no data", 6, {}, "KXHZ 201\r\n"},
      {"unknown code", 99, {}, "NOFu 201\r\n"},
      {"message to the front desk",
       28,
       {"200"
        "call"
        "\x01"},
       "DX   201\r\n200 01\r\n"},
      {"message to the front desk",
       28,
       {"200"
        "call"
        "\x05"},
       "DX   201\r\n200 02\r\n"},
      {"message to a handset", 28, {"202hello"}, "DX   201\r\n202 hello\r\n"},
      {"line breaks in data", 26, {"01\r\n   "}, "ZDCX 201\r\n01     \r\n"},
  };
  answer_ = [](const std::string&) { return std::nullopt; };  // only the T-file matters here
  for (const Case& c : cases) {
    SetUp();
    // Set again because SetUp clears answer_; with no answer each case waits out the 100 ms bound.
    answer_ = [](const std::string&) { return std::nullopt; };
    // Codes without data, 6 and the unknown 99, come as a control frame; 99 gives the NOFu
    // command.
    if (c.packets.empty()) {
      Send(Control(201, std::uint8_t(c.code)));
    } else {
      SendPackets(201, std::uint8_t(c.code), c.packets);
    }
    ASSERT_EQ(tfiles_.size(), 1u) << c.what;
    EXPECT_EQ(tfiles_[0], c.tfile) << c.what;
    EXPECT_EQ(announced_, std::vector<std::int64_t>{1}) << c.what;
  }
}

TEST_F(TranslatorTest, AnOrderInThreePacketsGivesThreeTimedLines) {
  // A record carries its time as three bytes, each one more than the hour, minute and second. So
  // 0x0C 0x1F 0x01 becomes 11:30:00, and 0x0D 0x01 0x3C becomes 12:00:59.
  auto record = [](const char* dish, const char* time) {
    return std::string("0101   ") + dish + "   1" + std::string(12, ' ') + "00" + "0" + time +
           "001 " + "01";
  };
  answer_ = [](const std::string&) { return "DC   201\r\n" + G("点菜成功") + "\r\n"; };
  const auto reply = SendPackets(201, 18,
                                 {record("02001", "\x0C\x1F\x01"), record("02002", "\x0C\x1F\x02"),
                                  record("05001", "\x0D\x01\x3C")});
  // Three packets of one order give a single T-file once the last arrives, one line per record.
  ASSERT_EQ(tfiles_.size(), 1u);
  const std::string blanks(14, ' ');
  // The fields are widened by the translator: the twelve blanks after the quantity become
  // fourteen.
  EXPECT_EQ(tfiles_[0],
            "DC   201\r\n"
            "0101    02001    1" +
                blanks +
                "00 0 11:30:00 001  01\r\n"
                "0101    02002    1" +
                blanks +
                "00 0 11:30:01 001  01\r\n"
                "0101    05001    1" +
                blanks + "00 0 12:00:59 001  01\r\n");
  // The 8-byte answer goes back in one packet, padded with blanks to a 20-byte row.
  EXPECT_EQ(Collect(201, reply), std::vector<std::string>{G("点菜成功") + std::string(12, ' ')});
}

// Eleven answer rows: the first screen carries ten of them over four packets, and the eleventh
// waits until the handset asks.
TEST_F(TranslatorTest, AnswersBecomeScreensOfRows) {
  answer_ = [](const std::string&) {
    std::string r = "ZDCX 201\r\n";
    for (int i = 1; i <= 11; ++i) r += G("宫保鸡丁 ") + std::to_string(i) + "\r\n";
    return r;
  };
  auto reply = Send(Packet(201, 26, 1, 1, "0101   "));
  std::vector<std::string> screen = Collect(201, reply);
  ASSERT_EQ(screen.size(), 4u);  // ten rows
  EXPECT_EQ(screen[0].substr(0, 20), G("宫保鸡丁 ") + "1" + std::string(10, ' '));
  EXPECT_EQ(Handset(0).Pages.size(), 5u);
  // The next turn of 201 (after 202 stayed silent): the next screen.
  now_ = link_->NextDeadline() + 1;
  link_->Tick();
  written_.clear();
  reply = Send(Control(201, 4));
  screen = Collect(201, reply);
  ASSERT_EQ(screen.size(), 1u);
  // 宫保鸡丁 plus a space is 9 bytes, so row 11 is 11 bytes followed by 9 blanks.
  EXPECT_EQ(screen[0], G("宫保鸡丁 ") + "11" + std::string(9, ' '));
  EXPECT_EQ(tfiles_.size(), 1u);  // screens come from the handset's packets, not the front desk
}

TEST_F(TranslatorTest, LoginsSetTheHandsetsState) {
  // An answer starting with 1 accepts. The reply reuses code 29 with result 1 and the name padded
  // to ten bytes, and the operator number is taken from the request.
  answer_ = [](const std::string&) { return "DL   201\r\n1 " + G("张伟") + "\r\n"; };
  auto reply = SendPackets(201, 29,
                           {"ZQE0101201"
                            "001 "
                            "1111    "});
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(ToHex(reply[0]), ToHex(Packet(201, 29, 1, 1, "\x01" + G("张伟") + "      ")));
  EXPECT_EQ(Handset(0).LoggedIn, '1');
  EXPECT_EQ(Handset(0).EmployeeNo, "001");
  EXPECT_EQ(Handset(0).EmployeeName, G("张伟"));
  EXPECT_EQ(Send(Confirm(201)), std::vector{link::BuildShortFrame(202)});  // turn passes on

  // A refusal logs the handset out and sends result 2.
  answer_ = [](const std::string&) { return "DL   202\r\n0" + G("密码错误") + "\r\n"; };
  reply = SendPackets(202, 29,
                      {"ZQE0101202"
                       "002 "
                       "9999    "});
  ASSERT_EQ(reply.size(), 1u);
  const link::ParsedFrame f = link::ParseFrame(202, reply[0]);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.Data().substr(0, 1), "\x02");
  EXPECT_EQ(Handset(1).LoggedIn, '0');
}

TEST_F(TranslatorTest, StartupAnswerLogsTheHandsetOut) {
  Handset(0).LoggedIn = '1';
  Handset(0).EmployeeNo = "001";
  answer_ = [](const std::string&) { return std::nullopt; };
  // Control code 5 is answered at once with the startup data and clears the login. The front desk
  // is still sent a KJ T-file.
  const auto reply = Send(Control(201, 5));
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(ToHex(reply[0]),
            ToHex(Packet(201, 5, 1, 1, "2610315090507    " + G("悦和轩中餐厅") + "    ")));
  EXPECT_EQ(Handset(0).LoggedIn, '0');
  EXPECT_TRUE(Handset(0).EmployeeNo.empty());
  EXPECT_EQ(tfiles_, std::vector<std::string>{"KJ   201\r\n"});
}

// In each case no matching answer arrives, including a header for another command. The handset
// gets the 20-byte busy notice as one row, and nothing is cached, so a retry reaches the front
// desk again.
TEST_F(TranslatorTest, NoAnswerOrAnEmptyOneIsTheBusyNotice) {
  const std::string busy = G("系统繁忙,请稍后重试!");
  struct Case {
    const char* what;
    std::function<std::optional<std::string>(const std::string&)> answer;
  } cases[] = {
      {"no answer", [](const std::string&) { return std::nullopt; }},
      {"header only", [](const std::string&) { return std::string("ZDCX 201\r\n"); }},
      {"another command's answer",
       [](const std::string&) { return std::string("KT   201\r\nx\r\n"); }},
      {"empty file", [](const std::string&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    answer_ = c.answer;
    const auto reply = Send(Packet(201, 26, 1, 1, "0101   "));
    EXPECT_EQ(Collect(201, reply), std::vector<std::string>{busy}) << c.what;
    EXPECT_TRUE(Handset(0).CachedRequest.empty()) << c.what;
  }
}

TEST_F(TranslatorTest, HostileAnswersStayOnTheWireIntact) {
  answer_ = [](const std::string&) {
    // 2 << 20 is 2 MiB of filler, beyond the answer file limit.
    return std::string("ZDCX 201\r\n") + std::string("a\0b\xFF", 4) + "\r\n" +
           std::string(2 << 20, 'x');
  };
  // Too large: refused as no answer.
  EXPECT_EQ(Collect(201, Send(Packet(201, 26, 1, 1, "0101   "))),
            std::vector<std::string>{G("系统繁忙,请稍后重试!")});
  SetUp();
  answer_ = [](const std::string&) {
    return std::string("ZDCX 201\r\n") + std::string("a\0b\xFF", 4) + "\r\n";
  };
  // The NUL and the 0xFF become blanks, so the four bytes stay four and the row is padded to 20.
  EXPECT_EQ(Collect(201, Send(Packet(201, 26, 1, 1, "0101   "))),
            std::vector<std::string>{"a b " + std::string(16, ' ')});
}

// An order whose answer was never delivered is answered again from the kept answer, without a
// second T-file, however late it repeats.
TEST_F(TranslatorTest, ARepeatedOrderReachesTheFrontDeskOnce) {
  answer_ = [](const std::string&) { return "DC   201\r\n" + G("点菜成功") + "\r\n"; };
  const std::string record =
      std::string("0101   02001   1") + std::string(12, ' ') + "000" + "\x0C\x1F\x01" + "001 01";
  auto reply = Send(Packet(201, 18, 1, 1, record));
  ASSERT_EQ(reply.size(), 1u);
  // The answer is lost (the packet is sent three times, never confirmed); the handset sends the
  // order again in its next turn, long after.
  TurnOf(202);
  // Polling 202 and then 201 lets the unconfirmed answer's resends run out before the same order
  // comes again.
  TurnOf(201);
  now_ += 700000;  // orders have no time limit while their answer is undelivered
  reply = Send(Packet(201, 18, 1, 1, record));
  EXPECT_EQ(tfiles_.size(), 1u);
  EXPECT_EQ(Collect(201, reply), std::vector<std::string>{G("点菜成功") + std::string(12, ' ')});
  // Delivered: the same order again is a new one.
  TurnOf(201);
  Send(Packet(201, 18, 1, 1, record));
  EXPECT_EQ(tfiles_.size(), 2u);
}

// A repeated query within 30 s is served from the cache. At 31000 ms later the cached answer is
// too old, and the front desk gets a second T-file.
TEST_F(TranslatorTest, OtherRequestsRepeatFromTheCacheForThirtySeconds) {
  answer_ = [](const std::string&) { return "ZDCX 201\r\nbill\r\n"; };
  Collect(201, Send(Packet(201, 26, 1, 1, "0101   ")));
  TurnOf(201);
  EXPECT_EQ(Collect(201, Send(Packet(201, 26, 1, 1, "0101   "))),
            std::vector<std::string>{"bill" + std::string(16, ' ')});
  EXPECT_EQ(tfiles_.size(), 1u);
  TurnOf(201);
  now_ += 31000;
  Collect(201, Send(Packet(201, 26, 1, 1, "0101   ")));
  EXPECT_EQ(tfiles_.size(), 2u);
}

TEST_F(TranslatorTest, ShortMessagesWaitForTheirHandsetsTurn) {
  // QueueShortMessage returns how many handsets took the message: 1 for 202, and 0 for 209, which
  // is on no station.
  EXPECT_EQ(translator_->QueueShortMessage("201 202 " + G("请上菜")), 1);
  EXPECT_EQ(translator_->QueueShortMessage("201 209 nobody"), 0);
  EXPECT_EQ(Handset(1).PendingMessages, 1);
  now_ = link_->NextDeadline() + 1;
  written_.clear();
  link_->Tick();
  // A handset with a pending message is polled with control code 3. Its plain reply fetches a code
  // 28 packet of sender and text, and its confirm passes the turn to 201.
  EXPECT_EQ(written_, std::vector{Control(202, 3)});
  const auto reply = Send(link::BuildShortFrame(202));
  EXPECT_EQ(reply, std::vector{Packet(202, 28, 1, 1, "201" + G("请上菜"))});
  EXPECT_EQ(Handset(1).PendingMessages, 0);
  EXPECT_EQ(Send(Confirm(202)), std::vector{link::BuildShortFrame(201)});
  // Queued messages are delivered without any T-file.
  EXPECT_TRUE(tfiles_.empty());
}

TEST_F(TranslatorTest, ShortMessagesFromTheFrontDeskFile) {
  home_.Write("txt/DX.TXT", "200 201 hello\r\nsecond line\r\n");
  // The message in DX.TXT is queued for 201 and the file is deleted.
  translator_->ReadShortMessages();
  EXPECT_EQ(Handset(0).PendingMessages, 1);
  EXPECT_FALSE(std::filesystem::exists(home_ / "txt/DX.TXT"));
}

TEST_F(TranslatorTest, AHandsetMessageIsConfirmedWithoutWaiting) {
  answer_ = [](const std::string&) { return std::nullopt; };
  // A code 28 packet to another handset is confirmed straight away, not held until the front desk
  // answers.
  const auto reply = Send(Packet(201, 28, 1, 1, "202hello"));
  EXPECT_EQ(reply, std::vector{Confirm(201)});
  EXPECT_EQ(Send(Confirm(201)), std::vector{link::BuildShortFrame(202)});
}

}  // namespace
}  // namespace orvanta::radiohub::translate
