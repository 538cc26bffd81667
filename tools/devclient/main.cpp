// devclient: a waiter's PDA or tablet on the device protocol, for trying a gateway by hand or
// from a script.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bill_words.h"
#include "catalogue_fetch.h"
#include "device_connection.h"
#include "device_request.h"
#include "device_scrambling.h"
#include "order_words.h"
#include "platform/files.h"
#include "progress_line.h"
#include "text/codec.h"
#include "text/gbk_width.h"

using namespace orvanta;
using namespace orvanta::devclient;

namespace {

constexpr const char* kUsage = R"(usage: devclient [options] CMD [FIELD...]
       devclient [options] --file REQUEST.xml
       devclient [options] --script FILE
       devclient [options] --fetch DIR [--menu ID] [--with-media] [--no-pages] [--page-key F]

Sends device requests to a waiterhub gateway and prints the answers.

FIELD words, in order (positions count every field):
  value            a positional field
  name=value       a named field
  name=(a,b,c)     a group of positional fields (quote it in a shell)
  name[k=v,k2=v2]  a list row (an element with attributes)

A script has one request per line (CMD FIELD...), "#" starts a comment, words may be quoted.
All requests of one run share one connection, as a device keeps its connection.

Orders in words (see README):
  order TABLE WAITER DISH...     adddish; DISH = CODE[xQTY][:t=TASTES][:u=UNIT][:p=PRICE]
                                 [:c=METHOD][:a=CHARGE][:n=NUMBER]; a set meal: SET/CHOICE/CHOICE
  cancel TABLE WAITER LINE...    deldish; LINE = LINE[xQTY][:d=NAME][:r=REASON][:n=NUMBER]
  payorder TABLE WAITER [cash=N] [pay=N] [card=CARD] DISH...
                                 payadddish: order and settle in one step (cash tendered,
                                 the amount paid otherwise, the member card that pays it)
Each line takes the device's next order number: from --number, else from the last login's
dishcount, else 1; it moves on when the gateway accepts.

Bills, cards and payment in words:
  bill TABLE                         deskdetail (the bill)
  readcard TABLE CARD PASSWORD [ID]  cardxiaof (the password is never shown)
  paycards TABLE AMOUNT[@CARD]...    jies (an amount without card is cash) [id=ID]
  sharebill WAITER TABLE [P1 [P2]]   share
  qrpage WAITER TABLE                game (the table's QR-code pages)
  evaluate TABLE OVERALL TASTE SERVICE AMBIENCE [SUGGESTION]   pingj
  qrpay TABLE AMOUNT [ID [PUSHID]]   prepay (QR codes from the payment relay)
  checkqr TABLE ALIGOODID WXGOODID   checkpay ("-" for no id)

options:
  --host HOST      gateway address (127.0.0.1)
  --port PORT      gateway port (7990)
  --uid UID        device UID (DEVCLIENT01)
  --dev TYPE       device type attribute (pda)
  --lantype N      send the lantype attribute
  --utf8 | --utf16 request encoding (GBK by default)
  --dnt            ask the gateway to close the connection after each answer
  --account N      the restaurant's account number (USERID), key of scrambled logins (0)
  --scramble-key F the gateway's scramble.key when it replaces the built-in table
Devices of type ipad, iphone, ipadhd or ipadwait, or with a 40-character UID, scramble their
command word and login as those devices do; their scrambled answers are shown unscrambled.
  --number N       the next order number of the device (default: the login's dishcount, or 1)
  --timeout SEC    how long to wait for each answer (200)
  --wait SEC       while the gateway refuses the connection, try again for SEC seconds (a
                   gateway that is still starting); without it a refused connection ends at once
  --fetch DIR      fetch the whole catalogue into DIR as a tablet does at its first start
                   (every query table, every treedata list, pictures, skins, query pages) and
                   print a summary; --menu ID fetches a pad menu's dishes and categories,
                   --with-media also the media files, --no-pages leaves out the query pages,
                   --page-key F uses a deployment's query page key (the first line of F);
                   on a terminal a progress line shows what is being fetched
  --verbose        also print each request as sent
  --help, --version
)";

// Settings from the command line; Session keeps a reference to them, so they must outlive it, as
// they do in main.
struct Options {
  std::string host = "127.0.0.1";
  int port = 7990;
  DeviceRequest base;
  Encoding encoding = Encoding::Gbk;
  int timeoutSeconds = 200;
  int waitSeconds = 0;  // how long a refused connection is tried again
  bool verbose = false;
  std::string account = "0";
  long long number = 0;  // 0: from the login answer, else 1
  std::string scrambleKey;
  std::string file;
  std::string script;
  std::vector<std::string> words;
  FetchOptions fetch;
  std::string pageKeyFile;
};

// Splits a script line into words; double or single quotes keep blanks inside a word.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : line) {
    // Inside quotes every character, blanks and '#' included, is taken until the same quote
    // character comes again; a quote opened mid-word continues that word, so ab"c d" gives abc d.
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '"' || c == '\'') {
      // An opening quote starts a word even when it stays empty, so "" yields an empty word.
      quote = c;
      inWord = true;
    } else if (c == '#' && !inWord) {
      break;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word is kept even when a quote was never closed; it then holds the rest of the line.
  if (inWord) words.push_back(word);
  return words;
}

// What the terminal shows of a request: the command and its fields; a login's password is masked.
std::string Summary(const DeviceRequest& request) {
  std::string out = request.cmd;
  int position = 0;
  for (const Field& f : request.fields) {
    ++position;
    std::string value = f.value;
    // A login's second field is masked by its position, whatever its name, and any field named
    // pass is masked by its name.
    if (request.cmd == "login" && position == 2) value = std::string(value.size(), '*');
    if (f.name == "pass") value = std::string(value.size(), '*');
    // A field is shown bare only when it is named f<its position> and has no children or
    // attributes, matching how ParseFieldWord names positional words, so the summary reads like
    // the words typed.
    const bool positional = f.name == "f" + std::to_string(position);
    out += " " + (positional && f.children.empty() && f.attributes.empty()
                      ? value
                      : f.name + (f.children.empty() ? "=" + value : "=(...)"));
  }
  return out;
}

// One device on one connection across every request of a run. Run and RunOrder build a request,
// scramble it for a scrambling device and hand its bytes to Exchange. Exchange connects lazily,
// prints both sides and records lastAnswer_, which TakeDishCount and RunOrder then read to move
// the order number on.
class Session {
 public:
  // Without --number, order numbers start at 1 until a login answer supplies a dishcount. A
  // scramble key that cannot be loaded is reported, and the built-in table stays in use.
  explicit Session(const Options& o) : o_(o), nextNumber_(o.number > 0 ? o.number : 1) {
    if (!o.scrambleKey.empty()) {
      const auto load = waiterhub::protocol::LoadScrambleTable(o.scrambleKey);
      if (!load) std::cerr << "devclient: " << load.Reason() << "\n";
      table_ = load.ValueOr(std::nullopt).value_or(waiterhub::protocol::BuiltInScrambleTable());
    }
  }

