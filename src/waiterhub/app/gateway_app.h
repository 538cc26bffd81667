#pragma once
// The gateway as a running program: the device server on TCP, the discovery query on UDP, the
// front desk's messages on the bus, a timer that ticks once a second (the window's clock,
// connections past their time limits, the log summaries, shutdown checks) and the worker that
// processes one request at a time. Requests that never need the front desk are answered here, on
// the I/O thread, when their connection has nothing waiting at the worker. Everything it decides
// comes from GatewayCore; it only moves bytes and events.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_bus.h"
#include "platform/serial_worker.h"
#include "waiterhub/gateway/connection_ledger.h"
#include "waiterhub/gateway/connection_records.h"
#include "waiterhub/gateway/fair_request_queue.h"
#include "waiterhub/gateway/file_sending.h"
#include "waiterhub/gateway/request_framer.h"
#include "waiterhub/service/gateway_core.h"
#include "waiterhub/service/relay_lane.h"
#include "waiterhub/ui/main_window_presenter.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace orvanta::waiterhub::app {

class MainWindow;
class HeadlessView;

class GatewayApp : public QObject {
  Q_OBJECT
 public:
  GatewayApp(std::filesystem::path programFolder, std::vector<std::string> arguments,
             bool headless);
  ~GatewayApp() override;

  // Runs the start-up; false (after logging "启动失败。") when the gateway cannot run.
  bool Start();

 private:
  struct Connection {
    std::uint64_t id = 0;
    QPointer<QTcpSocket> socket;
    std::string address;
    gateway::RequestFramer framer;
    // The framer holds complete requests back: the connection had no room for them yet.
    bool heldBack = false;
    // A request passed the size cap: answer the earlier ones, then close.
    bool closeWhenAnswered = false;
    // The download whose file part goes out now, straight from the file, and the answers that
    // wait behind it in their order.
    struct Sending {
      protocol::FileAnswer file;
      gateway::FileSendProgress progress;
      std::size_t headSent = 0;  // of file.head
    };
    std::optional<Sending> sending;
    struct Outgoing {
      std::string bytes;
      std::optional<protocol::FileAnswer> file;
      bool close = false;
    };
    std::deque<Outgoing> outgoing;
    std::size_t outgoingBytes = 0;
    QSocketNotifier* writable = nullptr;  // enabled while the socket takes no more of the file
  };
  struct FinishedRequest {
    std::uint64_t connection = 0;
    std::size_t requestBytes = 0;
    service::RequestOutcome outcome;
  };

  void StartDeviceServer();
  void OnNewConnection();
  void OnReadable(std::uint64_t id);
  void OnBytesWritten(std::uint64_t id);
  void OnDisconnected(std::uint64_t id);
  // Goes on reading the connections that stopped at a limit, where the limit now allows it; at
  // once, or on the next turn of the event loop.
  void ResumePaused();
  void ScheduleResume();
  // Closes a connection the limits put an end to, with a line for the logs.
  void CloseForLimit(std::uint64_t id, const std::string& why);
  // A complete request: answered at once when it can be and its connection has nothing waiting
  // at the worker (true), else queued for the worker.
  bool Take(std::uint64_t id, const std::string& address, gateway::FramedRequest request);
  // Writes an answer (its log line to the window first), after what the connection still sends.
  void Answer(std::uint64_t id, service::RequestOutcome outcome, bool close);
  void Send(Connection& c, std::string bytes, std::optional<protocol::FileAnswer> file, bool close);
  void Transmit(Connection& c, std::string bytes, std::optional<protocol::FileAnswer> file,
                bool close);
  // Sends the file part of the download in progress while the socket takes it; then the answers
  // that waited behind it.
  void PumpFile(std::uint64_t id);
  void WatchWritable(Connection& c, bool on);
  // What the connection has not sent yet, for its limits.
  void ReportUnsent(Connection& c);
  // Worker side: processes the next request in the connections' turn. A request whose handler
  // asks the payment relay leaves the worker while the relay is asked, and comes back to it.
  void ServeNext();
  void PostServeNext();
  // Relay lane side: a relay call of the request is done; the request waits for its turn again.
  void RelayAnswered(gateway::QueuedRequest request, payrelay::RelayResult result);
  void Deliver(FinishedRequest& finished);
  // Worker side: hands a finished request to this thread. Under load many outcomes travel in one
  // event, so the window thread is woken once per batch rather than once per request.
  void Finished(FinishedRequest finished);
  void DeliverFinished();
  void OnBusReadable();
  void OnDatagrams();
  void OnTimer();
  void Shutdown();
  void Status(const std::string& lineGbk);

  std::filesystem::path folder_;
  std::vector<std::string> arguments_;
  bool headless_;
  settings::GatewaySettings settings_;
  std::unique_ptr<service::GatewayCore> core_;
  std::unique_ptr<platform::BusEndpoint> bus_;
  std::unique_ptr<HeadlessView> headlessView_;
  MainWindow* window_ = nullptr;
  std::unique_ptr<ui::MainWindowPresenter> presenter_;
  gateway::ConnectionRecords records_;
  gateway::ConnectionLedger ledger_;
  gateway::FairRequestQueue queue_;
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::set<std::uint64_t> paused_;  // stopped at a limit with bytes or requests left to take
  bool resumePosted_ = false;
  int ticksSinceTrim_ = 0;
  std::uint64_t nextConnection_ = 1;
  QTcpServer* server_ = nullptr;
  QUdpSocket* discovery_ = nullptr;
  QSocketNotifier* busNotifier_ = nullptr;
  QTimer* timer_ = nullptr;
  bool relayQueued_ = false;
  std::mutex finishedMutex_;
  std::vector<FinishedRequest> finished_;
  bool deliveryPosted_ = false;
  bool stopping_ = false;
  // What the requests at the payment relay gathered, by connection (one at most each).
  std::mutex relayMutex_;
  std::map<std::uint64_t, service::RelayProgress> relayProgress_;
  // Declared last: destroyed first, so no job outlives what it uses (the relay lane posts to the
  // worker).
  std::unique_ptr<platform::SerialWorker> worker_;
  std::unique_ptr<service::RelayLane> relayLane_;
};

}  // namespace orvanta::waiterhub::app
