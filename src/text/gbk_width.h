#pragma once
// Width helpers over GBK bytes. Positions and widths are byte counts; a double-byte character
// (text/gbk_char.h) is never split.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::text {

// `count` bytes from the 1-based position `start`, keeping only whole characters. Characters are
// counted from the start of the text, and one that straddles either edge is dropped, also when
// the range reaches past the end.
std::string CopyWhole(std::string_view text, int start, int count);

// Exactly `width` bytes (for a one-byte fill): a longer text is cut with CopyWhole, a shorter one
// is padded on the right with `fill`.
std::string FitWidth(std::string_view text, char fill, int width);
inline std::string FitWidth(std::string_view text, int width) { return FitWidth(text, ' ', width); }

// Puts `fill` in front until the text has at least `width` bytes; never cuts.
std::string PadLeft(std::string_view text, char fill, int width);

// Pieces between separators; empty pieces only with keepEmpty. A trailing separator never yields
// a final empty piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   bool keepEmpty = false);

// Removes bytes up to and including the blank (control characters and spaces) at both ends.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// The bytes of a fixed column (1-based first byte, width in bytes); empty past the line's end.
std::string_view RawColumn(std::string_view line, int first, int width);
// The same column trimmed of spaces.
inline std::string_view Column(std::string_view line, int first, int width) {
  return Trim(RawColumn(line, first, width));
}
// From the 1-based first byte to the end of the line (at most `maxWidth` bytes).
std::string_view ColumnToEnd(std::string_view line, int first, int maxWidth = 1 << 30);

// The value of a decimal text (leading and trailing blanks allowed), `fallback` when it does not
// parse completely.
double FloatDef(std::string_view text, double fallback);
// The value of a decimal integer text (blanks allowed around it), `fallback` when it does not parse
// or does not fit 32 bits.
int IntDef(std::string_view text, int fallback);

// ASCII-only case folding: GBK trail bytes may fall in the ASCII letter range, so only
// single-byte characters are folded.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace orvanta::text