  bool EnsureConnected() {
    if (conn_.IsOpen()) return true;
    // With waitSeconds 0 a refused connection fails at once; otherwise Connect keeps trying for
    // that long.
    std::string error = conn_.Connect(o_.host, o_.port, std::chrono::seconds(o_.waitSeconds));
    if (!error.empty()) {
      std::cerr << "devclient: " << error << "\n";
      // Once set, the flag stays set, so the script loop in main stops after the first failed
      // connection.
      unreachable_ = true;
    }
    return error.empty();
  }

  // True once the gateway could not be reached: a script stops there.
  bool Unreachable() const { return unreachable_; }

  // Sends one request and prints its answer; false when no answer came.
  bool Exchange(const std::string& bytes, const std::string& summary) {
    if (!EnsureConnected()) return false;
    std::cout << "--> " << summary << "\n";
    if (o_.verbose) std::cout << Display(bytes) << "\n";
    std::cout.flush();
    // Closing after a failed send leaves IsOpen false, so the next request opens a new connection.
    if (!conn_.Send(bytes)) {
      std::cerr << "devclient: the gateway closed the connection\n";
      conn_.Close();
      return false;
    }
    const bool utf16 = o_.encoding == Encoding::Utf16;
    bool closed = false;
    // The answer is read with the request's encoding, since the terminator searched for depends on
    // whether requests are UTF-16.
    auto answer = conn_.ReadAnswer(utf16, std::chrono::seconds(o_.timeoutSeconds), &closed);
    if (!answer) {
      std::cout << "<-- (" << (closed ? "connection closed" : "no answer") << ")\n\n";
      return false;
    }
    std::string shown = AnswerForDisplay(*answer, utf16);
    // UnscrambleAnswer gives nullopt for plain XML answers such as errors, which keep the text
    // converted above; an unscrambled text is displayed as a non-UTF-16 answer.
    if (IsScramblingDevice(o_.base)) {
      if (auto plain = UnscrambleAnswer(*answer, o_.base.uid, table_)) {
        shown = "(scrambled) " + AnswerForDisplay(*plain, false);
      }
    }
    std::cout << "<-- " << shown << "\n";
    std::cout.flush();
    // lastAnswer_ holds the shown text, including any "(scrambled) " prefix, and is what the
    // errorflag and dishcount searches read.
    lastAnswer_ = shown;
    // With --dnt the gateway is asked to close after each answer, so the local end closes too and
    // the next request reconnects.
    if (o_.base.dnt) conn_.Close();
    return true;
  }

