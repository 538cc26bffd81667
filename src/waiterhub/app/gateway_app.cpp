#include "gateway_app.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <csignal>

#include "headless_view.h"
#include "main_window.h"
#include "platform/file_names.h"
#include "text/codec.h"
#include "waiterhub/gateway/discovery.h"
#include "waiterhub/gateway/local_time.h"
#include "waiterhub/gateway/peer_address.h"
#include "waiterhub/gateway/request_log_line.h"
#include "waiterhub/gateway/status_texts.h"

namespace orvanta::waiterhub {
namespace {

// Requests one connection may have waiting for the worker; past it the connection is not read
// until answers go out, so one device cannot queue without bound.
constexpr int kMaxInFlightPerConnection = 64;
constexpr std::size_t kMaxInFlightBytesPerConnection = std::size_t{8} << 20;
// Devices connected at once; a restaurant has tens. Past it new connections are closed, so that
// connections cannot be used to make the gateway hold without bound.
constexpr std::size_t kMaxConnections = 512;
constexpr int kListenBacklog = 30;
constexpr qint64 kReadBufferBytes = 1 << 20;

std::atomic<bool> terminationRequested{false};
void OnTerminationSignal(int) { terminationRequested = true; }

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

GatewayApp::GatewayApp(std::filesystem::path programFolder, std::vector<std::string> arguments,
                       bool headless)
    : folder_(std::move(programFolder)), arguments_(std::move(arguments)), headless_(headless) {}

GatewayApp::~GatewayApp() {
  if (core_) {
    core_->AbandonWaits();
    if (worker_) worker_->Stop();
    core_->Log().Append(gateway::DestroyedLine(gateway::LocalNow()));
  }
  delete window_;
}

void GatewayApp::Status(const std::string& lineGbk) {
  if (presenter_) presenter_->Status(lineGbk);
}

bool GatewayApp::Start() {
  settings_ = GatewaySettings::Load(folder_);
  const std::int64_t own = ::getpid();
  const GatewayHandles handles = HandlesFromArguments(arguments_, own);

  if (headless_) {
    headlessView_ = std::make_unique<HeadlessView>();
  } else {
    window_ = new MainWindow;
    connect(window_, &MainWindow::shutdownRequested, this, &GatewayApp::Shutdown);
    connect(window_, &MainWindow::firstShown, this, &GatewayApp::StartDeviceServer);
  }
  GatewayView& view = headless_ ? static_cast<GatewayView&>(*headlessView_) : *window_;
  Prompter& prompter = headless_ ? static_cast<Prompter&>(*headlessView_) : *window_;

  // Status lines may come from the worker: they reach the view on this thread.
  auto status = [this](const std::string& line) {
    if (QThread::currentThread() == thread()) {
      Status(line);
    } else {
      QMetaObject::invokeMethod(
          this, [this, line] { Status(line); }, Qt::QueuedConnection);
    }
  };
  auto poster = [](std::int64_t handle, const platform::BusMessage& m) {
    return platform::PostBusMessage(handle, m);
  };
  core_ = std::make_unique<GatewayCore>(folder_, settings_, handles, poster, status);
  presenter_ = std::make_unique<MainWindowPresenter>(view, prompter, core_->Log());
  if (window_) window_->Attach(presenter_.get());
  presenter_->SetCaption(settings_.Caption());

  try {
    bus_ = std::make_unique<platform::BusEndpoint>(own);
    bus_->RegisterTitle(text::GbkToUtf8(settings_.Caption()));
    busNotifier_ = new QSocketNotifier(bus_->Fd(), QSocketNotifier::Read, this);
    connect(busNotifier_, &QSocketNotifier::activated, this, &GatewayApp::OnBusReadable);

    worker_ = std::make_unique<platform::SerialWorker>();
    core_->Start(QCoreApplication::applicationVersion().toStdString());

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &GatewayApp::OnTimer);
    timer_->start();
    OnTimer();

    discovery_ = new QUdpSocket(this);
    if (!discovery_->bind(QHostAddress::AnyIPv4, quint16(settings_.port),
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
      throw std::runtime_error("UDP " + std::to_string(settings_.port) + ": " +
                               Utf8(discovery_->errorString()));
    }
    connect(discovery_, &QUdpSocket::readyRead, this, &GatewayApp::OnDatagrams);

    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
  } catch (const std::exception& e) {
    const std::string failed = gateway::StartupFailedText(text::Utf8ToGbk(e.what()));
    Status(failed);
    core_->Log().Append(failed);
    return false;
  }

  if (window_) {
    window_->show();  // the device server starts when the window is first shown
  } else {
    StartDeviceServer();
  }
  return true;
}

void GatewayApp::StartDeviceServer() {
  if (server_) return;
  server_ = new QTcpServer(this);
  server_->setListenBacklogSize(kListenBacklog);
  if (!server_->listen(QHostAddress::Any, quint16(settings_.port))) {
    const std::string failed = gateway::StartupFailedText(text::Utf8ToGbk(
        "TCP " + std::to_string(settings_.port) + ": " + Utf8(server_->errorString())));
    Status(failed);
    core_->Log().Append(failed);
    // Queued: a headless start gets here before the event loop runs, and exit() does nothing
    // then; the loop ends with code 1 as soon as it starts.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return;
  }
  connect(server_, &QTcpServer::newConnection, this, &GatewayApp::OnNewConnection);
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol) continue;
    const std::string text = Utf8(address.toString());
    Status(gateway::LocalAddressStatusLine(text));
    core_->Log().Append(gateway::LocalAddressLogLine(text));
  }
  const auto loader = platform::ResolveName(folder_, "LoadBaseData.exe");
  if (std::filesystem::exists(loader))
    QProcess::startDetached(QString::fromStdString(loader.string()), {});
}

