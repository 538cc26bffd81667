#include "gateway_app.h"

#include <malloc.h>
#include <sys/resource.h>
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

#include "admin_windows.h"
#include "headless_view.h"
#include "main_window.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/service_notify.h"
#include "text/codec.h"
#include "waiterhub/gateway/discovery.h"
#include "waiterhub/gateway/peer_address.h"
#include "waiterhub/gateway/request_log_line.h"
#include "waiterhub/gateway/status_texts.h"

namespace orvanta::waiterhub::app {

using service::GatewayCore;
using service::GatewayHandles;
using service::HandlesFromArguments;
using service::RelayLane;
using service::RelayProgress;
using service::RequestOutcome;
using ui::GatewayView;
using ui::MainWindowPresenter;
using ui::Prompter;

using settings::GatewaySettings;

namespace {

constexpr int kListenBacklog = 30;
constexpr qint64 kReadChunkBytes = qint64{64} * 1024;
constexpr int kTicksBetweenTrims = 10;
// Payment relay calls made at once beside the worker.
constexpr std::size_t kRelayThreads = 4;
// A worker job running longer than this is wedged: a device request waits for the front desk at
// most about 150 s. The watchdog then hears nothing more and the service manager restarts us.
constexpr std::chrono::minutes kLongestWorkerJob{5};

std::atomic<bool> terminationRequested{false};
void OnTerminationSignal(int) { terminationRequested = true; }

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

}  // namespace

GatewayApp::GatewayApp(std::filesystem::path programFolder, std::vector<std::string> arguments,
                       bool headless)
    : folder_(std::move(programFolder)), arguments_(std::move(arguments)), headless_(headless) {}

GatewayApp::~GatewayApp() {
  if (core_) {
    core_->AbandonWaits();
    if (relayLane_) relayLane_->Stop();
    if (worker_) worker_->Stop();
    core_->Log().Append(gateway::DestroyedLine(platform::LocalNow()));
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
  if (window_) {
    window_->Attach(presenter_.get());
    ConnectAdminWindows(*window_, *core_);
  }
  presenter_->SetCaption(settings_.Caption());

  // Before the window is on the bus: whoever finds it there may end it with a signal.
  std::signal(SIGINT, OnTerminationSignal);
  std::signal(SIGTERM, OnTerminationSignal);
  // A device that hangs up during a download ends its sending with an error, not the program.
  std::signal(SIGPIPE, SIG_IGN);
  // A download holds its file open beside its connection.
  if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  try {
    bus_ = std::make_unique<platform::BusEndpoint>(own);
    bus_->RegisterTitle(text::GbkToUtf8(settings_.Caption()));
    busNotifier_ = new QSocketNotifier(bus_->Fd(), QSocketNotifier::Read, this);
    connect(busNotifier_, &QSocketNotifier::activated, this, &GatewayApp::OnBusReadable);

    worker_ = std::make_unique<platform::SerialWorker>();
    core_->Start(QCoreApplication::applicationVersion().toStdString());
    relayLane_ = std::make_unique<RelayLane>(core_->PayRelay(), kRelayThreads);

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
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return;
  }
  connect(server_, &QTcpServer::newConnection, this, &GatewayApp::OnNewConnection);
  platform::NotifyReady();  // devices are served from now on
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
  const gateway::GatewayLimits& limits = ledger_.Limits();
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    const std::string address = gateway::PlainPeerAddress(Utf8(socket->peerAddress().toString()));
    const std::uint64_t id = nextConnection_++;
    const gateway::Admission admission = ledger_.Admit(id, address, Now());
    if (!admission.admitted) {
      const std::string line = gateway::ConnectionErrorText(
          platform::LocalNow(), address,
          text::Utf8ToGbk("连接数已达上限（每个地址" +
                          std::to_string(limits.maxConnectionsPerAddress) + "，共" +
                          std::to_string(limits.maxConnections) + "），连接已关闭"),
          {}, {});
      if (core_->LogLimited(address, line)) Status(line);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    if (admission.evicted) {
      CloseForLimit(*admission.evicted, admission.evictedUnfinished
                                            ? "请求迟迟未结束的连接让位于新连接，已关闭"
                                            : "空闲连接让位于新连接，已关闭");
    }
    auto connection = std::make_unique<Connection>();
    connection->id = id;
    connection->socket = socket;
    connection->address = address;
    // What the socket takes in before we read it counts toward the memory a connection holds.
    socket->setReadBufferSize(qint64(limits.socketReadBufferBytes));
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (auto outcome = records_.Connect(address, id, std::chrono::system_clock::now())) {
      presenter_->OnConnected(outcome->row, address);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { OnReadable(id); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { OnBytesWritten(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { OnDisconnected(id); });
    connections_[id] = std::move(connection);
  }
}

void GatewayApp::CloseForLimit(std::uint64_t id, const std::string& why) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  const std::string line = gateway::ConnectionErrorText(platform::LocalNow(), it->second->address,
                                                        text::Utf8ToGbk(why), {}, {});
  if (core_->LogLimited(it->second->address, line)) Status(line);
  // Aborting reports the disconnection at once, which removes the connection.
  QPointer<QTcpSocket> socket = it->second->socket;
  if (socket) socket->abort();
}

void GatewayApp::OnReadable(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket) return;
  paused_.erase(id);
  std::vector<gateway::FramedRequest> complete;
  bool answeredHere = false;
  Connection* c = it->second.get();
  while (!c->closeWhenAnswered) {
    // A download goes out before the connection's next requests are read: a device holds one
    // open file at most.
    if (c->sending) {
      paused_.insert(id);
      return;
    }
    // Requests the framer held back come before new bytes; both stop at the connection's caps
    // and at the gateway's memory budget.
    const std::size_t room = ledger_.RequestRoom(id);
    gateway::FeedResult fed;
    if (room == 0) break;
    if (c->heldBack) {
      fed = c->framer.Feed({}, complete, room);
    } else {
      if (!ledger_.MayRead(id) || c->socket->bytesAvailable() <= 0) break;
      const QByteArray chunk = c->socket->read(kReadChunkBytes);
      fed = c->framer.Feed(std::string_view(chunk.constData(), std::size_t(chunk.size())), complete,
                           room);
    }
    c->heldBack = fed == gateway::FeedResult::kLimitReached;
    const std::string address = c->address;
    for (gateway::FramedRequest& request : complete) {
      answeredHere = Take(id, address, std::move(request)) || answeredHere;
    }
    complete.clear();
    // Writing an answer may have found the connection gone.
    it = connections_.find(id);
    if (it == connections_.end() || !it->second->socket ||
        it->second->socket->state() != QAbstractSocket::ConnectedState) {
      return;
    }
    c = it->second.get();
    ledger_.SetPending(id, c->framer.HeldBytes(), !c->heldBack && c->framer.PendingBytes() > 0,
                       Now());
    if (fed == gateway::FeedResult::kTooLarge) {
      const std::string text = gateway::ConnectionErrorText(
          platform::LocalNow(), c->address,
          text::Utf8ToGbk("请求超过" + std::to_string(c->framer.MaxRequestBytes() >> 20) +
                          "MB仍未结束，连接已关闭"),
          {}, {});
      if (core_->LogLimited(c->address, text)) Status(text);
      // The requests completed before it are answered first.
      c->closeWhenAnswered = true;
      if (ledger_.WaitingRequests(id) == 0) {
        if (c->sending || !c->outgoing.empty()) {
          Send(*c, {}, {}, true);
        } else if (answeredHere) {
          c->socket->disconnectFromHost();
        } else {
          c->socket->abort();
        }
      }
      return;
    }
  }
  if (!c->closeWhenAnswered && (c->heldBack || c->socket->bytesAvailable() > 0)) {
    paused_.insert(id);
  }
}

bool GatewayApp::Take(std::uint64_t id, const std::string& address,
                      gateway::FramedRequest request) {
  records_.MarkRequest(address, std::chrono::system_clock::now());
  // Behind a request at the worker, the connection's later requests wait there too: its answers
  // keep their order. So do those behind a download being sent, where the worker's queue bounds
  // how many answers (and open files) wait for it.
  auto it = connections_.find(id);
  if (it != connections_.end() && !it->second->sending && it->second->outgoing.empty() &&
      ledger_.WaitingRequests(id) == 0) {
    if (std::optional<RequestOutcome> outcome = core_->ServeAtOnce(request, address)) {
      const bool close = outcome->closeConnection;
      Answer(id, std::move(*outcome), close);
      return true;
    }
  }
  ledger_.Queued(id, request.text.size(), Now());
  queue_.Push({id, address, std::move(request)});
  PostServeNext();
  return false;
}

void GatewayApp::PostServeNext() {
  // Each job takes whichever request's turn it is; one finding none is harmless.
  worker_->Post([this] { ServeNext(); });
}

void GatewayApp::ServeNext() {
  std::optional<gateway::QueuedRequest> next = queue_.Take();
  if (!next) return;
  const std::uint64_t id = next->connection;
  RelayProgress progress;
  {
    std::lock_guard lock(relayMutex_);
    if (auto it = relayProgress_.find(id); it != relayProgress_.end()) {
      progress = std::move(it->second);
      relayProgress_.erase(it);
    }
  }
  // Serve never throws: the request always comes back, and with it what its connection counts.
  RequestOutcome outcome = core_->Serve(next->request, next->peerAddress, &progress);
  if (outcome.relayCall) {
    // The connection stays out of the turns (its later requests wait, so its answers keep their
    // order) while the relay is asked beside the worker.
    {
      std::lock_guard lock(relayMutex_);
      relayProgress_[id] = std::move(progress);
    }
    auto request = std::make_shared<gateway::QueuedRequest>(std::move(*next));
    relayLane_->Post(std::move(*outcome.relayCall), [this, request](payrelay::RelayResult result) {
      RelayAnswered(std::move(*request), std::move(result));
    });
    return;
  }
  const std::size_t bytes = next->request.text.size();
  queue_.Release(id);
  // A connection whose request came back from the relay may have more waiting behind it, with no
  // job left for them.
  if (queue_.Ready()) PostServeNext();
  Finished({id, bytes, std::move(outcome)});
}

void GatewayApp::RelayAnswered(gateway::QueuedRequest request, payrelay::RelayResult result) {
  {
    std::lock_guard lock(relayMutex_);
    relayProgress_[request.connection].results.push_back(std::move(result));
  }
  queue_.Return(std::move(request));
  PostServeNext();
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
  for (FinishedRequest& finished : batch) Deliver(finished);
  ResumePaused();
}

void GatewayApp::Deliver(FinishedRequest& finished) {
  ledger_.Done(finished.connection, finished.requestBytes);
  const std::uint64_t id = finished.connection;
  auto it = connections_.find(id);
  const bool closeWhenAnswered = it != connections_.end() && it->second->closeWhenAnswered;
  const bool close =
      finished.outcome.closeConnection || (closeWhenAnswered && ledger_.WaitingRequests(id) == 0);
  Answer(id, std::move(finished.outcome), close);
  it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket ||
      it->second->socket->state() != QAbstractSocket::ConnectedState || close) {
    return;
  }
  // Reading paused at the connection's caps goes on now.
  OnReadable(id);
}

void GatewayApp::Answer(std::uint64_t id, RequestOutcome outcome, bool close) {
  for (const std::string& line : outcome.statusLines) Status(line);
  if (!outcome.requestLogLine.empty()) presenter_->OnRequestLogged(outcome.requestLogLine);
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket) return;
  Send(*it->second, std::move(outcome.bytes), std::move(outcome.file), close);
}

void GatewayApp::Send(Connection& c, std::string bytes, std::optional<protocol::FileAnswer> file,
                      bool close) {
  if (c.sending || !c.outgoing.empty()) {
    c.outgoingBytes += bytes.size();
    c.outgoing.push_back({std::move(bytes), std::move(file), close});
    ReportUnsent(c);
    return;
  }
  Transmit(c, std::move(bytes), std::move(file), close);
}

void GatewayApp::Transmit(Connection& c, std::string bytes,
                          std::optional<protocol::FileAnswer> file, bool close) {
  const std::uint64_t id = c.id;
  // A failed write or a close reports the disconnection at once, which removes the connection:
  // hold the socket, not the record.
  QPointer<QTcpSocket> socket = c.socket;
  if (!bytes.empty()) {
    socket->write(bytes.data(), qint64(bytes.size()));
    socket->flush();  // out now rather than on the next turn of the event loop
  }
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  if (file && file->BodyLength() > 0) {
    const gateway::FileSendProgress progress{file->bodyOffset, file->BodyLength()};
    c.sending = Connection::Sending{std::move(*file), progress, 0};
    if (close) c.outgoing.push_back({{}, {}, true});
    ReportUnsent(c);
    PumpFile(id);
    return;
  }
  ReportUnsent(c);
  if (close) socket->disconnectFromHost();
}

void GatewayApp::PumpFile(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket || !it->second->sending) return;
  Connection& c = *it->second;
  QPointer<QTcpSocket> socket = c.socket;
  // The head goes first; the socket's report of written bytes brings us back.
  if (socket->bytesToWrite() > 0) return;
  gateway::FileSendProgress& progress = c.sending->progress;
  const std::uint64_t left = progress.left;
  const gateway::FileSendState state =
      gateway::SendFileBody(int(socket->socketDescriptor()), c.sending->file.file.Fd(), progress);
  if (progress.left < left) ledger_.Progressed(id, Now());
  switch (state) {
    case gateway::FileSendState::kWouldBlock:
      WatchWritable(c, true);
      return;
    case gateway::FileSendState::kShrunk: {
      // The device counts on the size it was told: a download cut short cannot be finished.
      const std::string line = gateway::ConnectionErrorText(
          platform::LocalNow(), c.address,
          text::Utf8ToGbk("文件在发送中变短，还差" + std::to_string(progress.left) +
                          "字节，连接已关闭"),
          {}, {});
      if (core_->LogLimited(c.address, line)) Status(line);
      WatchWritable(c, false);
      socket->abort();
      return;
    }
    case gateway::FileSendState::kFailed:
      WatchWritable(c, false);
      socket->abort();
      return;
    case gateway::FileSendState::kDone:
      break;
  }
  WatchWritable(c, false);
  c.sending.reset();
  // The answers that waited behind the download, in their order, until the next download.
  while (!c.sending && !c.outgoing.empty()) {
    Connection::Outgoing next = std::move(c.outgoing.front());
    c.outgoing.pop_front();
    c.outgoingBytes -= next.bytes.size();
    Transmit(c, std::move(next.bytes), std::move(next.file), next.close);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  }
  ReportUnsent(c);
  // Reading stopped for the download goes on.
  ScheduleResume();
}

