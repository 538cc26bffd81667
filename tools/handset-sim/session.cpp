/*
 * Reads session lines into SessionCommands and runs them in order against a BaseStation.
 * ParseSessionLine splits a line into blank-separated words and picks the command's kind;
 * SessionRunner keeps the commands in a queue, and Advance runs them from the front, stopping at
 * the first wait, expect or idle not yet met. waitingSince_ marks when the front command began to
 * wait and is cleared when it is met or times out. NextCheck tells the caller when to call Advance
 * again.
 */
#include "session.h"

#include <sstream>

#include "text/gbk_width.h"

namespace orvanta::handsetsim {
namespace {

// Expect and idle are checked again at this interval, since the state they test changes only as
// line bytes arrive.
constexpr auto kCheckEvery = std::chrono::milliseconds(20);

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

std::optional<SessionCommand> ParseSessionLine(const std::string& line, std::string* error) {
  SessionCommand c;
  c.line = line;
  const std::vector<std::string> words = Words(line);
  // Blank lines and lines starting with "#" become kNothing, which Advance skips.
  if (words.empty() || words[0][0] == '#') return c;
  if (words[0] == "quit") {
    c.kind = SessionCommand::Kind::kQuit;
    return c;
  }
  if (words[0] == "wait") {
    const int ms = words.size() == 2 ? text::IntDef(words[1], -1) : -1;
    if (ms < 0) {
      *error = "usage: wait MILLISECONDS";
      return std::nullopt;
    }
    c.kind = SessionCommand::Kind::kWait;
    c.pause = std::chrono::milliseconds(ms);
    return c;
  }
  // Every other line starts with a handset number; whether that handset exists is checked only
  // when the command runs.
  c.handset = text::IntDef(words[0], -1);
  if (c.handset < 1 || c.handset > 253 || words.size() < 2) {
    *error = "a line starts with a handset number (1-253) and what it does, or wait/quit";
    return std::nullopt;
  }
  const std::string& verb = words[1];
  if (verb == "expect") {
    c.kind = SessionCommand::Kind::kExpect;
    // The text is taken from the raw line after the first "expect", so inner blanks are kept: "201
    // expect 开台 成功" waits for "开台 成功".
    const std::size_t at = line.find("expect") + 6;
    c.text = std::string(text::Trim(line.substr(at)));
    if (c.text.empty()) {
      *error = "usage: HANDSET expect TEXT";
      return std::nullopt;
    }
  } else if (verb == "holds") {
    c.kind = SessionCommand::Kind::kHolds;
    // `count` carries the table here; 0 means all tables.
    c.count = 0;
    if (words.size() >= 3) {
      c.count = DownloadTableByName(words[2]);
      if (c.count == 0) {
        *error = "usage: HANDSET holds [TABLE] (2-11 or a name such as 菜品)";
        return std::nullopt;
      }
    }
  } else if (verb == "idle") {
    c.kind = SessionCommand::Kind::kIdle;
  } else if (verb == "fault") {
    const std::optional<Fault> fault = words.size() >= 3 ? FaultByName(words[2]) : std::nullopt;
    // A count that is not a number gives 0, which is rejected with the usage.
    c.count = words.size() >= 4 ? text::IntDef(words[3], 0) : 1;
    if (!fault || c.count < 1) {
      *error = "usage: HANDSET fault checksum|drop|silent|duplicate|noise|miss|refuse [COUNT]";
      return std::nullopt;
    }
    c.kind = SessionCommand::Kind::kFault;
    c.fault = *fault;
  } else {
    c.kind = SessionCommand::Kind::kKey;
    c.words.assign(words.begin() + 1, words.end());
  }
  return c;
}

SessionRunner::SessionRunner(BaseStation& station, std::function<void(const std::string&)> say,
                             std::chrono::milliseconds bound)
    : station_(station), say_(std::move(say)), bound_(bound) {}

void SessionRunner::Add(SessionCommand command) { commands_.push_back(std::move(command)); }

std::optional<SessionRunner::Clock::time_point> SessionRunner::NextCheck() const {
  // Nothing waits, so no time is given and the caller may block until input arrives.
  if (!waitingSince_ || commands_.empty()) return std::nullopt;
  const SessionCommand& c = commands_.front();
  if (c.kind == SessionCommand::Kind::kWait) return *waitingSince_ + c.pause;
  // An expect or idle is checked again after 20 ms, but no later than the end of its bound, so a
  // timeout is reported on time.
  return std::min(Clock::now() + kCheckEvery, *waitingSince_ + bound_);
}

SessionRunner::State SessionRunner::Advance(Clock::time_point now) {
  using Kind = SessionCommand::Kind;
  // Once quit is reached, later commands stay queued and every call returns kDone.
  while (!quit_ && !commands_.empty()) {
    const SessionCommand& c = commands_.front();
    switch (c.kind) {
      case Kind::kNothing:
        break;
      case Kind::kQuit:
        quit_ = true;
        break;
      case Kind::kKey: {
        std::string error;
        // A command that cannot run is dropped before kFailed is returned, so the next Advance
        // goes on with the command after it.
        if (!station_.Key(c.handset, c.words, &error)) {
          say_(c.line + ": " + error);
          commands_.pop_front();
          return State::kFailed;
        }
        break;
      }
      case Kind::kFault:
        if (!station_.AddFault(c.handset, c.fault, c.count)) {
          say_(c.line + ": no such handset");
          commands_.pop_front();
          return State::kFailed;
        }
        break;
      case Kind::kHolds:
        if (!station_.ShowHeld(c.handset, c.count)) {
          say_(c.line + ": no such handset");
          commands_.pop_front();
          return State::kFailed;
        }
        break;
      case Kind::kWait:
      case Kind::kExpect:
      case Kind::kIdle: {
        // The wait starts when the runner first reaches the command, not when it was added, so
        // "wait 500" pauses 500 ms after the commands before it are done.
        if (!waitingSince_) waitingSince_ = now;
        bool met = false;
        if (c.kind == Kind::kWait) {
          met = now >= *waitingSince_ + c.pause;
        } else if (c.kind == Kind::kExpect) {
          met = station_.ShownSinceKeyed(c.handset).find(c.text) != std::string::npos;
        } else {
          met = station_.Idle(c.handset);
        }
        // A wait never fails; an expect or idle fails once the bound has passed since it began to
        // wait, e.g. 30 s with the default --timeout.
        if (!met && c.kind != Kind::kWait && now >= *waitingSince_ + bound_) {
          // bound_ is in milliseconds, so dividing by 1000 gives whole seconds: 30000 gives "30
          // s".
          say_(c.line + ": not met within " + std::to_string(bound_.count() / 1000) + " s");
          waitingSince_.reset();
          commands_.pop_front();
          return State::kFailed;
        }
        if (!met) return State::kWaiting;
        waitingSince_.reset();
        break;
      }
    }
    commands_.pop_front();
  }
  return quit_ ? State::kDone : State::kReady;
}

}  // namespace orvanta::handsetsim