void GatewayApp::OnNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    if (connections_.size() >= kMaxConnections) {
      Status(gateway::ConnectionErrorText(
          gateway::LocalNow(), gateway::PlainPeerAddress(Utf8(socket->peerAddress().toString())),
          text::Utf8ToGbk("连接数已达上限 " + std::to_string(kMaxConnections) + "，连接已关闭"), {},
          {}));
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->id = nextConnection_++;
    connection->socket = socket;
    connection->address = gateway::PlainPeerAddress(Utf8(socket->peerAddress().toString()));
    socket->setReadBufferSize(kReadBufferBytes);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const std::uint64_t id = connection->id;
    if (auto outcome =
            records_.Connect(connection->address, id, std::chrono::system_clock::now())) {
      presenter_->OnConnected(outcome->row, connection->address);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { OnReadable(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { OnDisconnected(id); });
    connections_[id] = std::move(connection);
  }
}

void GatewayApp::OnReadable(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket) return;
  Connection& c = *it->second;
  std::vector<gateway::FramedRequest> complete;
  // Reading pauses while the connection has many or large requests waiting; Deliver resumes it.
  while (!c.closeWhenAnswered && c.inFlight < kMaxInFlightPerConnection &&
         c.inFlightBytes < kMaxInFlightBytesPerConnection && c.socket->bytesAvailable() > 0) {
    const QByteArray chunk = c.socket->read(qint64{64} * 1024);
    const auto fed =
        c.framer.Feed(std::string_view(chunk.constData(), std::size_t(chunk.size())), complete);
    for (gateway::FramedRequest& request : complete) {
      ++c.inFlight;
      const std::size_t bytes = request.text.size();
      c.inFlightBytes += bytes;
      records_.MarkRequest(c.address, std::chrono::system_clock::now());
      worker_->Post([this, id, bytes, address = c.address, request = std::move(request)] {
        Finished({id, bytes, core_->Process(request, address)});
      });
    }
    complete.clear();
    if (fed == gateway::FeedResult::kTooLarge) {
      const std::string text = gateway::ConnectionErrorText(
          gateway::LocalNow(), c.address,
          text::Utf8ToGbk("请求超过" + std::to_string(c.framer.MaxRequestBytes() >> 20) +
                          "MB仍未结束，连接已关闭"),
          {}, {});
      Status(text);
      core_->Log().Append(text);
      // The requests completed before it are answered first.
      c.closeWhenAnswered = true;
      if (c.inFlight == 0) c.socket->abort();
      return;
    }
  }
}

void GatewayApp::Finished(FinishedRequest finished) {
  std::lock_guard lock(finishedMutex_);
  finished_.push_back(std::move(finished));
  if (deliveryPosted_) return;
  deliveryPosted_ = true;
  QMetaObject::invokeMethod(this, &GatewayApp::DeliverFinished, Qt::QueuedConnection);
}

void GatewayApp::DeliverFinished() {
  std::vector<FinishedRequest> batch;
  {
    std::lock_guard lock(finishedMutex_);
    batch.swap(finished_);
    deliveryPosted_ = false;
  }
  for (const FinishedRequest& finished : batch) Deliver(finished);
}

