#pragma once
// The wait box "提示": a small window with an animation and one line of text that a long piece of
// work (the catalogue import, the online uploads) shows while it runs.
#include <string>

namespace orvanta::shoplink::ui {

inline constexpr char kWaitCaption[] = "提示";
inline constexpr char kWaitText[] = "请等待.....";

class WaitView {
 public:
  virtual ~WaitView() = default;
  // Shows the box with `text` and paints it at once (the work that follows holds the thread).
  virtual void Show(const std::string& text = kWaitText) = 0;
  // Changes the line while the box is shown, painted at once.
  virtual void UpdateMsg(const std::string& text) = 0;
  virtual void Close() = 0;
};

}  // namespace orvanta::shoplink::ui
