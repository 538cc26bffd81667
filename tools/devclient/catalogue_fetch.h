#pragma once
// A tablet's first start: it fills its whole catalogue from the gateway. fetches every `query`
// table, every `treedata` list, the pictures and skins the folder lists name (and the media
// files on request), and the query pages the device settings list, into a folder:
//
//   DIR/query/<table>.xml        the answers, unscrambled, in their own encoding
//   DIR/treedata/<kind>.xml
//   DIR/CaipPic/, DIR/Skins/, DIR/media/   the files as the device keeps them (the scrambled
//                                          head of pictures undone)
//   DIR/pages/<name>             query pages: the filled page as the template holds it, or
//                                the rows one per line in UTF-8
//
// All requests share one connection, as a tablet keeps it; a download is read by the size its
// folder listing gave, except text files converted to UTF-8, which come on a connection of
// their own that the gateway closes after the answer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device_request.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::devclient {

// The query page key the devices carry; a deployment's own comes from a file (--page-key).
inline constexpr const char* kDevicesQueryPageKey = "OrvQryPage7";

struct FetchOptions {
  std::string host = "127.0.0.1";
  int port = 7990;
  DeviceRequest device;  // uid and dev
  Encoding encoding = Encoding::Gbk;
  waiterhub::protocol::ScrambleTable table = waiterhub::protocol::BuiltInScrambleTable();
  std::string pageKey = kDevicesQueryPageKey;
  std::string menuId;  // a pad menu (param1 of the dish and category queries)
  bool media = false;  // also the media files
  bool pages = true;   // also the query pages (they need the front desk)
  std::chrono::milliseconds timeout{30000};
  // How long a refused connection is tried again (a gateway that is still starting).
  std::chrono::milliseconds connectWait{10000};
  std::filesystem::path folder;
  // Told after each request what is being fetched ("CaipPic 120/2000, 245 requests, 3.1 MB");
  // may be empty.
  std::function<void(const std::string&)> progress;
};

struct FetchedPart {
  std::string what;       // "query caip", "treedata picdir", "CaipPic", "page overview.htm"
  std::size_t count = 0;  // records, rows or files
  std::uint64_t bytes = 0;
};

struct FetchSummary {
  std::vector<FetchedPart> parts;
  std::vector<std::string> problems;  // UTF-8
  std::uint64_t bytesReceived = 0;
  std::size_t requests = 0;
  double seconds = 0;
};

FetchSummary FetchCatalogue(const FetchOptions& options);

// The summary as the terminal shows it.
std::string SummaryText(const FetchOptions& options, const FetchSummary& summary);

// Why a name from the gateway may not become a file name in the fetch folder; empty when it may.
std::string UnsafeLocalName(const std::string& utf8Name);

}  // namespace orvanta::devclient
