// bench_tablet_start: a tablet's first start against a large restaurant on the real gateway (all
// query tables, all treedata lists, every picture), against the same bytes copied over a plain
// loopback socket in the same run; then the download of a large media file: its throughput
// against a plain copy, and the gateway's resident memory while it sends.
//
//   bench_tablet_start [--dishes N] [--pictures N] [--picture-kb K] [--media-mb M] [--rounds R]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "big_restaurant.h"
#include "catalogue_fetch.h"
#include "device_connection.h"
#include "device_request.h"
#include "gateway_child.h"
#include "handlers_alone.h"
#include "loopback_copy.h"

using namespace orvanta;
using namespace orvanta::bench;
namespace fs = std::filesystem;

namespace {

struct Options {
  RestaurantSize size;
  int rounds = 3;
  bool handlersOnly = false;  // --handlers-only: no gateway process, for profiling the handlers
};

// Flags are read in pairs of name and value; --handlers-only has no value, so i steps back one. A
// flag at the end without a value stops parsing, unknown flags skip their value, and atol makes a
// non-number 0. For "--dishes 500 --handlers-only --rounds 1": dishes 500, handlersOnly, rounds 1.
Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--handlers-only") {
      o.handlersOnly = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) break;
    const long value = std::atol(argv[i + 1]);
    if (a == "--dishes")
      o.size.dishes = static_cast<int>(value);
    else if (a == "--pictures")
      o.size.pictures = static_cast<int>(value);
    else if (a == "--picture-kb")
      o.size.pictureBytes = static_cast<std::size_t>(value) * 1024;
    else if (a == "--media-mb")
      o.size.mediaBytes = static_cast<std::size_t>(value) << 20;
    else if (a == "--rounds")
      o.rounds = static_cast<int>(value);
  }
  return o;
}

// Fields are named f1, f2, ... by position.
devclient::Field Positional(int position, std::string value) {
  devclient::Field f;
  f.name = "f" + std::to_string(position);
  f.value = std::move(value);
  return f;
}

devclient::DeviceRequest GetFile(const std::string& name, const std::string& type) {
  devclient::DeviceRequest request;
  request.uid = kBenchDevice;
  request.cmd = "getfile";
  // Matches the in-process form: three empty fields, then the name, then the type.
  request.fields = {Positional(1, ""), Positional(2, ""), Positional(3, ""), Positional(4, name),
                    Positional(5, type)};
  return request;
}

// The exchanges of a fetch, by size: one per query and treedata answer, one per picture.
std::vector<Exchange> ExchangesOf(const devclient::FetchSummary& summary,
                                  const fs::path& pictures) {
  // Every exchange is given the size of one getfile request for 10000.bmp.
  const std::size_t requestBytes =
      devclient::BuildRequest(GetFile("10000.bmp", "bmp"), devclient::Encoding::Gbk).size();
  std::vector<Exchange> exchanges;
  for (const devclient::FetchedPart& part : summary.parts) {
    // Only query and treedata parts are kept; pictures are taken from the folder below with their
    // real sizes.
    if (part.what.starts_with("query ") || part.what.starts_with("treedata ")) {
      exchanges.push_back({requestBytes, static_cast<std::size_t>(part.bytes), {}});
    }
  }
  for (const auto& entry : fs::directory_iterator(pictures)) {
    exchanges.push_back({requestBytes, static_cast<std::size_t>(entry.file_size()), entry.path()});
  }
  return exchanges;
}

template <typename F>
double Best(int rounds, F run) {
  // The fastest of `rounds` runs; failed runs return 1e9, so they win only when all fail, and 0
  // rounds gives 1e9.
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) best = std::min(best, run());
  return best;
}

void TabletFirstStart(const Options& o, const fs::path& home, int port, const char* dev) {
  devclient::FetchOptions fetch;
  fetch.port = port;
  fetch.device.uid = kBenchDevice;
  fetch.device.dev = dev;
  // Because pages are off, no query page requests are fetched.
  fetch.pages = false;  // query pages need a front desk; none runs here
  fetch.timeout = std::chrono::seconds(60);
  devclient::FetchSummary last;
  int round = 0;
  const double gateway = Best(o.rounds, [&] {
    // Each round fetches into its own folder (fetched-pda0, fetched-pda1, ...) and removes it
    // afterwards; `last` keeps the final round's summary for the exchanges and the printout.
    fetch.folder = home / ("fetched-" + std::string(dev) + std::to_string(round++));
    last = devclient::FetchCatalogue(fetch);
    for (const std::string& problem : last.problems) std::cerr << "problem: " << problem << "\n";
    fs::remove_all(fetch.folder);
    return last.seconds;
  });
  fetch.folder = home / "CaipPic";
  const std::vector<Exchange> exchanges = ExchangesOf(last, home / "CaipPic");
  std::size_t bytes = 0;
  for (const Exchange& e : exchanges) bytes += e.answerBytes;
  // The stored copies go to copied-pictures, which PingPongCopy removes itself.
  const double fileCopy =
      Best(o.rounds, [&] { return PingPongCopy(exchanges, home / "copied-pictures"); });
  const double pingPong = Best(o.rounds, [&] { return PingPongCopy(exchanges); });
  const double stream = Best(o.rounds, [&] { return StreamCopy(bytes); });
  std::printf("tablet first start (%s): %d dishes, %d pictures, %.1f MB in %zu requests\n", dev,
              o.size.dishes, o.size.pictures, double(last.bytesReceived) / (1 << 20),
              last.requests);
  std::printf("  gateway                                  %7.3f s\n", gateway);
  // The ratio is gateway time over copy time: 2.5 s against 2.0 s prints 1.25x.
  std::printf(
      "  plain socket, the same files copied      %7.3f s   gateway %.2fx (target: at most "
      "1.25x)\n",
      fileCopy, gateway / fileCopy);
  std::printf("  plain socket, same exchanges from memory %7.3f s   gateway %.2fx\n", pingPong,
              gateway / pingPong);
  std::printf("  plain socket, the bytes in one stream    %7.3f s   gateway %.2fx\n", stream,
              gateway / stream);
  // The handlers are timed last, each round loading its own in-process gateway.
  const double handlers = Best(o.rounds, [&] { return FirstStartInProcess(home, dev).seconds; });
  std::printf(
      "  the request handler alone, in process    %7.3f s   (the rest is the gateway's "
      "connections, worker and daily log)\n",
      handlers);
}