  bool Run(const std::vector<std::string>& words) {
    // Order words take their own path because they use and advance the order number.
    if (IsOrderWord(words.at(0))) return RunOrder(words);
    DeviceRequest request = o_.base;
    request.cmd = words.at(0);
    // Every request of a session takes the next seq, starting at "1", even when building it fails
    // afterwards.
    request.seq = std::to_string(++seq_);
    if (IsBillWord(words.at(0))) {
      std::string error;
      if (!BuildBillRequest(words, &request, &error)) {
        std::cerr << "devclient: " << error << "\n";
        return false;
      }
    }
    // Bill words get their fields from BuildBillRequest, so the generic parsing is skipped for
    // them. Positions start at 1 with the first word after the command: "login 5 secret" gives
    // f1=5 and f2=secret.
    for (std::size_t i = 1; i < words.size() && !IsBillWord(words.at(0)); ++i) {
      Field field;
      std::string error;
      if (!ParseFieldWord(words[i], static_cast<int>(i), &field, &error)) {
        std::cerr << "devclient: " << error << "\n";
        return false;
      }
      request.fields.push_back(std::move(field));
    }
    // The summary is taken before scrambling, so the terminal shows the plain command and fields.
    const std::string summary = Summary(request);
    if (IsScramblingDevice(request)) ScrambleRequest(request, o_.account, table_);
    if (!Exchange(BuildRequest(request, o_.encoding), summary)) return false;
    // Only when --number was not given does the login's dishcount set the next order number.
    if (request.cmd == "login" && o_.number <= 0) TakeDishCount();
    return true;
  }

  // An order or cancellation in words; the order numbers move on once the gateway accepted.
  bool RunOrder(const std::vector<std::string>& words) {
    DeviceRequest request = o_.base;
    request.seq = std::to_string(++seq_);
    // BuildOrderRequest works on a copy, so a failed or refused order leaves nextNumber_
    // unchanged.
    long long next = nextNumber_;
    std::string error;
    if (!BuildOrderRequest(words, &next, &request, &error)) {
      std::cerr << "devclient: " << error << "\n";
      return false;
    }
    std::string summary;
    for (const std::string& word : words) summary += (summary.empty() ? "" : " ") + word;
    // The range ends at next - 1 because next is already the number after the last one used: if
    // next moves from 5 to 8, it reads "order numbers 5-7".
    summary += "   (" + request.cmd + ", order numbers " + std::to_string(nextNumber_) + "-" +
               std::to_string(next - 1) + ")";
    if (IsScramblingDevice(request)) ScrambleRequest(request, o_.account, table_);
    if (!Exchange(BuildRequest(request, o_.encoding), summary)) return false;
    // Any "errorflag" in the answer counts as a refusal and keeps the same numbers for the next
    // attempt.
    if (lastAnswer_.find("errorflag") == std::string::npos) nextNumber_ = next;
    return true;
  }

