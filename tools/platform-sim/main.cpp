// platform-sim: the online ordering platform on one machine. shoplink's IWAPIURL points at
// http://<host>:<port>/Api/.
#include <charconv>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "pay_relay.h"
#include "platform_server.h"

namespace {

// Only the signal handler writes this and only the main loop reads it, which is why it is a
// volatile sig_atomic_t.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

constexpr char kUsage[] =
    "platform-sim [--port N] [--host ADDR] [--store ID] [--key KEY] [--orders FILE]\n"
    "             [--new-orders FILE] [--payments FILE] [--port-file FILE] [--quiet]\n"
    "             [--help] [--version]\n"
    "             [--pay-port N [--pay-port-file FILE] [--ali-shop ID] [--ali-key KEY]\n"
    "              [--wx-shop ID] [--wx-app ID] [--wx-key KEY]]\n"
    "Plays the online ordering platform: API under /Api/, admin under /admin/ (orders,\n"
    "new-orders, payments, fault, answer/<word>, records). FILEs hold JSON: an order or an\n"
    "array of orders (--new-orders: orders that wait for the restaurant to accept or refuse\n"
    "them); a payment request, an array of them or a cash_get_request answer. POST\n"
    "/admin/answer/<word> makes its body the answer to every later request of that API word\n"
    "(an empty body ends it). --port 0 picks a free port and\n"
    "--port-file writes it. The key may also come from $PLATFORM_SIM_KEY.\n"
    "--pay-port plays the payment relay on that port as well (waiterhub's PAYURL, normally\n"
    "8088): /ipadpay/getaliewm.do, getwxewm.do, alipayfinish.do, wxpayfinish.do; admin\n"
    "POST /admin/pay {\"goodid\",\"buyer\"} marks a payment paid, /admin/fault, GET\n"
    "/admin/goods. With shop accounts given, requests naming others are refused; the keys\n"
    "may also come from $PAY_RELAY_ALI_KEY and $PAY_RELAY_WX_KEY.\n";

// The file is read as bytes and parsed whole. An unreadable file or bad JSON throws, and main
// turns that into exit status 1.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

// A port number (0: any free port), or nullopt when `text` is none.
std::optional<int> PortNumber(const std::string& text) {
  int port = -1;
  // from_chars refuses a leading "+". It stops at the first non-digit, so "80x" leaves end short
  // of the text and is refused. "-1" parses and then fails the range check.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < 0 || port > 65535) return std::nullopt;
  return port;
}

// Written whole under another name first, so a reader never sees half a number.
void WritePortFile(const std::string& path, int port) {
  // The temporary stream is flushed and closed at the end of this statement, before the rename
  // moves it into place.
  std::ofstream(path + ".tmp") << port << "\n";
  std::rename((path + ".tmp").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  platform_sim::ServerOptions options;
  options.verbose = true;
  // Keys from the environment are read before the arguments, so --key, --ali-key and --wx-key on
  // the command line replace them.
  if (const char* key = std::getenv("PLATFORM_SIM_KEY")) options.key = key;
  std::string ordersFile, newOrdersFile, paymentsFile, portFile, payPortFile;
  platform_sim::RelayOptions relay;
  relay.verbose = true;
  relay.port = -1;  // no relay unless asked for
  if (const char* key = std::getenv("PAY_RELAY_ALI_KEY")) relay.aliShopKey = key;
  if (const char* key = std::getenv("PAY_RELAY_WX_KEY")) relay.wxShopKey = key;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // next consumes the following argument. A flag left last without a value exits with status 2
    // after printing the usage.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "platform-sim: " << arg << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "platform-sim 0.1.0\n";
      return 0;
    } else if (arg == "--port" || arg == "--pay-port") {
      const std::string value = next();
      const std::optional<int> port = PortNumber(value);
      if (!port) {
        std::cerr << "platform-sim: " << arg << " takes a number from 0 to 65535, not \"" << value
                  << "\"\n";
        return 2;
      }
      (arg == "--port" ? options.port : relay.port) = *port;
    } else if (arg == "--pay-port-file") {
      payPortFile = next();
    } else if (arg == "--ali-shop") {
      relay.aliShopId = next();
    } else if (arg == "--ali-key") {
      relay.aliShopKey = next();
    } else if (arg == "--wx-shop") {
      relay.wxShopId = next();
    } else if (arg == "--wx-app") {
      relay.wxAppId = next();
    } else if (arg == "--wx-key") {
      relay.wxShopKey = next();
    } else if (arg == "--host") {
      options.host = next();
    } else if (arg == "--store") {
      options.storeId = next();
    } else if (arg == "--key") {
      options.key = next();
    } else if (arg == "--orders") {
      ordersFile = next();
    } else if (arg == "--new-orders") {
      newOrdersFile = next();
    } else if (arg == "--payments") {
      paymentsFile = next();
    } else if (arg == "--port-file") {
      portFile = next();
    } else if (arg == "--quiet") {
      options.verbose = false;
      relay.verbose = false;
    } else if (arg == "--headless") {
    } else {
      // An unknown argument ends the run with status 2 before any file is read or any port is
      // bound.
      std::cerr << "platform-sim: unknown argument " << arg << "\n" << kUsage;
      return 2;
    }
  }
  try {
    platform_sim::PlatformServer server(options);
    // Seed files load before Start, so the first request already sees them. A bad file throws and
    // exits with status 1 before anything listens.
    if (!ordersFile.empty()) server.Book().AddOrders(ReadJson(ordersFile));
    if (!newOrdersFile.empty()) server.Book().AddNewOrders(ReadJson(newOrdersFile));
    if (!paymentsFile.empty()) server.Book().AddPayments(ReadJson(paymentsFile));
    // Start returns the port actually bound, which differs from options.port when that is 0.
    const int port = server.Start();
    if (!portFile.empty()) WritePortFile(portFile, port);
    std::cout << "platform-sim: serving http://" << options.host << ":" << port << "/Api/"
              << std::endl;
    // The relay always uses the platform's host, since there is no flag of its own for it.
    relay.host = options.host;
    std::unique_ptr<platform_sim::PayRelay> payRelay;
    // 0 is a valid relay port here and means any free port. Only the -1 left when --pay-port is
    // absent skips the relay.
    if (relay.port >= 0) {
      payRelay = std::make_unique<platform_sim::PayRelay>(relay);
      const int payPort = payRelay->Start();
      if (!payPortFile.empty()) WritePortFile(payPortFile, payPort);
      std::cout << "platform-sim: payment relay on http://" << relay.host << ":" << payPort
                << "/ipadpay/" << std::endl;
    }
    // The handlers are installed only after both listeners run. A signal before this point takes
    // its default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The relay stops first, then the platform. The relay's Stop joins its listener thread.
    if (payRelay) payRelay->Stop();
    server.Stop();
  } catch (const std::exception& e) {
    // Bind failures, unreadable seed files and seed entries without an id all end here with status
    // 1.
    std::cerr << "platform-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
