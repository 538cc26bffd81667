/*
 * Turns a command line already split into words into a device request for the bill, card and
 * payment commands. kUsages is the one table of verbs and argument counts: IsBillWord only looks a
 * verb up in it, and BuildBillRequest checks the count against it before choosing the command and
 * laying out its fields, positional ones named f1, f2 and so on through At, and named ones through
 * Named.
 */
#include "bill_words.h"

#include <utility>

namespace orvanta::devclient {
namespace {

Field Named(std::string name, std::string value) {
  Field field;
  field.name = std::move(name);
  field.value = std::move(value);
  return field;
}

// Positional fields are named by their place, so At(3, x) yields a field named f3.
Field At(int position, std::string value) {
  return Named("f" + std::to_string(position), std::move(value));
}

// An argument that was not given becomes an empty value, so "readcard 5 C7 pw" sends an empty f3.
std::string Arg(const std::vector<std::string>& words, std::size_t i) {
  return i < words.size() ? words[i] : std::string();
}

struct Usage {
  const char* word;
  std::size_t least, most;  // arguments after the word
  const char* text;
};

constexpr Usage kUsages[] = {
    {"bill", 1, 1, "bill TABLE"},
    {"readcard", 3, 4, "readcard TABLE CARD PASSWORD [ID]"},
    {"paycards", 2, 64, "paycards TABLE AMOUNT[@CARD]... [id=ID]"},
    {"sharebill", 2, 4, "sharebill WAITER TABLE [P1 [P2]]"},
    {"qrpage", 2, 2, "qrpage WAITER TABLE"},
    {"evaluate", 5, 6, "evaluate TABLE OVERALL TASTE SERVICE AMBIENCE [SUGGESTION]"},
    {"qrpay", 2, 4, "qrpay TABLE AMOUNT [ID [PUSHID]]"},
    {"checkqr", 3, 3, "checkqr TABLE ALIGOODID WXGOODID"},
};

}  // namespace

bool IsBillWord(const std::string& word) {
  for (const Usage& usage : kUsages) {
    if (word == usage.word) return true;
  }
  return false;
}

bool BuildBillRequest(const std::vector<std::string>& words, DeviceRequest* request,
                      std::string* error) {
  // words.at(0) throws std::out_of_range on an empty list, so callers pass at least the verb.
  const std::string& verb = words.at(0);
  const Usage* usage = nullptr;
  for (const Usage& u : kUsages) {
    if (verb == u.word) usage = &u;
  }
  const std::size_t count = words.size() - 1;
  // Example: "qrpage W1" has one argument against a least of two and fails with "usage: qrpage
  // WAITER TABLE"; a verb not in the table fails with "usage: " and the verb itself.
  if (!usage || count < usage->least || count > usage->most) {
    *error = std::string("usage: ") + (usage ? usage->text : verb.c_str());
    return false;
  }
  // From here the request is changed, so a paycards failure below leaves its cmd set and its
  // fields cleared.
  std::vector<Field>& f = request->fields;
  f.clear();
  if (verb == "bill") {
    request->cmd = "deskdetail";
    f = {Named("deskid", words[1])};
  } else if (verb == "readcard") {
    request->cmd = "cardxiaof";
    f = {At(1, ""), At(2, words[1]), At(3, Arg(words, 4)), Named("cardid", words[2]),
         Named("pass", words[3])};
  } else if (verb == "paycards") {
    request->cmd = "jies";
    std::string id;
    Field payments;
    payments.name = "pays";
    int uid = 0;
    // A word starting with id= sets the id, and the last such word wins. Each other word is a
    // payment: "12.50@C7" gives fk 12.50 and cardid C7, "30" gives an empty cardid, and uid
    // numbers the rows 1, 2, 3 in order.
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (words[i].starts_with("id=")) {
        id = words[i].substr(3);
        continue;
      }
      const std::size_t at = words[i].find('@');
      Field row;
      row.name = "item";
      row.attributes = {{"uid", std::to_string(++uid)},
                        {"fk", words[i].substr(0, at)},
                        {"cardid", at == std::string::npos ? "" : words[i].substr(at + 1)}};
      // attributes[1] is fk, the amount, so "@C7" is refused.
      if (row.attributes[1].second.empty()) {
        *error = "no amount in: " + words[i];
        return false;
      }
      payments.children.push_back(std::move(row));
    }
    // Words made only of id= leave no payment row.
    if (payments.children.empty()) {
      *error = std::string("usage: ") + usage->text;
      return false;
    }
    f = {At(1, ""), At(2, words[1]), At(3, id), At(4, ""), At(5, ""), std::move(payments)};
  } else if (verb == "sharebill") {
    request->cmd = "share";
    f = {At(1, words[1]), At(2, words[2]), Named("param1", Arg(words, 3)),
         Named("param2", Arg(words, 4))};
  } else if (verb == "qrpage") {
    request->cmd = "game";
    f = {At(1, words[1]), At(2, words[2])};
  } else if (verb == "evaluate") {
    request->cmd = "pingj";
    f = {At(1, ""),
         At(2, words[1]),
         Named("ztpf", words[2]),
         Named("kouw", words[3]),
         Named("fwzl", words[4]),
         Named("cthj", words[5]),
         Named("yjjy", Arg(words, 6))};
  } else if (verb == "qrpay") {
    request->cmd = "prepay";
    f = {At(1, ""), At(2, words[1]), At(3, Arg(words, 3)), Named("pushid", Arg(words, 4)),
         Named("amount", words[2])};
  } else {
    // Only checkqr reaches here, because the usage lookup has already refused every other verb.
    request->cmd = "checkpay";
    // "-" marks an absent id and is sent as an empty value.
    auto id = [](const std::string& word) { return word == "-" ? std::string() : word; };
    f = {At(1, ""), At(2, words[1]), Named("aligoodid", id(words[2])),
         Named("wxgoodid", id(words[3]))};
  }
  return true;
}

}  // namespace orvanta::devclient
