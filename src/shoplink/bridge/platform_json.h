#pragma once
// Reading the online platform's JSON answers: bounded parsing (size and nesting) and the member
// rules the order and payment documents share.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvanta::shoplink::bridge {

// An answer that cannot be used: not JSON, too big or too deep, a member missing or of a type
// that cannot be read. what() says which, in a form fit for the log.
class PlatformDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform's documents are a few levels deep and a few kilobytes; these bounds keep a broken
// or hostile answer from exhausting memory or the stack.
inline constexpr std::size_t kMaxAnswerBytes = 8u << 20;
inline constexpr int kMaxAnswerDepth = 32;

// Parses an answer. Throws PlatformDataError for text that is not JSON, longer than
// kMaxAnswerBytes or nested deeper than kMaxAnswerDepth.
nlohmann::json ParseAnswer(std::string_view text);

// A member read as text: a string as it is, a number as its decimal text, true/false as words,
// null as empty text. A missing member, an object or an array throws PlatformDataError naming
// `what` and the member.
std::string TextMember(const nlohmann::json& object, const char* key, std::string_view what);
// TextMember for a member that may be missing: empty text then.
std::string OptionalTextMember(const nlohmann::json& object, const char* key,
                               std::string_view what);
// A member read as a whole number: a number (a fraction is cut off), or a text holding one
// (blanks allowed around it); null and empty text read as 0. Anything else, and numbers outside
// the 32-bit range, throw PlatformDataError.
int IntMember(const nlohmann::json& object, const char* key, std::string_view what);

}  // namespace orvanta::shoplink::bridge