void GatewayApp::WatchWritable(Connection& c, bool on) {
  if (!c.writable) {
    if (!on) return;
    c.writable =
        new QSocketNotifier(c.socket->socketDescriptor(), QSocketNotifier::Write, c.socket.data());
    const std::uint64_t id = c.id;
    connect(c.writable, &QSocketNotifier::activated, this, [this, id] { PumpFile(id); });
  }
  c.writable->setEnabled(on);
}

void GatewayApp::ReportUnsent(Connection& c) {
  // A download's file part holds no memory, but the device must go on taking it: it counts as
  // one byte, so the unread-answer time-out watches it.
  const std::size_t unsent =
      std::size_t(c.socket->bytesToWrite()) + c.outgoingBytes + (c.sending ? std::size_t{1} : 0);
  ledger_.SetUnsent(c.id, unsent, Now());
}

void GatewayApp::OnBytesWritten(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second->socket) return;
  ReportUnsent(*it->second);
  if (it->second->sending) PumpFile(id);
  // The device read: this connection, or others held back by the budget, may go on.
  ScheduleResume();
}

void GatewayApp::ScheduleResume() {
  // Queued: a socket may report written bytes in the middle of a write of ours.
  if (resumePosted_ || paused_.empty()) return;
  resumePosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        resumePosted_ = false;
        ResumePaused();
      },
      Qt::QueuedConnection);
}

