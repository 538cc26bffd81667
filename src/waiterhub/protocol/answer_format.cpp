#include "waiterhub/protocol/answer_format.h"

#include "text/gbk_width.h"

namespace orvanta::waiterhub::protocol {

std::string StripIndentation(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ' ') {
      out += text[i++];
      continue;
    }
    std::size_t run = text.find_first_not_of(' ', i);
    if (run == std::string_view::npos) run = text.size();
    std::size_t blanks = run - i;
    if (run < text.size() && text[run] == '<') {
      for (std::size_t rule : {9u, 6u, 3u}) {
        if (blanks >= rule) blanks -= rule;
      }
    }
    out.append(blanks, ' ');
    i = run;
  }
  return out;
}

void SpaceBeforeDeclarationEnd(std::string& text) {
  for (std::size_t at = text.find("\"?>"); at != std::string::npos;
       at = text.find("\"?>", at + 2)) {
    text.insert(at + 1, 1, ' ');
  }
}

std::string DescribeText(std::string_view message) {
  constexpr int kFirstPart = 40;
  constexpr int kLastByte = 295;
  std::string describe = text::CopyWhole(message, 1, kFirstPart);
  if (describe.size() < message.size()) {
    const int from = static_cast<int>(describe.size()) + 1;
    // Whole characters only: CopyWhole counts from the start of the text and drops a character
    // that straddles byte 295 (cutting the text there first would keep its lead byte).
    std::string rest = text::CopyWhole(message, from, kLastByte - from + 1);
    if (!rest.empty()) {
      describe += ' ';
      describe += rest;
    }
  }
  return describe;
}

}  // namespace orvanta::waiterhub::protocol
