#pragma once
// The message boxes a window shows, so that a presenter asks through it and a test answers.
#include <string>

namespace orvanta::backupkeeper::ui {

inline constexpr char kSystemCaption[] = "系统提示";

enum class BoxIcon { kNone, kInformation, kError };

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void Inform(const std::string& text, const std::string& caption = kSystemCaption,
                      BoxIcon icon = BoxIcon::kNone) = 0;
  // OK/Cancel; true for OK.
  virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
};

}  // namespace orvanta::backupkeeper::ui
