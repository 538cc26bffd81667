#pragma once
// The one place where text changes encoding. Files, command files and the radio wire are GBK
// (code page 936); windows and the online platform speak UTF-8; some devices send UTF-16LE.
#include <string>
#include <string_view>

namespace orvanta::text {

// Bytes that are not valid GBK become U+FFFD; the rest of the text is kept.
std::string GbkToUtf8(std::string_view gbk);
// Characters that GBK cannot hold become '?'; invalid UTF-8 bytes become '?'.
std::string Utf8ToGbk(std::string_view utf8);
// UTF-16LE bytes (no byte-order mark expected; an odd last byte is dropped) to GBK.
std::string Utf16LeToGbk(std::string_view utf16le);
std::string GbkToUtf16Le(std::string_view gbk);
std::string Utf16LeToUtf8(std::string_view utf16le);
std::string Utf8ToUtf16Le(std::string_view utf8);

// True when every byte sequence of the text is valid GBK.
bool IsValidGbk(std::string_view gbk);

// The first character of UTF-8 text that GBK cannot hold (an invalid byte counts as one), as
// UTF-8; empty when GBK holds the whole text. Fields that go to the front desk are checked with it
// before they are stored.
std::string FirstCharNotInGbk(std::string_view utf8);

}  // namespace orvanta::text
