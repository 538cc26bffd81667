#pragma once
// The polling link over all base stations as a state machine: the shell feeds it the bytes each
// port received and the passing of time; it answers with frames to write and, for every complete
// handset request, a call to the dispatcher. It never blocks and owns no port.
//
// Each station runs its own turn: poll the current handset; its frames are checked byte by byte;
// a request in several packets is confirmed packet by packet; the answer goes out a screen (four
// packets) at a time, each packet after the handset confirmed the one before; silence longer than
// the no-answer interval retries (at most twice) or passes the turn to the next handset.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "radiohub/link/station.h"

namespace orvanta::radiohub::link {

struct LinkHooks {
  // Writes a frame to a port (the shell discards the port's queued input first).
  std::function<void(std::size_t port, std::string_view frame)> write;
  // A complete request of the current handset of `port`; the translator answers it through the
  // engine's operations.
  std::function<void(std::size_t port)> dispatch;
  // The frame log ("Tx"/"Rx" and the port name); may be empty.
  std::function<void(std::string_view frame, std::string_view label)> logFrame;
  // Milliseconds on a steady clock.
  std::function<double()> clock;
};

class LinkEngine {
 public:
  static constexpr double kDefaultNoAnswerMs = 60;
  // The time the station needs to pass bytes on: 19200 baud, 10 bits a byte, plus 8 bytes.
  static double TransmissionMs(std::size_t bytes) { return double(bytes + 8) / 960.0 * 1000.0; }

  LinkEngine(std::vector<TMComDcj> stations, LinkHooks hooks);

  std::vector<TMComDcj>& Stations() { return stations_; }
  const std::vector<TMComDcj>& Stations() const { return stations_; }
  TMComDcj& Station(std::size_t port) { return stations_.at(port); }
  TDcjXx& CurrentHandset(std::size_t port);
  double Now() const { return hooks_.clock(); }

  double NoAnswerMs() const { return noAnswerMs_; }
  void SetNoAnswerMs(double ms) { noAnswerMs_ = ms; }

  // --- driven by the shell ---
  // A port that opened (its turn starts with a poll of the current handset) or closed (it is no
  // longer served until it opens again).
  void SetPortOpen(std::size_t port, bool open);
  // Polls the first handset of every open station that has handsets.
  void InitialPoll();
  // Bytes a port received. Bytes that follow a frame the engine answered are dropped, as the
  // port's input queue is discarded before every write.
  void Receive(std::size_t port, std::string_view bytes);
  // Runs the no-answer handling of every station whose interval has run out.
  void Tick();
  // When Tick has something to do next; infinity when no station is served.
  double NextDeadline() const;

  // --- operations on the current handset of a station (the translator's side) ---
  // Writes a frame; the station stays in its state.
  void SendFrame(std::size_t port, std::string frame);
  // Writes a single frame the handset must confirm (a start-up answer, a login result, a message,
  // a confirmation).
  void SendWaiting(std::size_t port, std::string frame);
  // Sends the answer packet at NextPage, if any, and advances NextPage.
  void SendNextPacket(std::size_t port);
  // Makes `pages` the current handset's answer (first screen from the top) and sends its first
  // packet.
  void SendAnswer(std::size_t port, std::vector<std::string> pages);
  // A text wrapped into rows and sent as the current handset's answer.
  void QueueText(std::size_t port, std::string_view text);
  // Link codes 0..4 of the current handset: 3 and 4 resend the previous or the next screen. True
  // when the code was one of these (handled), false for requests.
  bool ScreenNavigation(std::size_t port);
  // Ends the current handset's turn and polls the next one.
  void AdvanceHandset(std::size_t port);
  // Silence or a bad frame: retry the last exchange or pass the turn on.
  void NoAnswer(std::size_t port);

  // The next answer packet of the current handset as a data frame.
  std::string BuildDataFrame(std::size_t port);
  std::uint64_t DataFramesBuilt() const { return dataFramesBuilt_; }

 private:
  bool Served(const TMComDcj& station) const { return station.Open && !station.Handsets.empty(); }
  void HandleFrame(std::size_t port, std::string_view frame);
  // True when the frame completed a request.
  bool HandleRequestFrame(std::size_t port, std::string_view frame);
  void HandleConfirmFrame(std::size_t port, std::string_view frame);
  void AfterConfirm(std::size_t port);
  void LogFrame(std::string_view frame, std::string_view direction, const TMComDcj& station);

  std::vector<TMComDcj> stations_;
  LinkHooks hooks_;
  double noAnswerMs_ = kDefaultNoAnswerMs;
  std::uint64_t dataFramesBuilt_ = 0;
};

}  // namespace orvanta::radiohub::link