 private:
  // The request as the terminal shows it: a member card's password is masked.
  std::string Display(const std::string& bytes) const {
    // The request bytes are decoded from the chosen encoding so they print as UTF-8.
    std::string shown = o_.encoding == Encoding::Utf16 ? text::Utf16LeToUtf8(bytes)
                        : o_.encoding == Encoding::Gbk ? text::GbkToUtf8(bytes)
                                                       : bytes;
    const std::size_t open = shown.find("<pass>");
    const std::size_t close = shown.find("</pass>");
    if (open != std::string::npos && close != std::string::npos && close > open) {
      // open + 6 skips "<pass>", so only the text between the tags becomes "***"; only the first
      // pass element is masked.
      shown.replace(open + 6, close - open - 6, "***");
    }
    return shown;
  }

  // The login answer's dishcount: the device's next order number of the day.
  void TakeDishCount() {
    const std::size_t at = lastAnswer_.find("<dishcount>");
    if (at == std::string::npos) return;
    // at + 11 skips "<dishcount>", and atoll reads the digits that follow; a missing or
    // non-positive number leaves nextNumber_ as it was.
    const long long count = std::atoll(lastAnswer_.c_str() + at + 11);
    if (count > 0) nextNumber_ = count;
  }

  const Options& o_;
  long long nextNumber_;
  std::string lastAnswer_;
  waiterhub::protocol::ScrambleTable table_ = waiterhub::protocol::BuiltInScrambleTable();
  DeviceConnection conn_;
  int seq_ = 0;
  bool unreachable_ = false;
};

// The value of a numeric option within its bounds; throws with the option's name otherwise.
int NumberOption(const std::string& option, const std::string& value, int low, int high) {
  // A fallback of low - 1 fails the range check below; for --port, "0" and "70000" both raise the
  // exception.
  const int number = text::IntDef(value, low - 1);
  if (number < low || number > high) {
    throw std::invalid_argument(option + " takes a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not \"" + value + "\"");
  }
  return number;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    // Once the first command word is seen, every later argument, even one starting with "--", is a
    // field word of that request.
    if (!o->words.empty()) {
      o->words.push_back(a);  // everything after the first word belongs to the request
      continue;
    }
    if (a == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (a == "--version") {
      std::cout << "devclient 0.1.0\n";
      std::exit(0);
    } else if (a == "--host")
      o->host = next();
    else if (a == "--port")
      o->port = NumberOption(a, next(), 1, 65535);
    else if (a == "--uid")
      o->base.uid = next();
    else if (a == "--dev")
      o->base.dev = next();
    else if (a == "--lantype")
      o->base.lantype = next();
    else if (a == "--utf8")
      o->encoding = Encoding::Utf8;
    else if (a == "--utf16")
      o->encoding = Encoding::Utf16;
    else if (a == "--dnt")
      o->base.dnt = true;
    else if (a == "--account")
      o->account = next();
    else if (a == "--scramble-key")
      o->scrambleKey = next();
    else if (a == "--number")
      o->number = NumberOption(a, next(), 1, 999999999);
    else if (a == "--timeout")
      o->timeoutSeconds = NumberOption(a, next(), 1, 86400);
    else if (a == "--wait")
      o->waitSeconds = NumberOption(a, next(), 0, 3600);
    else if (a == "--verbose")
      o->verbose = true;
    else if (a == "--file")
      o->file = next();
    else if (a == "--script")
      o->script = next();
    else if (a == "--fetch")
      o->fetch.folder = next();
    else if (a == "--menu")
      o->fetch.menuId = next();
    else if (a == "--with-media")
      o->fetch.media = true;
    else if (a == "--no-pages")
      o->fetch.pages = false;
    else if (a == "--page-key")
      o->pageKeyFile = next();
    else if (a == "--home" || a == "--headless") {
      // --home takes a value and --headless none; both are accepted and ignored.
      if (a == "--home") next();
    } else if (a.rfind("--", 0) == 0)
      throw std::invalid_argument("unknown option " + a);
    else
      o->words.push_back(a);
  }
  // True when any request source was given; main treats false as a usage error with exit code 2.
  return !o->words.empty() || !o->file.empty() || !o->script.empty() || !o->fetch.folder.empty();
}

// --fetch: the catalogue into a folder, then the summary; 0 when nothing went wrong.
int RunFetch(Options& o) {
  FetchOptions& fetch = o.fetch;
  fetch.host = o.host;
  fetch.port = o.port;
  fetch.device = o.base;
  fetch.encoding = o.encoding;
  fetch.timeout = std::chrono::seconds(o.timeoutSeconds);
  fetch.connectWait = std::chrono::seconds(o.waitSeconds);
  if (!o.scrambleKey.empty()) {
    const auto load = waiterhub::protocol::LoadScrambleTable(o.scrambleKey);
    if (!load) std::cerr << "devclient: " << load.Reason() << "\n";
    // Same fallback as in Session: a key that cannot be loaded is reported, and the built-in table
    // is used.
    fetch.table = load.ValueOr(std::nullopt).value_or(waiterhub::protocol::BuiltInScrambleTable());
  }
  if (!o.pageKeyFile.empty()) {
    const std::optional<std::string> key = platform::ReadFile(o.pageKeyFile, 4096);
    if (!key) {
      std::cerr << "devclient: cannot read " << o.pageKeyFile << "\n";
      return 1;
    }
    // Only the first line of the file is the key; a file without a line end is used whole, since
    // find_first_of then returns npos.
    fetch.pageKey = key->substr(0, key->find_first_of("\r\n"));
  }
  ProgressLine progress(STDERR_FILENO);
  if (progress.Enabled()) {
    fetch.progress = [&progress](const std::string& what) { progress.Show("fetching " + what); };
  }
  const FetchSummary summary = FetchCatalogue(fetch);
  // The progress line is cleared first so that the summary does not follow a leftover progress
  // text.
  progress.Clear();
  std::cout << SummaryText(fetch, summary);
  return summary.problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    if (!ParseOptions(argc, argv, &options)) {
      std::cerr << "devclient: no request given (a command word, --file, --script or --fetch)\n"
                << kUsage;
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "devclient: " << e.what() << "\n";
    return 2;
  }
  // The modes exclude each other and are checked in this order: --fetch, then --file, then
  // --script, then the command words.
  if (!options.fetch.folder.empty()) return RunFetch(options);
  Session session(options);
  if (!options.file.empty()) {
    auto bytes = platform::ReadFile(options.file);
    if (!bytes) {
      std::cerr << "devclient: cannot read " << options.file << "\n";
      return 1;
    }
    // A --file request is sent as read, without re-encoding or scrambling.
    return session.Exchange(*bytes, options.file) ? 0 : 1;
  }
  if (!options.script.empty()) {
    std::ifstream in(options.script);
    if (!in) {
      std::cerr << "devclient: cannot read " << options.script << "\n";
      return 1;
    }
    int failures = 0;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words = SplitWords(line);
      // Blank and comment-only lines give no words and are skipped; a failed line is counted, but
      // the script goes on.
      if (!words.empty() && !session.Run(words)) ++failures;
      // Only an unreachable gateway ends the script early.
      if (session.Unreachable()) break;
    }
    return failures == 0 ? 0 : 1;
  }
  return session.Run(options.words) ? 0 : 1;
}
