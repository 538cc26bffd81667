#pragma once
// Settings every exchange needs: where the txt folder is, the DEBUG and AUTOREADR1 switches and
// how long to wait for the front desk.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace orvanta::exchange {

// The front desk answers by message; these bounds only end a wait that gets no answer.
struct WaitBounds {
  std::chrono::milliseconds device{150050};        // 3001 polls of 50 ms
  std::chrono::milliseconds deviceAutoRead{3000};  // AUTOREADR1: 60 polls of 50 ms
  std::chrono::milliseconds relay{150500};         // t0 relay: 301 polls of 500 ms
  std::chrono::milliseconds relayAutoRead{30500};  // t0 relay with AUTOREADR1: 61 polls
};

struct ExchangeOptions {
  std::filesystem::path programFolder;
  bool debug = false;       // DEBUG: log command files, canned R-files per command word
  bool autoReadR1 = false;  // AUTOREADR1: the short bounds
  WaitBounds bounds;
};

// Receives DEBUG logging of command files; the shell passes DailyLog::AppendFileText.
using FileTextLogger = std::function<void(std::string_view header, std::string_view fileText)>;

}  // namespace orvanta::exchange