void GatewayApp::Deliver(const FinishedRequest& finished) {
  const RequestOutcome& outcome = finished.outcome;
  for (const std::string& line : outcome.statusLines) Status(line);
  if (!outcome.requestLogLine.empty()) presenter_->OnRequestLogged(outcome.requestLogLine);
  auto it = connections_.find(finished.connection);
  if (it == connections_.end() || !it->second->socket) return;
  Connection& c = *it->second;
  --c.inFlight;
  c.inFlightBytes -= finished.requestBytes;
  const bool closeNow = outcome.closeConnection || (c.closeWhenAnswered && c.inFlight == 0);
  // A failed write or a close reports the disconnection at once, which removes the connection:
  // hold the socket, not the record.
  QPointer<QTcpSocket> socket = c.socket;
  if (!outcome.bytes.empty()) {
    socket->write(outcome.bytes.data(), qint64(outcome.bytes.size()));
    socket->flush();  // out now rather than on the next turn of the event loop
  }
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  if (closeNow) {
    socket->disconnectFromHost();
    return;
  }
  // Reading paused at the in-flight caps goes on now.
  if (socket->bytesAvailable() > 0) OnReadable(finished.connection);
}

void GatewayApp::OnDisconnected(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  if (auto row = records_.Disconnect(c.address, id)) presenter_->OnDisconnected(*row, c.address);
  if (c.socket) c.socket->deleteLater();
  connections_.erase(it);
}

void GatewayApp::OnBusReadable() {
  while (auto message = bus_->TryReceive()) {
    if (message->msg == platform::kMsgExchange) {
      core_->OnFrontDeskMessage(message->wParam, message->lParam);
    } else if (message->msg == platform::kMsgClose) {
      Shutdown();
    }
  }
}

void GatewayApp::OnDatagrams() {
  while (discovery_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram =
        discovery_->receiveDatagram(int(gateway::kMaxDiscoveryDatagram) + 1);
    const QByteArray data = datagram.data();
    const auto outcome =
        core_->OnDiscovery(std::string_view(data.constData(), std::size_t(data.size())),
                           Utf8(datagram.senderAddress().toString()));
    for (const std::string& line : outcome.statusLines) Status(line);
    if (outcome.reply) {
      discovery_->writeDatagram(outcome.reply->text.data(), qint64(outcome.reply->text.size()),
                                QHostAddress(QString::fromStdString(outcome.reply->address)),
                                quint16(settings_.discoveryPort));
    }
  }
}

void GatewayApp::OnTimer() {
  presenter_->OnTimer();
  if (terminationRequested.exchange(false)) {
    Shutdown();
    return;
  }
  if (core_->AutoShutdownDue()) {
    const std::string line = gateway::AutoShutdownLine(gateway::LocalNow());
    Status(line);
    core_->Log().Append(line);
    core_->AbandonWaits();
    worker_->Stop();
    QCoreApplication::exit(2);
    return;
  }
  const GatewayHandles& h = core_->Handles();
  if (h.watchdog != 0) platform::PostBusMessage(h.watchdog, {platform::kMsgHeartbeat, h.own, 0});
  if (!relayQueued_ && core_->OrderFilePending()) {
    relayQueued_ = true;
    worker_->Post([this] {
      core_->RelayOrderFile();
      QMetaObject::invokeMethod(
          this, [this] { relayQueued_ = false; }, Qt::QueuedConnection);
    });
  }
}

void GatewayApp::Shutdown() {
  if (stopping_) return;
  stopping_ = true;
  if (timer_) timer_->stop();
  Status(gateway::StoppingText());
  if (server_) server_->close();
  // Aborting a socket reports its disconnection at once, which removes it from the map: collect
  // the sockets first.
  std::vector<QPointer<QTcpSocket>> sockets;
  for (auto& [id, c] : connections_) sockets.push_back(c->socket);
  for (QPointer<QTcpSocket>& socket : sockets) {
    if (socket) socket->abort();
  }
  core_->AbandonWaits();
  worker_->Stop();
  QTimer::singleShot(1000, this, [this] {
    core_->Log().Append(gateway::StoppedLine(gateway::LocalNow()));
    QTimer::singleShot(2000, qApp, [] { QCoreApplication::quit(); });
  });
}

}  // namespace orvanta::waiterhub
