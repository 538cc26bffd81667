#include "waiterhub/service/gateway_core.h"

#include <algorithm>
#include <charconv>

#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/program_folder.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/gateway/answer_bytes.h"
#include "waiterhub/gateway/gateway_limits.h"
#include "waiterhub/gateway/request_envelope.h"
#include "waiterhub/gateway/request_log_line.h"
#include "waiterhub/gateway/shutdown_trigger.h"
#include "waiterhub/gateway/status_texts.h"
#include "waiterhub/protocol/xml_encoding.h"
#include "waiterhub/service/command_registration.h"
#include "waiterhub/service/device_admission.h"
#include "waiterhub/service/program_catalogue.h"

namespace orvanta::waiterhub::service {

using protocol::DeclaredEncoding;
using protocol::TPDAClient;
using registry::TMobileMgr;
using settings::GatewaySettings;

namespace {

std::int64_t HandleOf(const std::string& text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (ec == std::errc() && end == text.data() + text.size() && value > 0) ? value : 0;
}

// The text AnswerBytes turns into UTF-16 for a UTF-16 request is GBK, but an answer declared
// UTF-8 (the device declared UTF-8, or nothing) holds UTF-8 bytes: those are made GBK first.
// `whole` is the complete answer, whose declaration tells (a resumed answer lacks its start).
std::string TextForWire(std::string_view text, std::string_view whole, bool utf16Request) {
  if (!utf16Request) return std::string(text);
  const std::string_view declared = DeclaredEncoding(whole);
  if (text::EqualsNoCase(declared, "UTF-8") || text::EqualsNoCase(declared, "UTF8")) {
    return text::Utf8ToGbk(text);
  }
  return std::string(text);
}

constexpr std::size_t kMaxDebugCopyBytes = std::size_t{64} * 1024;

// What a line takes in the daily log, with its line end.
std::size_t LineBytes(const std::string& line) { return line.size() + 2; }

// Folders the gateway keeps beside the program.
constexpr const char* kFolders[] = {"log", "CaipPic", "Skins", "media", "txt"};

}  // namespace

GatewayHandles HandlesFromArguments(const std::vector<std::string>& positional, std::int64_t own) {
  GatewayHandles h;
  h.own = own;
  if (!positional.empty()) h.frontDesk = HandleOf(positional[0]);
  if (positional.size() >= 2) h.watchdog = HandleOf(positional[1]);
  return h;
}

GatewayCore::GatewayCore(std::filesystem::path programFolder, GatewaySettings settings,
                         GatewayHandles handles, exchange::MessagePoster poster, StatusSink status,
                         platform::Clock clock)
    : folder_(std::move(programFolder)),
      settings_(std::move(settings)),
      handles_(handles),
      poster_(std::move(poster)),
      status_(std::move(status)),
      clock_(clock ? std::move(clock) : platform::Clock(platform::LocalNow)),
      log_(folder_, clock_),
      channel_(handles.frontDesk, poster_, signal_) {
  // The DEBUG copies of command files: a command may carry a device's long text unpadded.
  exchange::FileTextLogger debugLog = [this](std::string_view header, std::string_view text) {
    log_.AppendFileText(header, text.size() <= kMaxDebugCopyBytes
                                    ? std::string(text)
                                    : text::CopyWhole(text, 1, int(kMaxDebugCopyBytes)) + "...");
  };
  exchange::ExchangeOptions options;
  options.programFolder = folder_;
  options.debug = settings_.debug;
  options.autoReadR1 = settings_.autoReadR1;
  exchange_ = std::make_unique<exchange::CommandExchange>(options, channel_, debugLog);
  relay_ = std::make_unique<exchange::T0Relay>(options, channel_, debugLog);
}

GatewayCore::~GatewayCore() = default;

void GatewayCore::Start(const std::string& version) {
  for (const char* name : kFolders) {
    std::error_code ec;
    std::filesystem::create_directories(platform::ResolveName(folder_, name), ec);
    if (ec)
      throw std::runtime_error("cannot create folder " + std::string(name) + ": " + ec.message());
  }
  if (handles_.frontDesk != 0) {
    poster_(handles_.frontDesk, {platform::kMsgExchange, 0, handles_.own});
    if (settings_.debug) log_.Append(gateway::PostedHandleLine(handles_.own));
  }
  if (settings_.autoReadR1) status_(gateway::SelfTestModeText());

  const platform::LocalTime now = clock_();
  // The menu and the set list are loaded before anything is served.
  catalogue_ = LoadGatewayCatalogue(folder_, now);
  if (!catalogue_->MenuLoaded()) status_(catalogue_->MenuLoaded().Reason());

  std::error_code ec;
  platform::LocalTime fileDate = now;
  auto written = std::filesystem::last_write_time(platform::ExecutablePath(), ec);
  if (!ec) {
    fileDate = platform::LocalTimeOf(std::chrono::file_clock::to_sys(written));
  }
  const std::string banner =
      gateway::BannerLine(now, version, fileDate, handles_.watchdog, handles_.frontDesk);
  status_(banner);
  log_.Append(banner);

  registry_ = std::make_unique<TMobileMgr>(folder_, settings_.userId, clock_);
  if (const platform::Loaded<> loaded = registry_->Load(); !loaded) status_(loaded.Reason());
  paymentRelay_ = payrelay::HttpPaymentRelay::FromSettings(settings_);
  client_ = MakeClient();
  if (!client_->ScrambleKeyLoaded()) status_(client_->ScrambleKeyLoaded().Reason());
  client_->SetPaymentRelay(paymentRelay_.get());
  atOnceClient_ = MakeClient();
}

std::unique_ptr<TPDAClient> GatewayCore::MakeClient() {
  auto client =
      std::make_unique<TPDAClient>(settings_, *registry_, folder_, clock_, catalogue_.get());
  RegisterAllCommands(client->Commands());
  client->SetAdmission(RegistryAdmission(*registry_));
  client->SetDeviceTextGate(
      [this](std::string_view uid, std::string_view peerAddress, std::size_t bytes) {
        return MayWriteDeviceText(uid, peerAddress, bytes);
      });
  return client;
}

bool GatewayCore::AnsweredAtOnce(std::string_view word) {
  // Never the front desk, nor the payment relay; what they read is local (the catalogue, the
  // text files, the program's folders, the registry).
  static constexpr std::string_view kWords[] = {"check",   "query",         "treedata",
                                                "getfile", "getupdatelist", "setcaipu"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool GatewayCore::MayWriteDeviceText(std::string_view uid, std::string_view peerAddress,
                                     std::size_t bytes) {
  const gateway::LogBudget::Verdict verdict =
      deviceTextBudget_.Decide(gateway::LoggedText(uid), std::chrono::steady_clock::now(), bytes);
  if (verdict == gateway::LogBudget::Verdict::kLeaveOutFirst) {
    const std::string line = gateway::DeviceTextDroppedLine(clock_(), peerAddress, uid);
    log_.Append(line);
    status_(line);
  }
  return verdict == gateway::LogBudget::Verdict::kWrite;
}

RequestOutcome GatewayCore::Process(const gateway::FramedRequest& request,
                                    const std::string& peerAddress, RelayProgress* relay) {
  return *ProcessWith(*client_, false, request, peerAddress, relay);
}

std::optional<RequestOutcome> GatewayCore::ProcessWith(TPDAClient& client, bool atOnce,
                                                       const gateway::FramedRequest& request,
                                                       const std::string& peerAddress,
                                                       RelayProgress* relay) {
  RequestOutcome out;
  const platform::LocalTime received = relay && relay->received ? *relay->received : clock_();
  if (relay) relay->received = received;
  gateway::RequestEnvelope envelope =
      gateway::AnalyseRequest(request.text, peerAddress, settings_.oldVersion);

  if (envelope.action == gateway::RequestAction::kCloseWithoutAnswer) {
    out.closeConnection = true;
    return out;
  }
  if (envelope.action == gateway::RequestAction::kResume) {
    const bool known = envelope.uid && registry_->IndexOfUID(*envelope.uid) >= 0;
    if (known || logBudget_.Allow(peerAddress, std::chrono::steady_clock::now())) {
      out.statusLines.push_back(
          gateway::ResumeLogText(envelope.uid.value_or(""), envelope.resumeCharacters));
    }
    if (known) {
      const std::string remembered = registry_->GetSendXML(*envelope.uid);
      const std::string answer = gateway::ResumeAnswer(remembered, envelope.resumeCharacters);
      out.bytes = gateway::AnswerBytes(TextForWire(answer, remembered, request.utf16),
                                       gateway::AnswerKind::kText, request.utf16);
    }
    out.closeConnection = envelope.closeAfterAnswer;
    return out;
  }

  gateway::RequestLogEntry entry;
  entry.received = received;
  entry.peerAddress = peerAddress;
  entry.utf16 = request.utf16;
  entry.requestLength = request.receivedBytes;
  entry.commentAddress = envelope.commentAddress;

  if (const auto tags = std::count(envelope.text.begin(), envelope.text.end(), '<');
      std::size_t(tags) > gateway::kMaxRequestTags) {
    RequestOutcome refused =
        Failed(peerAddress, envelope.address,
               "request of " + std::to_string(tags) + " tags is refused (at most " +
                   std::to_string(gateway::kMaxRequestTags) + ")");
    refused.closeConnection = envelope.closeAfterAnswer;
    return refused;
  }

  std::string answer;
  gateway::AnswerKind kind = gateway::AnswerKind::kText;
  std::optional<payrelay::DeferredRelay> deferred;
  if (relay) deferred.emplace(relay->results);
  // The handlers of this request ask the deferred relay; every other request asks the real one.
  struct RelayInUse {
    TPDAClient& client;
    payrelay::PaymentRelay* own;
    ~RelayInUse() { client.SetPaymentRelay(own); }
  } relayInUse{client, paymentRelay_.get()};
  if (deferred) client.SetPaymentRelay(&*deferred);
  std::optional<protocol::FileAnswer> file;
  std::unique_lock handlers(handlerMutex_);
  try {
    client.SetPeerAddress(envelope.address);
    const std::optional<bool> complete =
        client.ParserXmlIf(envelope.text, atOnce ? AnsweredAtOnce : TPDAClient::WordFilter());
    if (!complete) return std::nullopt;  // left to the worker; no handler ran
    entry.deviceName = client.DeviceName();
    entry.logText = client.LogText();
    if (*complete) {
      answer = client.AnswerText();
    } else {
      entry.exchanged = true;
      // The other lane serves its requests while this one waits for the front desk.
      handlers.unlock();
      exchange::ExchangeResult result = exchange_->Run(client.TFileLines(), client.CommandWord());
      handlers.lock();
      client.SetRFileLines(std::move(result.lines));
      client.ReturnXml();
      answer = client.AnswerText();
      entry.answerLogText = client.LogText();
    }
    if ((file = client.TakeFileAnswer())) {
      answer = std::move(file->head);
      file->head.clear();
      kind = gateway::AnswerKind::kBinary;
    } else if (std::optional<std::string> bytes = client.TakeBinaryAnswer()) {
      answer = std::move(*bytes);
      kind = gateway::AnswerKind::kBinary;
    }
  } catch (payrelay::RelayCallNeeded& needed) {
    out.relayCall = std::move(needed.call);
    return out;
  } catch (const std::exception& e) {
    RequestOutcome failed = Failed(peerAddress, envelope.address, e.what());
    failed.closeConnection = envelope.closeAfterAnswer;
    return failed;
  }

  if (envelope.uid && kind == gateway::AnswerKind::kText)
    registry_->SetSendXML(*envelope.uid, answer);

  // A download goes out as it is, without a copy: a media file may be tens of megabytes.
  std::string wire = kind == gateway::AnswerKind::kText ? TextForWire(answer, answer, request.utf16)
                                                        : std::move(answer);
  entry.answered = clock_();
  entry.answerLength = file ? wire.size() + file->BodyLength()
                            : gateway::LoggedAnswerLength(wire, kind, request.utf16);
  const std::string line = gateway::RequestLogLine(entry);
  // Every request of a registered device at work keeps its line. Devices outside the registry,
  // and requests the gateway turned away at once, could write lines without end: those are
  // written while the address's log budget allows.
  const bool unbounded =
      entry.deviceName.empty() || (!entry.exchanged && client.AnsweredWithError());
  // Nor may a registered device write without end: its lines are counted for it.
  if (!unbounded) {
    if (deviceLineBudget_.Allow(gateway::LoggedText(client.DeviceUid()),
                                std::chrono::steady_clock::now(), LineBytes(line))) {
      log_.AppendInBackground(line);
      out.requestLogLine = line;
    }
  } else if (logBudget_.Allow(peerAddress, std::chrono::steady_clock::now(), LineBytes(line))) {
    log_.AppendInBackground(line);
    out.requestLogLine = line;
  }
  // A database failure counts only where the front desk speaks for itself: the message line of
  // an answer that reports failure. It quotes what devices wrote, then or earlier (a service
  // call's note, a taste on a bill line), and no device may close the gateway.
  if (entry.exchanged &&
      gateway::FrontDeskReportsDatabaseFailure(client.RFileLines(), client.AnsweredWithError(),
                                               text::JoinLines(client.TFileLines()))) {
    shutdownDue_ = true;
  }

  out.bytes = kind == gateway::AnswerKind::kBinary
                  ? std::move(wire)
                  : gateway::AnswerBytes(wire, kind, request.utf16);
  out.file = std::move(file);
  out.closeConnection = envelope.closeAfterAnswer;
  return out;
}

RequestOutcome GatewayCore::Failed(const std::string& peerAddress, std::string_view address,
                                   std::string_view message) {
  RequestOutcome out;
  const std::string line = gateway::ProcessingErrorLine(clock_(), address, message);
  if (LogLimited(peerAddress, line)) out.statusLines.push_back(line);
  return out;
}

RequestOutcome GatewayCore::Serve(const gateway::FramedRequest& request,
                                  const std::string& peerAddress, RelayProgress* relay) noexcept {
  return *Guarded(*client_, false, request, peerAddress, relay);
}

std::optional<RequestOutcome> GatewayCore::ServeAtOnce(const gateway::FramedRequest& request,
                                                       const std::string& peerAddress) noexcept {
  return Guarded(*atOnceClient_, true, request, peerAddress, nullptr);
}

std::optional<RequestOutcome> GatewayCore::Guarded(TPDAClient& client, bool atOnce,
                                                   const gateway::FramedRequest& request,
                                                   const std::string& peerAddress,
                                                   RelayProgress* relay) noexcept {
  try {
    try {
      return ProcessWith(client, atOnce, request, peerAddress, relay);
    } catch (const std::exception& e) {
      return Failed(peerAddress, peerAddress, e.what());
    } catch (...) {
      return Failed(peerAddress, peerAddress, "unknown failure");
    }
  } catch (...) {
    // Not even the line could be made (memory ran out): no answer, and the caller goes on.
    return RequestOutcome{};
  }
}

bool GatewayCore::LogLimited(std::string_view peerAddress, const std::string& line) {
  if (!logBudget_.Allow(peerAddress, std::chrono::steady_clock::now(), LineBytes(line))) {
    return false;
  }
  log_.Append(line);
  return true;
}

std::vector<std::string> GatewayCore::FlushLogSummaries() {
  const auto now = std::chrono::steady_clock::now();
  const platform::LocalTime wallClock = clock_();
  std::vector<std::string> lines = logBudget_.Summaries(now, wallClock);
  for (std::string& line : deviceLineBudget_.Summaries(now, wallClock))
    lines.push_back(std::move(line));
  // Dropped text was announced when it began; the counts are only forgotten.
  deviceTextBudget_.Summaries(now, wallClock);
  for (const std::string& line : lines) log_.Append(line);
  return lines;
}

bool GatewayCore::OrderFilePending() const { return relay_->Pending(); }

void GatewayCore::RelayOrderFile() {
  try {
    if (relay_->Pending()) status_(gateway::OnlineOrderLine(clock_()));
    relay_->Run();
  } catch (const std::exception& e) {
    const std::string line = gateway::ProcessingErrorLine(clock_(), "t0.txt", e.what());
    log_.Append(line);
    status_(line);
  } catch (...) {
    const std::string line = gateway::ProcessingErrorLine(clock_(), "t0.txt", "unknown failure");
    log_.Append(line);
    status_(line);
  }
}

void GatewayCore::OnFrontDeskMessage(std::int64_t wParam, std::int64_t lParam) {
  // The line first: once the signal is set the worker runs on, and the message's line belongs
  // before whatever the worker logs next.
  log_.Append(gateway::FrontDeskMessageLine(wParam, lParam));
  signal_.Set();
}

gateway::DiscoveryOutcome GatewayCore::OnDiscovery(std::string_view datagram,
                                                   std::string_view sender) {
  return gateway::AnswerDiscovery(
      datagram, sender,
      [this](std::string_view table) { return registry_->FindSrcidByDesk(table); }, clock_());
}

void GatewayCore::AbandonWaits() {
  signal_.ReleaseForever();
  if (paymentRelay_) paymentRelay_->Cancel();
}

}  // namespace orvanta::waiterhub::service
