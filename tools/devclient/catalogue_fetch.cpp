/*
 * Fills a folder with a device's whole catalogue from the gateway in a fixed order: each query
 * table, then each treedata listing, then the picture, skin and optional media files those
 * listings name, then the query pages the caipu answer lists. Fetcher carries the state these
 * steps share: the one connection they reuse, the request sequence number and the pages found
 * during the queries. No step stops the fetch on failure; each records its trouble in the
 * summary's problems and its counts in parts, and FetchCatalogue times the whole run.
 */
#include "catalogue_fetch.h"

#include <pugixml.hpp>

#include <cstdio>
#include <optional>

#include "device_connection.h"
#include "device_scrambling.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/protocol/base64.h"

namespace orvanta::devclient {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTables[] = {"caip",  "zuot", "zuotlx", "stCategory", "yonghxx", "kehu",
                                   "caipu", "kouw", "ssdept", "stUnits",    "stBom",   "tuidyy"};
constexpr const char* kTreeKinds[] = {"shitj", "picdir", "skindir",  "mediadir",
                                      "game",  "rebate", "Dailynew", "Recommend"};
// Only this many leading bytes of a scrambled picture are unscrambled; the rest is saved as
// received.
constexpr std::size_t kScrambledHead = 1024;

// The match ignores case for ASCII letters only, so "PIC.TXT" matches ".txt".
bool ContainsNoCase(const std::string& text, std::string_view part) {
  return text::ToLowerAscii(text).find(part) != std::string::npos;
}

struct FileEntry {
  std::string name;  // UTF-8
  // The byte count from the listing's code attribute; a download on the shared connection reads
  // exactly this many bytes.
  std::size_t size = 0;
};

class Fetcher {
 public:
  Fetcher(const FetchOptions& options, FetchSummary& summary)
      : o_(options), summary_(summary), scrambling_(IsScramblingDevice(options.device)) {}

  // If the first connect fails, the run ends with that error as its only problem. Only the caipu
  // answer fills pages_, and only caip counts row elements, while the other tables count record.
  void Run() {
    if (!Connect(connection_)) return;
    for (const char* table : kTables) {
      std::vector<Field> fields = {Positional(1, table)};
      if (!o_.menuId.empty()) fields.push_back(Named("param1", o_.menuId));
      const std::optional<pugi::xml_document> answer =
          Query("query", fields, fs::path("query") / (std::string(table) + ".xml"),
                std::string("query ") + table, std::string(table) == "caip" ? "row" : "record");
      if (answer && std::string(table) == "caipu") pages_ = QueryPagesOf(*answer);
    }
    std::vector<FileEntry> pictures, skins, media;
    // Every kind is fetched and saved, but only picdir, skindir and mediadir feed downloads.
    for (const char* kind : kTreeKinds) {
      const std::optional<pugi::xml_document> answer =
          Query("treedata",
                {Positional(1, ""), Positional(2, ""), Positional(3, ""), Positional(4, kind)},
                fs::path("treedata") / (std::string(kind) + ".xml"),
                std::string("treedata ") + kind, "row");
      if (!answer) continue;
      const std::string k = kind;
      if (k == "picdir") pictures = FilesOf(*answer);
      if (k == "skindir") skins = FilesOf(*answer);
      if (k == "mediadir") media = FilesOf(*answer);
    }
    Download(pictures, "bmp", "CaipPic");
    Download(skins, "png", "Skins");
    if (o_.media) Download(media, "mpg", "media");
    // Pages come last, after the downloads, on the same connection.
    if (o_.pages) {
      for (const QueryPage& page : pages_) FetchPage(page);
    }
  }

 private:
  struct QueryPage {
    std::string url, p1, p2;
  };

  static Field Positional(int position, std::string value) {
    Field f;
    f.name = "f" + std::to_string(position);
    f.value = std::move(value);
    return f;
  }
  static Field Named(std::string name, std::string value) {
    Field f;
    f.name = std::move(name);
    f.value = std::move(value);
    return f;
  }

  bool Connect(DeviceConnection& connection) {
    const std::string error = connection.Connect(o_.host, o_.port, o_.connectWait);
    if (!error.empty()) summary_.problems.push_back(error);
    return error.empty();
  }

