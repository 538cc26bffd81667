#pragma once
// Everything the gateway does between bytes in and bytes out, without sockets or windows: the
// start-up steps that touch files and the front desk, the device requests (request handler,
// front-desk exchange, remembered answers, the daily log line), the t0 relay, the front desk's
// answer message, the discovery query and the automatic shutdown flag.
//
// Requests are served in two lanes, each with a request handler of its own: the worker serves
// whatever may need the front desk, one request at a time; the I/O thread serves at once the
// requests that never do (the time, catalogue queries, folder listings, files, the menu), so that
// none of them waits behind a front-desk exchange. Handlers of the two lanes never run at the same
// time (they share the registry's selection and the catalogue): only the worker's wait for the
// front desk runs beside the other lane.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "exchange/answer_signal.h"
#include "exchange/command_exchange.h"
#include "exchange/front_desk_channel.h"
#include "exchange/t0_relay.h"
#include "platform/clock.h"
#include "waiterhub/gateway/daily_log.h"
#include "waiterhub/gateway/discovery.h"
#include "waiterhub/gateway/log_budget.h"
#include "waiterhub/gateway/request_framer.h"
#include "waiterhub/payrelay/deferred_relay.h"
#include "waiterhub/payrelay/http_payment_relay.h"
#include "waiterhub/protocol/file_answer.h"
#include "waiterhub/protocol/pda_client.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::service {

struct GatewayHandles {
  std::int64_t own = 0;        // this gateway's window handle (its process id)
  std::int64_t frontDesk = 0;  // 0: no front-desk window known
  std::int64_t watchdog = 0;   // 0: none
};

// The start-up arguments: the front-desk handle first, the watchdog handle second (read only
// when both are given). Text that is no positive number counts as absent.
GatewayHandles HandlesFromArguments(const std::vector<std::string>& positional, std::int64_t own);

// What to do on the connection after one request.
struct RequestOutcome {
  std::string bytes;  // to write; empty writes nothing
  // A download sent from its file: after `bytes` (its head), the file from its body offset on.
  std::optional<protocol::FileAnswer> file;
  bool closeConnection = false;          // dnt, disconnect
  std::string requestLogLine;            // the daily log line (GBK), empty when none was written
  std::vector<std::string> statusLines;  // for the status log (GBK)
  // Served with a RelayProgress: the handler asked the payment relay this and nothing else
  // happened yet (no answer, no log line). Make the call beside the worker, add its result to the
  // request's progress and serve the request again.
  std::optional<payrelay::RelayCall> relayCall;
};

// What a request whose handler asks the payment relay has gathered while its calls were made
// beside the worker.
struct RelayProgress {
  std::optional<platform::LocalTime> received;  // when the request was first served
  std::vector<payrelay::RelayResult> results;   // of the calls made so far, in order
};

class GatewayCore {
 public:
  using StatusSink = std::function<void(const std::string& lineGbk)>;

  // Every time the gateway reads (log lines, the business day, the devices' clocks, the registry's
  // day) comes from `clock`.
  GatewayCore(std::filesystem::path programFolder, settings::GatewaySettings settings,
              GatewayHandles handles, exchange::MessagePoster poster, StatusSink status,
              platform::Clock clock = platform::LocalNow);
  ~GatewayCore();

  // Start-up up to the servers: folders, the announcement to the front desk, the catalogue, the
  // banner, the device registry. Throws with a message on failure.
  void Start(const std::string& version);

  // On the worker: one complete request from a connection whose peer is `peerAddress`. A request
  // that fails is logged and gets no answer; exceptions of the request handler do not pass.
  // Without `relay` the handlers' calls to the payment relay are made here, on the worker; with
  // it they are answered from its results, and the first call not made yet comes back in the
  // outcome's relayCall (see payrelay/deferred_relay.h).
  RequestOutcome Process(const gateway::FramedRequest& request, const std::string& peerAddress,
                         RelayProgress* relay = nullptr);
  // Process that never throws: whatever still escapes is logged as the request's processing
  // error, so the caller always gets an outcome and can release what the request held.
  RequestOutcome Serve(const gateway::FramedRequest& request, const std::string& peerAddress,
                       RelayProgress* relay = nullptr) noexcept;
  // On the I/O thread: serves the request at once when it never needs the front desk (or is
  // malformed, or a resume); nullopt, with nothing done, when it goes to the worker. Never throws,
  // like Serve.
  std::optional<RequestOutcome> ServeAtOnce(const gateway::FramedRequest& request,
                                            const std::string& peerAddress) noexcept;
  // The command words ServeAtOnce serves.
  static bool AnsweredAtOnce(std::string_view word);
  // The payment relay, for the calls made beside the worker.
  payrelay::PaymentRelay& PayRelay() { return *paymentRelay_; }
  // On the worker: relays txt\t0.txt when it is there.
  void RelayOrderFile();
  bool OrderFilePending() const;

