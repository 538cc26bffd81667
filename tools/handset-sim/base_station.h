#pragma once
// A base station with its handsets, as radiohub meets them on the serial line: each handset
// answers the frames addressed to it, sends what its waiter keyed in when it is polled (in
// packets, each after radiohub's confirmation), confirms answer packets, and shows answers screen
// by screen. Faults can be injected per handset. Everything is bytes in, bytes out: the tool's
// main loop moves them to and from the pseudo-terminal.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air_frames.h"
#include "handset_requests.h"
#include "platform/clock.h"

namespace orvanta::handsetsim {

enum class Fault {
  kBadChecksum,  // the next data frame sent carries a wrong check byte
  kDropByte,     // the next frame sent loses a byte in its middle
  kSilent,       // the next frame addressed to the handset gets no reply
  kDuplicate,    // the next answer is lost: never confirmed, the request is sent again
  kNoise,        // line noise before the next frame sent
  kMissRecord,   // the next download record broadcast is not heard
  kRefuse,       // the next download question is answered with code 33 (not taken)
};

// "checksum", "drop", "silent", "duplicate", "noise", "miss", "refuse".
std::optional<Fault> FaultByName(std::string_view name);

// The lookup tables a handset keeps, by their index in downloads (2..11): "菜品", "菜品类别", ...
const char* DownloadTableName(int index);
// The index of a table given by its index or its name; 0 when neither.
int DownloadTableByName(const std::string& word);

class BaseStation {
 public:
  // Receives what a handset shows, and the frame log when wanted (UTF-8 lines).
  using Show = std::function<void(const std::string& line)>;

  BaseStation(const std::vector<int>& handsets, platform::Clock clock, Show show,
              Show frameLog = {});

  // Bytes from radiohub; returns the bytes the handsets send back.
  std::string Receive(std::string_view bytes);

  // Queues a request keyed in on a handset (the words of BuildRequest). False with the reason in
  // `error` for an unknown handset or words that make no request.
  bool Key(int handset, const std::vector<std::string>& words, std::string* error);
  bool AddFault(int handset, Fault fault, int count);

  bool Has(int handset) const { return handsets_.count(handset) != 0; }
  // Whether the handset has nothing queued or in progress.
  bool Idle(int handset) const;
  // Everything the handset showed since its last keyed request (UTF-8).
  std::string ShownSinceKeyed(int handset) const;
  // The rows (GBK, 20 bytes each) of the last answer screen the handset showed.
  std::vector<std::string> LastScreen(int handset) const;
  bool LoggedIn(int handset) const;
  // Whether the handset has sent its whole request and waits for the answer.
  bool AwaitingAnswer(int handset) const;

  // What a handset holds from downloads: table index (2..11) -> record number -> record (GBK).
  using Tables = std::map<int, std::map<int, std::string>>;
  const Tables* Held(int handset) const;
  bool Downloading(int handset) const;
  // Shows what the handset holds: one line per table, or every record of `table` (0: all
  // tables as counts only). False for an unknown handset.
  bool ShowHeld(int handset, int table);

 private:
  struct Handset {
    int number = 0;
    std::string waiter;  // logged-in employee (UTF-8)
    bool loggedIn = false;
    std::deque<HandsetRequest> queue;
    std::optional<HandsetRequest> current;
    std::size_t packetsSent = 0;
    int attempts = 0;  // times the current request was begun
    bool awaitingAnswer = false;
    bool lostAnswer = false;  // the answer is being ignored; the request goes again when polled
    std::string lastSent;
    std::map<int, std::string> answer;  // packet number -> data of the current answer
    int answerTotal = 0;
    std::vector<std::string> lastScreen;
    std::string shown;  // since the last keyed request
    std::map<Fault, int> faults;
    // Downloads: woken by code 35 until the end frame (code 4).
    bool downloading = false;
    Tables held;
    bool lastRecordGood = false;  // the last record broadcast arrived whole and was kept
    std::size_t recordsHeard = 0;
  };

  std::string OnFrame(Handset& h, const AirFrame& frame);
  // A record broadcast to every handset of the station.
  void OnBroadcast(const AirFrame& frame);
  // Frames to a handset in download mode; nullopt when the frame is not about the download.
  std::optional<std::string> OnDownloadFrame(Handset& h, const AirFrame& frame);
  std::string SendNextPacket(Handset& h);
  std::string OnAnswerPacket(Handset& h, const AirFrame& frame);
  void Done(Handset& h);
  void Display(Handset& h, const std::string& line);
  std::string Emit(Handset& h, std::string frame);
  bool TakeFault(Handset& h, Fault fault);

  std::map<int, Handset> handsets_;
  platform::Clock clock_;
  Show show_;
  Show frameLog_;
  FrameCutter cutter_;
  unsigned noiseSeed_ = 12345;
};

}  // namespace orvanta::handsetsim