void GatewayApp::ResumePaused() {
  if (paused_.empty()) return;
  const std::vector<std::uint64_t> ids(paused_.begin(), paused_.end());
  for (std::uint64_t id : ids) {
    if (paused_.count(id) && (ledger_.MayRead(id) || ledger_.RequestRoom(id) > 0)) OnReadable(id);
  }
}

void GatewayApp::OnDisconnected(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  if (auto row = records_.Disconnect(c.address, id)) presenter_->OnDisconnected(*row, c.address);
  if (c.writable) c.writable->setEnabled(false);
  ledger_.Closed(id);
  paused_.erase(id);
  if (c.socket) c.socket->deleteLater();
  connections_.erase(it);
  ScheduleResume();  // what it held is free for the others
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
  for (const gateway::ExpiredConnection& expired : ledger_.Expired(Now())) {
    CloseForLimit(expired.id,
                  expired.why == gateway::Expiry::kIncompleteRequest
                      ? "请求" + std::to_string(ledger_.Limits().incompleteRequestTimeout.count()) +
                            "秒内仍未结束，连接已关闭"
                      : "应答" + std::to_string(ledger_.Limits().unreadAnswerTimeout.count()) +
                            "秒未被读取，连接已关闭");
  }
  for (const std::string& line : core_->FlushLogSummaries()) Status(line);
  ResumePaused();
  // Memory freed after a burst (large requests, many answers) goes back to the system rather
  // than staying with the process.
  if (++ticksSinceTrim_ >= kTicksBetweenTrims) {
    ticksSinceTrim_ = 0;
    ::malloc_trim(0);
  }
  if (terminationRequested.exchange(false)) {
    Shutdown();
    return;
  }
  if (core_->AutoShutdownDue()) {
    const std::string line = gateway::AutoShutdownLine(platform::LocalNow());
    Status(line);
    core_->Log().Append(line);
    core_->AbandonWaits();
    relayLane_->Stop();
    worker_->Stop();
    QCoreApplication::exit(2);
    return;
  }
  if (worker_->RunningFor() < kLongestWorkerJob) platform::NotifyWatchdog();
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
  platform::NotifyStopping();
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
  relayLane_->Stop();
  worker_->Stop();
  QTimer::singleShot(1000, this, [this] {
    core_->Log().Append(gateway::StoppedLine(platform::LocalNow()));
    // exit(), not quit(): quit() asks every window to close first, and the window only hides
    // (its close box is refused); with a tray icon on the desktop that refusal kept the program.
    QTimer::singleShot(2000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  });
}

}  // namespace orvanta::waiterhub::app