  // Each request starts from a copy of the device's own request, takes the next sequence number
  // starting at 1, and is scrambled with "0" when the device scrambles.
  DeviceRequest Request(const std::string& cmd, std::vector<Field> fields, bool dnt = false) {
    DeviceRequest request = o_.device;
    request.cmd = cmd;
    request.seq = std::to_string(++seq_);
    request.fields = std::move(fields);
    request.dnt = dnt;
    if (scrambling_) ScrambleRequest(request, "0", o_.table);
    return request;
  }

  // The request is counted even when sending fails, and then nothing is read.
  std::optional<std::string> Exchange(DeviceConnection& connection, const DeviceRequest& request) {
    ++summary_.requests;
    if (!connection.Send(BuildRequest(request, o_.encoding))) return std::nullopt;
    return connection.ReadAnswer(o_.encoding == Encoding::Utf16, o_.timeout);
  }

  // The answer as plain XML text: unscrambled when it came scrambled, UTF-8 for the parser.
  std::string PlainAnswer(const std::string& answer) {
    // An answer that does not unscramble is kept as received, minus a trailing CR LF, so the parse
    // step still sees it.
    if (scrambling_) {
      if (std::optional<std::string> plain = UnscrambleAnswer(answer, o_.device.uid, o_.table)) {
        return *plain;
      }
    }
    std::string_view text = answer;
    if (text.ends_with("\r\n")) text.remove_suffix(2);
    return std::string(text);
  }

  // The text is made UTF-8 by AnswerForDisplay before parsing; a data element whose error child is
  // errorflag marks a refusal, and its describe text becomes the problem.
  std::optional<pugi::xml_document> Parse(const std::string& plain, const std::string& what) {
    const std::string utf8 = AnswerForDisplay(plain, o_.encoding == Encoding::Utf16);
    pugi::xml_document doc;
    if (!doc.load_string(utf8.c_str())) {
      summary_.problems.push_back(what + ": the answer is no XML");
      return std::nullopt;
    }
    pugi::xml_node data = doc.document_element().child("data");
    if (std::string_view(data.child_value("error")) == "errorflag") {
      summary_.problems.push_back(what + ": " + data.child_value("describe"));
      return std::nullopt;
    }
    return doc;
  }

  std::optional<pugi::xml_document> Query(const std::string& cmd, std::vector<Field> fields,
                                          const fs::path& file, const std::string& what,
                                          const char* element) {
    const std::optional<std::string> answer =
        Exchange(connection_, Request(cmd, std::move(fields)));
    if (!answer) {
      summary_.problems.push_back(what + ": no answer");
      return std::nullopt;
    }
    summary_.bytesReceived += answer->size();
    Report(what);
    const std::string plain = PlainAnswer(*answer);
    // The answer is saved before parsing, so one that is no XML or is an error is still kept on
    // disk.
    Save(file, plain);
    std::optional<pugi::xml_document> doc = Parse(plain, what);
    if (doc) {
      // count is the number of `element` children of data, for example the record elements of
      // query kouw.
      std::size_t count = 0;
      for ([[maybe_unused]] pugi::xml_node n :
           doc->document_element().child("data").children(element)) {
        ++count;
      }
      summary_.parts.push_back({what, count, answer->size()});
    }
    return doc;
  }

  std::vector<QueryPage> QueryPagesOf(const pugi::xml_document& caipu) {
    std::vector<QueryPage> pages;
    // A missing url, p1 or p2 attribute gives an empty string, which pugixml returns for absent
    // attributes.
    for (pugi::xml_node page : caipu.document_element().child("data").children("htmcx")) {
      pages.push_back({page.attribute("url").value(), page.attribute("p1").value(),
                       page.attribute("p2").value()});
    }
    return pages;
  }

