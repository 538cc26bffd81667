/*
 * Builds and drives one disposable setup in which platform-sim plays the online platform for a
 * real shoplink. The constructor copies the demo restaurant into a fresh temporary folder, starts
 * platform-sim and waits for its port, points the shop's ini at that port, then starts
 * frontdesk-sim on a private bus folder. StartShoplink adds shoplink last, and the memory and
 * Close readers need it started. The admin helpers write each request body to a file under the
 * root, send it with curl and read success from a status of 1 in the reply. The destructor
 * releases the children in reverse of start order and removes the folder unless keep is set.
 */
#include "shoplink_rig.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "driven_process.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "text/codec.h"

namespace orvanta::bench {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

}  // namespace

// Every field is a string except type and state; the single dish costs 32, and amt equals price
// times qty.
nlohmann::json DemoOrder(const std::string& id) {
  nlohmann::json order = {
      {"id", id},         {"cust", "attack"},   {"phone", "138"}, {"addr", ""},
      {"type", 0},        {"table", "A03"},     {"pscount", "2"}, {"time", "2026-12-13 12:05:00"},
      {"cfmcode", "005"}, {"cfmuser", "bench"}, {"memo", ""},     {"state", 1}};
  order["list"] = nlohmann::json::array({{{"refid", "01002"},
                                          {"name", "夫妻肺片"},
                                          {"price", "32"},
                                          {"qty", "1"},
                                          {"unit", "例"},
                                          {"memo", ""},
                                          {"amt", "32"}}});
  return order;
}

// State 2 marks the request as paid; amt, payamt and pay_wx all carry 32 with a discount of 0.
nlohmann::json PaidRequest(const std::string& id) {
  return {{"id", id},       {"doid", "D0000001"},
          {"state", 2},     {"table", "0101"},
          {"type", "wx"},   {"time", "2026-12-13 13:15:42"},
          {"amt", "32"},    {"trid", "4200002026121301"},
          {"payamt", "32"}, {"discount", "0"},
          {"pay_wx", "32"}};
}

ShoplinkRig::ShoplinkRig(const RigOptions& options) : options_(options) {
  // mkdtemp rewrites the X's in place, so pattern then holds the name of the folder it created.
  char pattern[] = "/tmp/shoplink-attack.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern;
  home_ = root_ / "home";
  bus_ = root_ / "bus";
  fs::create_directories(bus_);
  // owner_all leaves the bus folder to this user alone (mode 0700).
  fs::permissions(bus_, fs::perms::owner_all);
  fs::copy(options_.demo, home_, fs::copy_options::recursive);
  // shoplink's database is also copied to the home root, replacing any copy already there.
  fs::copy_file(home_ / "shoplink" / "vuveri.db", home_ / "vuveri.db",
                fs::copy_options::overwrite_existing);

  platform_ = std::make_unique<e2e::ChildProcess>(e2e::ChildOptions{
      {(options_.bin / "platform-sim").string(), "--port", std::to_string(options_.platformPort),
       "--port-file", (root_ / "ps.port").string(), "--store", "S1", "--key", "K"},
      {},
      root_ / "platform-sim.out",
      SIGKILL});
  // The port file appears once platform-sim listens. Polling gives up after 100 × 50 ms = 5 s, and
  // a missing file reads as "0", which the next check rejects.
  for (int i = 0; i < 100 && !fs::exists(root_ / "ps.port"); ++i) std::this_thread::sleep_for(50ms);
  port_ = std::atoi(platform::ReadFile(root_ / "ps.port").value_or("0").c_str());
  if (port_ <= 0) throw std::runtime_error("platform-sim did not start: " + platform_->Output());
  // Binary mode keeps the CRLF line ends exactly as written; the API URL carries the port just
  // read.
  std::ofstream(home_ / "radaru.ini", std::ios::binary)
      << "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K\r\nIWAPIURL=http://127.0.0.1:" << port_
      << "/Api/\r\n";
  std::vector<std::string> desk = {(options_.bin / "frontdesk-sim").string(), "--home",
                                   home_.string()};
  if (!options_.deskTranscript) desk.push_back("--quiet");
  desk_ = std::make_unique<e2e::ChildProcess>(e2e::ChildOptions{
      desk, {{"ORVANTA_BUS", bus_.string()}}, root_ / "frontdesk-sim.out", SIGKILL});
  // Waits up to 5 s for the desk's bus handle. Unlike the port wait, a desk that never appears is
  // not treated as an error here.
  for (int i = 0; i < 100 && !platform::IsBusHandleAlive(desk_->Pid(), bus_); ++i) {
    std::this_thread::sleep_for(50ms);
  }
}

ShoplinkRig::~ShoplinkRig() {
  // shoplink, which talks to both other children, is released first.
  shoplink_.reset();
  desk_.reset();
  platform_.reset();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!options_.keep) fs::remove_all(root_, ec);
}