// The gateway's own cost of a request: `check`, answered at once without files, in turn.
void CheckRoundTrips(int port) {
  devclient::DeviceConnection connection;
  // A non-empty result from Connect means failure, and the comparison is skipped silently.
  if (!connection.Connect("127.0.0.1", port, std::chrono::seconds(5)).empty()) return;
  devclient::DeviceRequest request;
  request.uid = kBenchDevice;
  request.cmd = "check";
  const std::string bytes = devclient::BuildRequest(request, devclient::Encoding::Gbk);
  constexpr int kRequests = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRequests; ++i) {
    connection.Send(bytes);
    if (!connection.ReadAnswer(false, std::chrono::seconds(10))) return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 2000 requests in 1 s prints 500 us each.
  std::printf("a check request in turn, for comparison: %.0f us each\n", 1e6 * seconds / kRequests);
}

void MediaDownload(const Options& o, const GatewayChild& gateway, const fs::path& home, int port) {
  const double before = gateway.RssMb();
  double highest = 0;
  // Two more rounds than the others; a failed connect or a short download scores 1e9.
  const double seconds = Best(o.rounds + 2, [&] {
    devclient::DeviceConnection connection;
    if (!connection.Connect("127.0.0.1", port, std::chrono::seconds(5)).empty()) return 1e9;
    // A fresh sampler each round; it stops when the lambda returns, and highest keeps the largest
    // over all rounds.
    RssSampler sampler(gateway);
    const auto start = std::chrono::steady_clock::now();
    connection.Send(devclient::BuildRequest(GetFile(kMediaFile, "mpg"), devclient::Encoding::Gbk));
    const auto bytes = connection.ReadDownload(o.size.mediaBytes, std::chrono::seconds(60));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    highest = std::max(highest, sampler.HighestMb());
    if (!bytes || bytes->size() != o.size.mediaBytes) {
      std::cerr << "problem: the media download came short\n";
      return 1e9;
    }
    return took;
  });
  const double plain = Best(o.rounds + 2, [&] { return StreamCopy(o.size.mediaBytes); });
  const double handler = Best(o.rounds, [&] { return MediaInProcess(home, kMediaFile); });
  // Sizes are in MiB: 20 MiB sent in 0.1 s prints 200 MB/s.
  const double mb = double(o.size.mediaBytes) / (1 << 20);
  std::printf("getfile of a %.0f MB media file\n", mb);
  std::printf("  gateway          %8.1f MB/s\n", mb / seconds);
  std::printf("  plain socket     %8.1f MB/s   gateway %.2fx the time (target: at most 1.2x)\n",
              mb / plain, seconds / plain);
  std::printf("  the request handler alone, in process: %.3f s\n", handler);
  // Copies are the extra memory over the file size: 10 MB more for a 20 MB file prints 0.5.
  std::printf(
      "  gateway resident memory: %.1f MB before, at most %.1f MB while sending "
      "(%.1f MB more, %.1f copies of the file; target: at most 1 MB more); peak of the process "
      "%.1f MB\n",
      before, highest, highest - before, (highest - before) / mb, gateway.PeakMb());
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/orvanta-tablet.XXXXXX";
  const fs::path home = ::mkdtemp(pattern);
  // The gateway program is expected next to this benchmark's executable.
  const fs::path program = fs::canonical("/proc/self/exe").parent_path() / "waiterhub";
  int status = 0;
  try {
    const int port = FreePort();
    // A second port for the discovery setting in radaru.ini.
    WriteBigRestaurant(home, o.size, port, FreePort());
    // With --handlers-only no gateway process runs; both device kinds go through the handler in
    // process.
    if (o.handlersOnly) {
      for (const char* dev : {"pda", "ipad"}) {
        const HandlerTimes times = FirstStartInProcess(home, dev);
        std::printf("request handler alone (%s): %zu requests, %.1f MB in %.3f s\n", dev,
                    times.requests, double(times.bytes) / (1 << 20), times.seconds);
      }
      fs::remove_all(home);
      return 0;
    }
    // The gateway starts only once the restaurant has been written into home.
    GatewayChild gateway(program, home, port);
    std::printf("gateway resident memory at start: %.1f MB\n", gateway.RssMb());
    CheckRoundTrips(port);
    TabletFirstStart(o, home, port, "pda");
    TabletFirstStart(o, home, port, "ipad");
    MediaDownload(o, gateway, home, port);
  } catch (const std::exception& e) {
    std::cerr << "bench_tablet_start: " << e.what() << "\n";
    status = 1;
  }
  // Reached after success or an exception; the gateway child has already been stopped, since its
  // destructor runs when the try block exits.
  fs::remove_all(home);
  return status;
}
