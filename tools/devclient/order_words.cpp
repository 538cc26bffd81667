/*
 * Turns command words into one device request. BuildOrderRequest reads the verb and, for payorder,
 * collects the leading cash=, pay= and card= words. It parses each remaining word with ReadWord
 * into a Word and renders it as an item with OrderItem or CancelItem. Split breaks words on ':'
 * for options and on '/' for set meals. Order numbers come from a local copy of `nextNumber`
 * through NumberOf and are written back only once the whole request is built, so a word that fails
 * to read leaves the counter unchanged.
 */
#include "order_words.h"

#include <string_view>

namespace orvanta::devclient {
namespace {

// Keeps empty pieces: "a::b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result always has at least one element.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

Field Positional(int position, std::string value) {
  Field field;
  field.name = "f" + std::to_string(position);
  field.value = std::move(value);
  return field;
}

// "CODE[xQTY]" and its options "key=value"; the keys allowed are in `keys`.
struct Word {
  std::string code;
  std::string quantity = "1";
  std::vector<std::pair<std::string, std::string>> options;

  // Returns the value of the first option with `key`, so a repeated key keeps its first value;
  // `fallback` when there is none.
  std::string Option(const std::string& key, std::string fallback = {}) const {
    for (const auto& [k, v] : options) {
      if (k == key) return v;
    }
    return fallback;
  }
};

// The first ':' piece is split at its last 'x': "09001x2" gives code "09001" and quantity "2".
// Without an 'x' the whole piece is the code and the quantity stays "1". Each later piece must be
// a one-letter key found in `keys`, then '=' and a value. The first bad piece sets `error` and
// returns false, leaving `word` partly filled.
bool ReadWord(const std::string& text, std::string_view keys, Word* word, std::string* error) {
  const std::vector<std::string> parts = Split(text, ':');
  // front() always exists because Split never returns an empty vector.
  const std::string& head = parts.front();
  const std::size_t x = head.rfind('x');
  word->code = head.substr(0, x);
  if (x != std::string::npos) word->quantity = head.substr(x + 1);
  if (word->code.empty()) {
    *error = "no code in: " + text;
    return false;
  }
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    const std::string key = parts[i].substr(0, eq);
    if (eq == std::string::npos || key.size() != 1 || keys.find(key) == std::string_view::npos) {
      *error = "unknown option \"" + parts[i] + "\" in: " + text;
      return false;
    }
    word->options.emplace_back(key, parts[i].substr(eq + 1));
  }
  return true;
}

// An n= option is used as given and consumes no number; otherwise the counter is used and
// advanced, so 7 yields "7" and leaves 8.
std::string NumberOf(const Word& word, long long* nextNumber) {
  std::string given = word.Option("n");
  if (!given.empty()) return given;
  return std::to_string((*nextNumber)++);
}

// One item of adddish: attributes as devices send them.
Field OrderItem(const Word& word, long long* nextNumber, bool setHead, bool setMember) {
  // Every item carries the same eight attributes in this order, empty when the option is absent;
  // an explicit p= wins even for a set's choice.
  Field item;
  item.name = "item";
  auto add = [&item](const char* name, std::string value) {
    item.attributes.emplace_back(name, std::move(value));
  };
  add("uid", NumberOf(word, nextNumber));
  add("gds", word.code);
  add("qty", word.quantity);
  add("tasteid", word.Option("t"));
  add("danw", word.Option("u"));
  // A set's choices are paid with the set: their own price is 0 unless given.
  add("price", word.Option("p", setMember ? "0" : "-1"));
  add("chucfs", word.Option("c"));
  add("addamt", word.Option("a"));
  if (setHead) add("Set", "1");
  if (setHead || setMember) add("Exp", "1");
  return item;
}

// One item of deldish: positional children (line, number, name, quantity, -, reason).
Field CancelItem(const Word& word, long long* nextNumber) {
  Field item;
  item.name = "item";
  // The name falls back to the LINE word itself when d= is absent; NumberOf runs here, so each
  // cancelled line consumes a number unless it gives n=.
  const std::string values[] = {
      word.code,       NumberOf(word, nextNumber), word.Option("d", word.code), word.quantity, "",
      word.Option("r")};
  int position = 0;
  for (const std::string& value : values) item.children.push_back(Positional(++position, value));
  return item;
}

}  // namespace

bool IsOrderWord(const std::string& word) {
  return word == "order" || word == "cancel" || word == "payorder";
}

bool BuildOrderRequest(const std::vector<std::string>& words, long long* nextNumber,
                       DeviceRequest* request, std::string* error) {
  const std::string& verb = words.at(0);
  // Both order and payorder build dishes; only cancel reads lines.
  const bool order = verb != "cancel";
  const bool pay = verb == "payorder";
  // payorder's settlement words come before its dishes.
  std::size_t first = 3;
  std::vector<Field> settlement;
  if (pay) {
    const std::pair<const char*, const char*> names[] = {
        {"cash=", "cash"}, {"pay=", "pay"}, {"card=", "cardid"}};
    // Each word is tried against all three prefixes, and a repeated prefix adds a second field of
    // that name. The first word matching none ends the settlement words. Example: "payorder 5 01
    // cash=100 card=88 09001" gives two settlement fields and dishes from words[5] on.
    for (; first < words.size(); ++first) {
      bool named = false;
      for (const auto& [prefix, name] : names) {
        if (!words[first].starts_with(prefix)) continue;
        Field field;
        field.name = name;
        field.value = words[first].substr(std::string_view(prefix).size());
        settlement.push_back(std::move(field));
        named = true;
      }
      if (!named) break;
    }
  }
  // At least one word must remain after the table, the waiter and any settlement words; payorder
  // with two settlement words therefore needs six words.
  if (words.size() < first + 1) {
    *error = verb + " needs a table, a waiter and at least one " + (order ? "dish" : "line");
    return false;
  }
  request->cmd = pay ? "payadddish" : order ? "adddish" : "deldish";
  // f1 carries the table and f3 the waiter; f2 and f4 stay empty.
  request->fields = {Positional(1, words[1]), Positional(2, ""), Positional(3, words[2]),
                     Positional(4, "")};
  // payadddish carries its items as the seventh field.
  if (pay) request->fields.insert(request->fields.end(), {Positional(5, ""), Positional(6, "")});
  Field items;
  items.name = "items";
  // A local counter, so a failure below leaves *nextNumber untouched.
  long long number = *nextNumber;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!order) {
      Word line;
      if (!ReadWord(words[i], "drn", &line, error)) return false;
      items.children.push_back(CancelItem(line, &number));
      continue;
    }
    // A dish word with '/' is a set: "09001/02002" becomes the head 09001 and one choice 02002. A
    // word without '/' is a single plain item.
    const std::vector<std::string> parts = Split(words[i], '/');
    for (std::size_t p = 0; p < parts.size(); ++p) {
      Word dish;
      if (!ReadWord(parts[p], "tupcan", &dish, error)) return false;
      const bool set = parts.size() > 1;
      items.children.push_back(OrderItem(dish, &number, set && p == 0, set && p > 0));
    }
  }
  // Settlement fields follow the items, in the order they were written.
  request->fields.push_back(std::move(items));
  for (Field& field : settlement) request->fields.push_back(std::move(field));
  *nextNumber = number;
  return true;
}

}  // namespace orvanta::devclient
