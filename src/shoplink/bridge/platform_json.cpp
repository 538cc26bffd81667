#include "shoplink/bridge/platform_json.h"

#include <cmath>
#include <limits>

#include "shoplink/store/shop_log.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::bridge {

namespace {

using nlohmann::json;

std::string Where(std::string_view what, const char* key) {
  return std::string(what) + " member \"" + key + "\"";
}

const json& Member(const json& object, const char* key, std::string_view what) {
  const auto found = object.find(key);
  if (found == object.end()) throw PlatformDataError(Where(what, key) + " is missing");
  return *found;
}

std::string AsText(const json& value, std::string_view what, const char* key) {
  switch (value.type()) {
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::null:
      return {};
    case json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return value.dump();
    default:
      throw PlatformDataError(Where(what, key) + " is " + value.type_name() +
                              ", not text or a number");
  }
}

// True when containers ([ and {) nest more than `limit` deep anywhere in the text. One pass over
// the bytes, outside strings only; the text need not be JSON (the parse says so afterwards).
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped byte cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

json ParseAnswer(std::string_view text) {
  if (text.size() > kMaxAnswerBytes) {
    throw PlatformDataError("answer of " + std::to_string(text.size()) + " bytes is too big");
  }
  // The depth is checked before parsing and the parse takes no callback: nlohmann's callback
  // parser looks through the enclosing container for a discarded value after every object it
  // closes, which makes a long list of objects quadratic in its length.
  if (NestsDeeperThan(text, kMaxAnswerDepth)) {
    throw PlatformDataError("answer nests deeper than " + std::to_string(kMaxAnswerDepth) +
                            " levels");
  }
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    throw PlatformDataError("answer is not JSON: " + store::ForLog(e.what()));
  }
}

std::string TextMember(const json& object, const char* key, std::string_view what) {
  return AsText(Member(object, key, what), what, key);
}

std::string OptionalTextMember(const json& object, const char* key, std::string_view what) {
  const auto found = object.find(key);
  return found == object.end() ? std::string() : AsText(*found, what, key);
}

int IntMember(const json& object, const char* key, std::string_view what) {
  const json& value = Member(object, key, what);
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  switch (value.type()) {
    case json::value_t::null:
      return 0;
    case json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      if (number >= kMin && number <= kMax) return static_cast<int>(number);
      break;
    }
    case json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(kMax)) return static_cast<int>(number);
      break;
    }
    case json::value_t::number_float: {
      const double number = std::trunc(value.get<double>());
      if (std::isfinite(number) && number >= kMin && number <= kMax) {
        return static_cast<int>(number);
      }
      break;
    }
    case json::value_t::string: {
      const std::string& textValue = value.get_ref<const std::string&>();
      if (text::Trim(textValue).empty()) return 0;
      constexpr int kNotANumber = kMin;
      const int number = text::IntDef(textValue, kNotANumber);
      // IntDef cannot tell the smallest int from a failure: ask once more with another fallback.
      if (number != kNotANumber || text::IntDef(textValue, 0) == kNotANumber) return number;
      throw PlatformDataError(Where(what, key) + " is not a whole number: \"" +
                              store::ForLog(textValue, 40) + "\"");
    }
    default:
      throw PlatformDataError(Where(what, key) + " is " + value.type_name() +
                              ", not a whole number");
  }
  throw PlatformDataError(Where(what, key) + " is out of range: " + value.dump());
}

}  // namespace orvanta::shoplink::bridge