  std::vector<FileEntry> FilesOf(const pugi::xml_document& listing) {
    std::vector<FileEntry> files;
    for (pugi::xml_node row : listing.document_element().child("data").children("row")) {
      // The row's text is the file name and its code attribute the size, read with 0 as the
      // default; a name refused by UnsafeLocalName is recorded and left out.
      const std::string name = row.child_value();
      if (const std::string unsafe = UnsafeLocalName(name); !unsafe.empty()) {
        summary_.problems.push_back("listed file " + name + ": " + unsafe);
        continue;
      }
      files.push_back(
          {name, static_cast<std::size_t>(text::IntDef(row.attribute("code").value(), 0))});
    }
    return files;
  }

  // Text files converted to UTF-8 change their size: the gateway closes after them.
  bool ConvertedText(const std::string& name) const {
    return o_.encoding == Encoding::Utf8 && ContainsNoCase(name, ".txt");
  }

  bool ScrambledPicture(const std::string& name, const std::string& type) const {
    // Only bmp downloads of a scrambling device are unscrambled, and names containing m.txt, c.txt
    // or .mp4 are left as received.
    return scrambling_ && type == "bmp" && !ContainsNoCase(name, "m.txt") &&
           !ContainsNoCase(name, "c.txt") && !ContainsNoCase(name, ".mp4");
  }

  void Download(const std::vector<FileEntry>& files, const std::string& type,
                const std::string& folder) {
    FetchedPart part{folder, 0, 0};
    std::size_t scrambled = 0;
    for (const FileEntry& file : files) {
      std::vector<Field> fields = {Positional(1, ""), Positional(2, ""), Positional(3, ""),
                                   Positional(4, file.name), Positional(5, type)};
      std::optional<std::string> bytes;
      ++summary_.requests;
      // A converted text file uses a connection of its own with dnt set; a failed connect skips
      // only this file.
      if (ConvertedText(file.name)) {
        DeviceConnection own;
        if (!Connect(own)) continue;
        own.Send(BuildRequest(Request("getfile", fields, true), o_.encoding));
        bytes = own.ReadUntilClosed(o_.timeout);
      } else {
        // An earlier read may have closed the shared connection. If it cannot be reopened, the
        // rest of this list is abandoned and no part is recorded for the folder.
        if (!connection_.IsOpen() && !Connect(connection_)) return;
        connection_.Send(BuildRequest(Request("getfile", fields), o_.encoding));
        bytes = connection_.ReadDownload(file.size, o_.timeout);
      }
      if (!bytes) {
        summary_.problems.push_back(folder + "/" + file.name + ": no answer");
        continue;
      }
      summary_.bytesReceived += bytes->size();
      // The file's place comes from its address in the vector, so the third of 2000 reports
      // "CaipPic 3/2000".
      Report(folder + " " + std::to_string(&file - files.data() + 1) + "/" +
             std::to_string(files.size()));
      // Parse is called here only to record the gateway's describe text as a problem; an empty
      // answer is also reported as empty.
      if (IsErrorAnswer(*bytes) || bytes->empty()) {
        Parse(PlainAnswer(*bytes), folder + "/" + file.name);
        if (bytes->empty()) summary_.problems.push_back(folder + "/" + file.name + ": empty");
        continue;
      }
      if (!ConvertedText(file.name) && ScrambledPicture(file.name, type)) {
        // A 500-byte picture is unscrambled whole; a 5000-byte one only in its first 1024 bytes.
        const std::size_t head = std::min(bytes->size(), kScrambledHead);
        bytes->replace(0, head,
                       waiterhub::protocol::Unscramble(std::string_view(*bytes).substr(0, head),
                                                       o_.device.uid, o_.table));
        ++scrambled;
      }
      Save(fs::path(folder) / file.name, *bytes);
      ++part.count;
      part.bytes += bytes->size();
    }
    // For example "CaipPic (120 unscrambled)".
    if (scrambled > 0) part.what += " (" + std::to_string(scrambled) + " unscrambled)";
    summary_.parts.push_back(part);
  }