// The desk's pid is shoplink's first argument. Calling this again releases any earlier shoplink
// and replaces it.
void ShoplinkRig::StartShoplink() {
  shoplink_ = std::make_unique<e2e::ChildProcess>(
      e2e::ChildOptions{{(options_.bin / "shoplink").string(), std::to_string(desk_->Pid()),
                         "--home", home_.string(), "--headless"},
                        {{"ORVANTA_BUS", bus_.string()},
                         {"ORVANTA_SHOPLINK_TICK_MS", std::to_string(options_.tickMs)}},
                        root_ / "shoplink.out",
                        SIGKILL});
}

// False before the first StartShoplink.
bool ShoplinkRig::Alive() { return shoplink_ && shoplink_->Running(); }

// Both readings dereference shoplink_, so StartShoplink must have run first.
double ShoplinkRig::RssMb() const { return StatusMb(shoplink_->Pid(), "VmRSS"); }
double ShoplinkRig::PeakRssMb() const { return StatusMb(shoplink_->Pid(), "VmHWM"); }

std::uintmax_t ShoplinkRig::LogBytes() const {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  // With the error_code overloads, a missing log folder gives 0 instead of throwing; only regular
  // files are counted.
  for (const auto& entry : fs::directory_iterator(home_ / "log", ec)) {
    if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
  }
  return bytes;
}

std::string ShoplinkRig::LogText() const {
  std::string log;
  std::error_code ec;
  // Files are joined in directory order, and each is converted from GBK on its own; an unreadable
  // file adds nothing.
  for (const auto& entry : fs::directory_iterator(home_ / "log", ec)) {
    log += text::GbkToUtf8(platform::ReadFile(entry.path()).value_or(""));
  }
  return log;
}

std::string ShoplinkRig::DeskOutput() const { return desk_->Output(); }

std::optional<std::chrono::milliseconds> ShoplinkRig::Close(std::chrono::milliseconds bound) {
  // The clock starts before the close message is posted, so the result includes delivery over the
  // bus.
  const auto start = std::chrono::steady_clock::now();
  platform::PostBusMessage(shoplink_->Pid(), {platform::kMsgClose, 0, 0}, bus_);
  const bool ended = shoplink_->WaitFor(bound);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Finish runs on both outcomes; the caller learns only whether shoplink ended within bound.
  shoplink_->Finish();
  if (!ended) return std::nullopt;
  return took;
}

std::string ShoplinkRig::Curl(const std::vector<std::string>& extra, const std::string& path) {
  // curl's own 20 s limit sits inside RunProgram's 30 s bound.
  std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "20"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back("http://127.0.0.1:" + std::to_string(port_) + path);
  const fs::path out = root_ / "curl.out";
  fs::remove(out);  // the output file is appended to
  return e2e::RunProgram({argv, {}, out, SIGKILL}, 30s).output;
}

bool ShoplinkRig::SetAnswer(const std::string& word, const std::string& body) {
  const fs::path file = root_ / "answer.body";
  platform::WriteFileAtomically(file, body);
  // Not form-encoded: the server cuts such bodies at 8 KB.
  const std::string answer =
      Curl({"-H", "Content-Type: application/octet-stream", "--data-binary", "@" + file.string()},
           "/admin/answer/" + word);
  // Success is read from the raw reply text, without parsing it.
  return answer.find("\"status\":1") != std::string::npos;
}

bool ShoplinkRig::AddOrders(const nlohmann::json& orders) {
  const fs::path file = root_ / "orders.json";
  // Each admin helper has its own body file under the root, which every call rewrites.
  platform::WriteFileAtomically(file, orders.dump());
  return Curl({"-H", "Content-Type: application/json", "--data-binary", "@" + file.string()},
              "/admin/orders")
             .find("\"status\":1") != std::string::npos;
}

bool ShoplinkRig::AddPayments(const nlohmann::json& payments) {
  const fs::path file = root_ / "payments.json";
  platform::WriteFileAtomically(file, payments.dump());
  return Curl({"-H", "Content-Type: application/json", "--data-binary", "@" + file.string()},
              "/admin/payments")
             .find("\"status\":1") != std::string::npos;
}

nlohmann::json ShoplinkRig::Records() {
  // Parsing without exceptions turns an empty or broken reply into a discarded value, so callers
  // must check its type.
  return nlohmann::json::parse(Curl({}, "/admin/records"), nullptr, false);
}

int ShoplinkRig::Served(const std::string& word) const {
  const std::string out = platform_->Output();
  // platform-sim prints one such line per request; the rig starts it without --quiet, so the lines
  // are there. Matches are counted without overlap because at skips past each one found.
  const std::string line = "platform-sim: " + word + "\n";
  int count = 0;
  for (std::size_t at = 0; (at = out.find(line, at)) != std::string::npos; at += line.size()) {
    ++count;
  }
  return count;
}

}  // namespace orvanta::bench
