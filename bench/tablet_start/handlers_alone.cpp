/*
 * Replays a tablet's first start against the gateway's request handler inside this process, timing
 * the handlers alone. InProcessGateway loads the settings, registry and catalogue from `home`,
 * builds a TPDAClient over them and registers every command, and Run feeds it one request XML and
 * counts the answer bytes. FirstStartInProcess sends the query tables, the treedata lists and one
 * getfile per file in CaipPic in that order; MediaInProcess times a single getfile of a media
 * file.
 */
#include "handlers_alone.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "big_restaurant.h"
#include "platform/clock.h"
#include "text/base64.h"
#include "waiterhub/protocol/pda_client.h"
#include "waiterhub/protocol/scrambler.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/service/command_registration.h"
#include "waiterhub/service/program_catalogue.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct InProcessGateway {
  waiterhub::settings::GatewaySettings settings;
  waiterhub::registry::TMobileMgr registry;
  std::unique_ptr<catalogue::Catalogue> catalogue;
  std::unique_ptr<waiterhub::protocol::TPDAClient> client;

  explicit InProcessGateway(const fs::path& home)
      : settings(waiterhub::settings::GatewaySettings::Load(home)), registry(home, 0) {
    (void)registry.Load();
    // The catalogue is declared before the client, which keeps only a raw pointer to it, so it is
    // destroyed after the client.
    catalogue = waiterhub::service::LoadGatewayCatalogue(home, platform::LocalNow());
    client = std::make_unique<waiterhub::protocol::TPDAClient>(settings, registry, home,
                                                               platform::LocalNow, catalogue.get());
    // Without this registration no command would have a handler.
    waiterhub::service::RegisterAllCommands(client->Commands());
  }

  // The answer's bytes: the download, or the answer text.
  std::size_t Run(const std::string& request) {
    client->ParserXml(request);
    // A binary answer takes precedence: its size is counted, otherwise the size of the answer
    // text.
    if (std::optional<std::string> bytes = client->TakeBinaryAnswer()) return bytes->size();
    return client->AnswerText().size();
  }
};

std::string Request(const std::string& cmd, const std::string& data, const char* dev) {
  // Only dev "ipad" scrambles the command word, with the device UID, then base64 encodes it; "pda"
  // sends it plain.
  const bool scrambling = std::string(dev) == "ipad";
  const std::string word =
      scrambling ? text::EncodeBase64(waiterhub::protocol::Scramble(cmd, kBenchDevice)) : cmd;
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<orvanta UID=\"" + std::string(kBenchDevice) +
         "\" cmd=\"" + word + "\" seq=\"1\" dev=\"" + dev + "\"><data>" + data +
         "</data></orvanta>";
}

}  // namespace

HandlerTimes FirstStartInProcess(const fs::path& home, const char* dev) {
  InProcessGateway gateway(home);
  HandlerTimes times;
  // The clock starts after the gateway is built, so loading settings and catalogue is not timed.
  const auto start = Clock::now();
  for (const char* table : {"caip", "zuot", "zuotlx", "stCategory", "yonghxx", "kehu", "caipu",
                            "kouw", "ssdept", "stUnits", "stBom", "tuidyy"}) {
    times.bytes += gateway.Run(Request("query", std::string("<f1>") + table + "</f1>", dev));
    ++times.requests;
  }
  for (const char* kind :
       {"shitj", "picdir", "skindir", "mediadir", "game", "rebate", "Dailynew", "Recommend"}) {
    times.bytes +=
        gateway.Run(Request("treedata", std::string("<a/><b/><c/><d>") + kind + "</d>", dev));
    ++times.requests;
  }
  // The directory order is unspecified, but every file in CaipPic is requested once.
  for (const auto& entry : fs::directory_iterator(home / "CaipPic")) {
    times.bytes += gateway.Run(Request(
        "getfile", "<a/><b/><c/><d>" + entry.path().filename().string() + "</d><e>bmp</e>", dev));
    ++times.requests;
  }
  times.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return times;
}

double MediaInProcess(const fs::path& home, const char* name) {
  InProcessGateway gateway(home);
  // Again, only the request is timed, not loading the gateway.
  const auto start = Clock::now();
  gateway.Run(Request("getfile", std::string("<a/><b/><c/><d>") + name + "</d><e>mpg</e>", "pda"));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace orvanta::bench