  void FetchPage(const QueryPage& page) {
    const std::string what = "page " + page.url;
    // The url becomes a file under pages, so it must pass the same name check as listed files.
    if (const std::string unsafe = UnsafeLocalName(page.url); !unsafe.empty()) {
      summary_.problems.push_back(what + ": " + unsafe);
      return;
    }
    const std::optional<std::string> answer =
        Exchange(connection_, Request("htmcx", {Named("file", page.url), Positional(2, page.p1),
                                                Positional(3, page.p2)}));
    if (!answer) {
      summary_.problems.push_back(what + ": no answer");
      return;
    }
    summary_.bytesReceived += answer->size();
    Report(what);
    const std::optional<pugi::xml_document> doc = Parse(PlainAnswer(*answer), what);
    if (!doc) return;
    pugi::xml_node data = doc->document_element().child("data");
    std::string content;
    std::size_t count = 0;
    // An encrypt element holds the whole page as Base64 of bytes scrambled with the page key
    // instead of the device uid, and it counts as one item. Without it, each row's text becomes
    // one line ending in CR LF.
    if (pugi::xml_node encrypted = data.child("encrypt")) {
      const std::optional<std::string> scrambled =
          waiterhub::protocol::DecodeBase64(encrypted.child_value());
      if (!scrambled) {
        summary_.problems.push_back(what + ": the page is no Base64");
        return;
      }
      content = waiterhub::protocol::Unscramble(*scrambled, o_.pageKey, o_.table);
      count = 1;
    } else {
      for (pugi::xml_node row : data.children("row")) {
        content += row.child_value();
        content += "\r\n";
        ++count;
      }
    }
    Save(fs::path("pages") / page.url, content);
    summary_.parts.push_back({what, count, content.size()});
  }

  void Report(const std::string& what) {
    if (!o_.progress) return;
    // The buffer holds totals such as ", 245 requests, 3.1 MB", with MB taken as 10^6 bytes.
    char totals[96];
    std::snprintf(totals, sizeof totals, ", %zu requests, %.1f MB", summary_.requests,
                  static_cast<double>(summary_.bytesReceived) / 1e6);
    o_.progress(what + totals);
  }

  void Save(const fs::path& relative, std::string_view bytes) {
    // A failed write becomes a problem instead of ending the fetch.
    try {
      platform::WriteFileAtomically(o_.folder / relative, bytes, platform::Durability::kTransient);
    } catch (const std::exception& e) {
      summary_.problems.push_back(e.what());
    }
  }

  // o_ and summary_ are references; FetchCatalogue keeps both alive for the Fetcher's whole life.
  const FetchOptions& o_;
  FetchSummary& summary_;
  const bool scrambling_;
  DeviceConnection connection_;
  std::vector<QueryPage> pages_;
  int seq_ = 0;
};

}  // namespace

// Any '/', '\\' or ':' or any byte below 0x20 is refused, so each name stays one entry directly in
// its folder; bytes of UTF-8 letters are 0x80 or above and pass. Example: "a/b.bmp" gives "folder
// in the name".
std::string UnsafeLocalName(const std::string& name) {
  if (name.empty()) return "empty name";
  if (name == "." || name == "..") return "not a file name";
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return "control character in the name";
    if (c == '/' || c == '\\' || c == ':') return "folder in the name";
  }
  return {};
}

FetchSummary FetchCatalogue(const FetchOptions& options) {
  FetchSummary summary;
  const auto start = Clock::now();
  // Fetcher writes into summary, so the elapsed seconds include every request and every file
  // write.
  Fetcher(options, summary).Run();
  summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return summary;
}

std::string SummaryText(const FetchOptions& options, const FetchSummary& summary) {
  std::string out = "catalogue of " + options.host + ":" + std::to_string(options.port) + " for " +
                    options.device.uid + " (" + options.device.dev + ") in " +
                    options.folder.string() + "\n";
  char line[256];
  // snprintf cuts each line at 255 characters, and a name wider than 34 columns pushes the counts
  // to the right.
  for (const FetchedPart& part : summary.parts) {
    std::snprintf(line, sizeof line, "  %-34s %7zu %12llu bytes\n", part.what.c_str(), part.count,
                  static_cast<unsigned long long>(part.bytes));
    out += line;
  }
  std::snprintf(line, sizeof line, "%zu requests, %llu bytes received in %.2f s\n",
                summary.requests, static_cast<unsigned long long>(summary.bytesReceived),
                summary.seconds);
  out += line;
  for (const std::string& problem : summary.problems) out += "problem: " + problem + "\n";
  return out;
}

}  // namespace orvanta::devclient
