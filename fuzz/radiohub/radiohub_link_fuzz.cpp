// Feeds arbitrary bytes, in arbitrary chunks and with time passing in between, to the polling
// link of a station with three handsets whose requests are answered with text taken from the
// input. Checks that every frame written is whole (start byte, end byte, nothing framing inside),
// that reception and assembly stay bounded, and that the frame check agrees with the receiver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "radiohub/link/answer_layout.h"
#include "radiohub/link/frame_receiver.h"
#include "radiohub/link/link_engine.h"
#include "radiohub/link/wire_format.h"

namespace {

using namespace orvanta::radiohub::link;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckWrittenFrame(std::string_view frame) {
  Check(frame.size() >= 4);
  Check(static_cast<unsigned char>(frame.front()) == kFrameStart);
  Check(static_cast<unsigned char>(frame.back()) == kFrameEnd);
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
    const auto b = static_cast<unsigned char>(frame[i]);
    Check(b != kFrameStart && b != kFrameEnd);
  }
  std::uint8_t handset = 0;
  Check(FrameAddress(frame, &handset));
  Check(ParseFrame(handset, frame).ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned seed = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The answer text comes from the tail of the input, as an R-file from a hostile front desk.
  const std::string answerText(input.substr(input.size() / 2));

  double now = 1000;
  std::vector<TMComDcj> stations(1);
  stations[0].PortName = "Com1";
  stations[0].Open = true;
  for (const char* n : {"201", "202", "7"}) {
    TDcjXx h;
    h.MachineNo = n;
    stations[0].Handsets.push_back(h);
  }
  LinkEngine* engine = nullptr;
  LinkHooks hooks;
  hooks.write = [](std::size_t, std::string_view frame) { CheckWrittenFrame(frame); };
  hooks.clock = [&now] { return now; };
  hooks.dispatch = [&](std::size_t port) {
    TDcjXx& h = engine->CurrentHandset(port);
    if (h.CurrentCode == 0) return;
    if (h.CurrentCode > 4) h.AnswerCode = h.CurrentCode;
    if (engine->ScreenNavigation(port)) return;
    if (seed & 1) {
      engine->SendAnswer(port, BuildAnswerPackets({answerText, answerText.substr(0, 7)}));
    } else {
      engine->QueueText(port, answerText);
    }
  };
  LinkEngine link(std::move(stations), std::move(hooks));
  engine = &link;
  link.InitialPoll();

  FrameReceiver receiver;
  for (std::size_t at = 0; at < input.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t chunk = 1 + (seed >> 16) % 23;
    const std::string_view piece = input.substr(at, chunk);
    link.Receive(0, piece);
    at += chunk;
    if ((seed >> 8) % 3 == 0) {
      now += double((seed >> 4) % 200);
      link.Tick();
    }
    const TMComDcj& station = link.Station(0);
    Check(station.RxBuffer.Frame().size() <= kMaxReceivedFrame + 1);
    Check(station.Assembled.size() <= 255 * kMaxFrameData);
    Check(station.CurHandset < station.Handsets.size());
    for (const TDcjXx& h : station.Handsets) {
      Check(h.Pages.size() <= kMaxAnswerPackets);
      for (const std::string& page : h.Pages) Check(page.size() <= kPacketBytes);
    }

    // The receiver and the frame check on their own: a frame that checks out is as long as its
    // kind says.
    for (char b : piece) {
      if (receiver.Feed(b) != FrameReceiver::Step::kComplete) continue;
      std::uint8_t handset = 0;
      const std::string frame(receiver.Frame());
      receiver.Clear();
      if (!FrameAddress(frame, &handset)) continue;
      const ParsedFrame parsed = ParseFrame(handset, frame);
      if (!parsed.ok) continue;
      switch (parsed.kind) {
        case FrameKind::kShort:
          Check(frame.size() == 4);
          break;
        case FrameKind::kControl:
          Check(frame.size() == 6);
          break;
        case FrameKind::kData:
          Check(frame.size() == parsed.payload.size() + 8 && parsed.payload.size() >= 2);
          break;
      }
    }
  }
  return 0;
}