  // Any thread: the front desk's message 1280.
  void OnFrontDeskMessage(std::int64_t wParam, std::int64_t lParam);
  // Any thread: a discovery datagram.
  gateway::DiscoveryOutcome OnDiscovery(std::string_view datagram, std::string_view sender);
  // Ends the wait for the front desk at once, and every later one, and the payment relay's
  // requests (used when shutting down).
  void AbandonWaits();

  // Any thread: a line that one address can cause without end (failed or refused requests,
  // requests of devices outside the registry, connections refused or closed by a limit) goes to
  // the daily log only while that address's log budget and the whole gateway's allow. True when
  // written, so that the caller shows it in the status log as well.
  bool LogLimited(std::string_view peerAddress, const std::string& line);
  // Called once a second: one line per address (and per registered device) whose lines were left
  // out in a minute that is over, written to the daily log and returned for the status log.
  std::vector<std::string> FlushLogSummaries();

  // A request's log text carried a database failure and a watchdog can restart us.
  bool AutoShutdownDue() const { return shutdownDue_ && handles_.watchdog != 0; }

  const settings::GatewaySettings& Settings() const { return settings_; }
  const GatewayHandles& Handles() const { return handles_; }
  const std::filesystem::path& ProgramFolder() const { return folder_; }
  gateway::DailyLog& Log() { return log_; }
  registry::TMobileMgr& Registry() { return *registry_; }
  protocol::TPDAClient& Client() { return *client_; }
  catalogue::Catalogue& Catalogue() { return *catalogue_; }

 private:
  // The request with `client`; `atOnce` for the lane that serves at once (nullopt: left for the
  // worker).
  std::optional<RequestOutcome> ProcessWith(protocol::TPDAClient& client, bool atOnce,
                                            const gateway::FramedRequest& request,
                                            const std::string& peerAddress, RelayProgress* relay);
  std::optional<RequestOutcome> Guarded(protocol::TPDAClient& client, bool atOnce,
                                        const gateway::FramedRequest& request,
                                        const std::string& peerAddress,
                                        RelayProgress* relay) noexcept;
  std::unique_ptr<protocol::TPDAClient> MakeClient();
  bool MayWriteDeviceText(std::string_view uid, std::string_view peerAddress, std::size_t bytes);
  RequestOutcome Failed(const std::string& peerAddress, std::string_view address,
                        std::string_view message);

  std::filesystem::path folder_;
  settings::GatewaySettings settings_;
  GatewayHandles handles_;
  exchange::MessagePoster poster_;
  StatusSink status_;
  platform::Clock clock_;
  gateway::DailyLog log_;
  // Lines one address can repeat without end: per address and for the whole gateway.
  gateway::LogBudget logBudget_{
      gateway::LogLimits{.bytesOfAllKeys = gateway::kLoggedBytesOfAllAddressesPerMinute}};
  // Request lines of registered devices, per device.
  gateway::LogBudget deviceLineBudget_{gateway::LogLimits{
      .linesPerKey = gateway::kNoLimit, .bytesPerKey = gateway::kLoggedBytesPerDeviceAndMinute}};
  // The text devices hand in for their log files, per device and for all devices.
  gateway::LogBudget deviceTextBudget_{
      gateway::LogLimits{.linesPerKey = gateway::kNoLimit,
                         .bytesPerKey = gateway::kDeviceTextBytesPerDeviceAndMinute,
                         .bytesOfAllKeys = gateway::kDeviceTextBytesOfAllDevicesPerMinute}};
  exchange::AnswerSignal signal_;
  exchange::FrontDeskChannel channel_;
  std::unique_ptr<exchange::CommandExchange> exchange_;
  std::unique_ptr<exchange::T0Relay> relay_;
  std::unique_ptr<catalogue::Catalogue> catalogue_;
  std::unique_ptr<registry::TMobileMgr> registry_;
  std::unique_ptr<payrelay::HttpPaymentRelay> paymentRelay_;
  std::unique_ptr<protocol::TPDAClient> client_;        // the worker's
  std::unique_ptr<protocol::TPDAClient> atOnceClient_;  // the I/O thread's
  // Held while a handler runs (either lane's), released while the worker waits for the front desk.
  std::mutex handlerMutex_;
  std::atomic<bool> shutdownDue_{false};
};

}  // namespace orvanta::waiterhub::service
