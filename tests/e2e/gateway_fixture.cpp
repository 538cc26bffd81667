/*
 * Runs the gateway for the end-to-end tests and talks to it: LaunchGateway copies the demo home
 * into the test's scratch folder, writes the chosen ports into radaru.ini and starts
 * frontdesk-sim, which itself starts waiterhub, and StartGateway then waits until the gateway port
 * accepts connections. Tests build requests with Request or RequestFromWords and send them with
 * Ask or read with ReadAnswer; ParseAnswer turns the raw answer bytes into UTF-8 text and a
 * pugixml document. DailyLog and ProcessOutput read what the two processes wrote. home_, bus_ and
 * port_ are only set by LaunchGateway, so it must run before Connect, RunDevclient or DailyLog are
 * used.
 */
#include "gateway_fixture.h"

#include <signal.h>

#include <thread>

#include "demo_home.h"
#include "loopback.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "text/codec.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::e2e {
namespace {

const std::filesystem::path kBin = ORVANTA_BIN;

// Takes the encoding value only when it appears before "?>". When "?>" is missing, end is npos and
// any hit passes. The offset 10 is the length of encoding=" so that <?xml version="1.0"
// encoding="GBK" ?> gives "GBK".
std::string DeclaredEncodingOf(std::string_view text) {
  const std::size_t at = text.find("encoding=\"");
  const std::size_t end = text.find("?>");
  if (at == std::string_view::npos || at > end) return {};
  const std::size_t start = at + 10;
  return std::string(text.substr(start, text.find('"', start) - start));
}

}  // namespace

// bytes keeps the raw answer, terminator included, for tests that check the ending; text and doc
// hold the decoded form, and parsed records whether pugixml could load it.
DeviceAnswer ParseAnswer(std::string bytes, bool utf16) {
  DeviceAnswer answer;
  answer.bytes = std::move(bytes);
  std::string_view body = answer.bytes;
  if (utf16) {
    // Answers shorter than their terminator are decoded as they are, with nothing removed.
    if (body.size() >= 4) body.remove_suffix(4);  // two zero bytes, CR LF
    answer.text = text::Utf16LeToUtf8(body);
  } else {
    if (body.size() >= 2) body.remove_suffix(2);  // CR LF
    // Only the first 100 characters are searched for the declaration. Any declared encoding other
    // than UTF-8, or none at all, is decoded as GBK.
    const std::string encoding = DeclaredEncodingOf(body.substr(0, 100));
    answer.text =
        encoding == "UTF-8" || encoding == "utf-8" ? std::string(body) : text::GbkToUtf8(body);
  }
  answer.parsed = static_cast<bool>(answer.doc.load_buffer(
      answer.text.data(), answer.text.size(), pugi::parse_default, pugi::encoding_utf8));
  return answer;
}

void RegisterDevice(const std::filesystem::path& home, const std::string& uid, int id,
                    const std::string& name) {
  // Edits the device registry in the home before the gateway starts. A failed ASSERT here returns
  // only from this function, which LaunchGateway checks for after prepare.
  waiterhub::registry::TMobileMgr registry(home, 0);
  const platform::Loaded<> loaded = registry.Load();
  ASSERT_TRUE(loaded) << loaded.Reason();
  const int index = registry.AddMobile(uid, "", id);
  ASSERT_GE(index, 0) << uid;
  // SetUidAndName and Save are only called when a name is given.
  if (!name.empty()) {
    registry.SetUidAndName(index, uid, name);
    registry.Save();
  }
}

void GatewayTest::TearDown() {
  // Only a launched gateway is stopped, and the combined output is printed only when the test has
  // failed, so passing runs stay quiet.
  if (frontDesk_) {
    StopGateway();
    if (HasFailure()) {
      std::cout << "---- frontdesk-sim and gateway output ----\n"
                << ProcessOutput() << "---- end of output ----\n";
    }
  }
}

std::map<std::string, std::string> GatewayTest::ChildEnvironment() const {
  // The offscreen Qt platform lets the programs run without any display.
  return {{"ORVANTA_BUS", bus_.string()}, {"QT_QPA_PLATFORM", "offscreen"}};
}

void GatewayTest::StartGateway(const GatewayOptions& options) {
  ASSERT_NO_FATAL_FAILURE(LaunchGateway(options));
  // The wait also ends as soon as frontdesk-sim exits, so a gateway that dies on start-up is
  // reported at once instead of after kStartBound.
  const bool up = WaitUntil([this] { return !frontDesk_->Running() || AcceptsConnections(port_); },
                            kStartBound);
  ASSERT_TRUE(up && frontDesk_->Running())
      << "the gateway did not accept connections on port " << port_ << "\n"
      << ProcessOutput();
}

void GatewayTest::LaunchGateway(const GatewayOptions& options) {
  ASSERT_FALSE(frontDesk_) << "the gateway is already running";
  const DemoHome demo = MakeDemoHome(scratch_.Path());
  home_ = demo.home;
  bus_ = demo.bus;

  // Free ports are picked as defaults and then overridden by options.settings. port_ and
  // discoveryPort_ are read back from the merged map, so a test that sets its own PORT gets a
  // matching port_. std::stoi throws on a setting that is not a number.
  port_ = FreeTcpAndUdpPort();
  discoveryPort_ = FreeTcpAndUdpPort();
  std::map<std::string, std::string> settings = {{"PORT", std::to_string(port_)},
                                                 {"DISCOVERYPORT", std::to_string(discoveryPort_)}};
  for (const auto& [key, value] : options.settings) settings[key] = value;
  port_ = std::stoi(settings["PORT"]);
  discoveryPort_ = std::stoi(settings["DISCOVERYPORT"]);
  platform::IniFile ini(platform::ResolveName(home_, "radaru.ini"));
  // The ports are written before prepare runs, so a prepare step sees them in radaru.ini.
  for (const auto& [key, value] : settings) ini.WriteString("REVUDAD", key, value);
  if (options.prepare) options.prepare(home_);
  // Keeps the gateway from starting when prepare hit a fatal failure, since an ASSERT inside
  // prepare does not end the test by itself.
  if (HasFatalFailure()) return;

  ChildOptions child;
  child.argv = {(kBin / "frontdesk-sim").string(), "--home", home_.string(), "--gateway",
                (kBin / "waiterhub").string()};
  // Arguments meant for the gateway follow "--", after frontdesk-sim's own options.
  if (!options.gatewayArguments.empty()) {
    child.argv.push_back("--");
    child.argv.insert(child.argv.end(), options.gatewayArguments.begin(),
                      options.gatewayArguments.end());
  }
  child.env = ChildEnvironment();
  child.output = scratch_ / "frontdesk-sim.out";
  child.deathSignal = SIGINT;  // a test process that dies still closes the gateway
  frontDesk_ = std::make_unique<ChildProcess>(child);
}

bool GatewayTest::StopGateway() {
  // Returns true when nothing was launched. Otherwise it returns whether frontdesk-sim ended
  // within kStopBound after SIGINT; its exit code is kept for FrontDeskExitCode.
  if (!frontDesk_) return true;
  frontDesk_->Signal(SIGINT);
  const bool ended = frontDesk_->WaitFor(kStopBound);
  frontDeskExit_ = frontDesk_->Finish();
  return ended;
}

std::string GatewayTest::DailyLog() const {
  // Request lines reach the file a moment after their answers.
  std::string all = DailyLogNow();
  // The log is read again every 25 ms until two reads match, at most 40 times (about one second),
  // and the last read is returned.
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(25ms);
    std::string again = DailyLogNow();
    if (again == all) break;
    all = std::move(again);
  }
  return all;
}

std::string GatewayTest::DailyLogNow() const {
  std::string all;
  const std::filesystem::path folder = platform::ResolveName(home_, "log");
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error_code form means a missing log folder gives an empty string instead of throwing.
  // Files are joined in sorted path order, and an unreadable file adds nothing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) all += platform::ReadFile(file).value_or("");
  return all;
}

std::string GatewayTest::ProcessOutput() const {
  return platform::ReadFile(scratch_ / "frontdesk-sim.out").value_or("");
}

RunResult GatewayTest::RunDevclient(const std::vector<std::string>& args,
                                    std::chrono::milliseconds bound) {
  ChildOptions child;
  // duration_cast truncates the devclient timeout to whole seconds, so 1500 ms becomes 1. The
  // process bound is two seconds longer than bound, so devclient's own timeout fires first.
  child.argv = {(kBin / "devclient").string(), "--port", std::to_string(port_), "--timeout",
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count())};
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.env = ChildEnvironment();
  child.output = scratch_ / "devclient.out";
  // Removes the previous run's devclient.out so its output does not carry over into this run.
  std::filesystem::remove(child.output);
  return RunProgram(child, bound + 2s);
}

std::unique_ptr<devclient::DeviceConnection> GatewayTest::Connect() {
  auto connection = std::make_unique<devclient::DeviceConnection>();
  const std::string error = connection->Connect("127.0.0.1", port_, kAnswerBound);
  // A failed connect is only a non-fatal failure, and the unconnected object is still returned.
  EXPECT_EQ(error, "");
  return connection;
}

devclient::DeviceRequest GatewayTest::Request(const std::string& cmd,
                                              const std::vector<std::string>& fields,
                                              const std::string& uid) {
  devclient::DeviceRequest request;
  request.uid = uid;
  request.cmd = cmd;
  int position = 0;
  for (const std::string& value : fields) {
    ++position;
    // Fields are named by their 1-based position: {"a", "b"} gives f1=a and f2=b.
    request.fields.push_back({"f" + std::to_string(position), value, {}, {}});
  }
  return request;
}

devclient::DeviceRequest GatewayTest::RequestFromWords(const std::string& cmd,
                                                       const std::vector<std::string>& words,
                                                       const std::string& uid) {
  devclient::DeviceRequest request;
  request.uid = uid;
  request.cmd = cmd;
  int position = 0;
  for (const std::string& word : words) {
    devclient::Field field;
    std::string error;
    // A word that does not parse is recorded as a failure, but its field is still added.
    EXPECT_TRUE(devclient::ParseFieldWord(word, ++position, &field, &error)) << error;
    request.fields.push_back(std::move(field));
  }
  return request;
}

std::optional<DeviceAnswer> GatewayTest::ReadAnswer(devclient::DeviceConnection& connection,
                                                    bool utf16, bool* closed,
                                                    std::chrono::milliseconds bound) {
  std::optional<std::string> bytes = connection.ReadAnswer(utf16, bound, closed);
  // nullopt means no answer came within bound; *closed tells whether that was because the
  // connection closed.
  if (!bytes) return std::nullopt;
  return ParseAnswer(std::move(*bytes), utf16);
}

DeviceAnswer GatewayTest::Ask(devclient::DeviceConnection& connection,
                              const devclient::DeviceRequest& request,
                              devclient::Encoding encoding) {
  const bool utf16 = encoding == devclient::Encoding::Utf16;
  EXPECT_TRUE(connection.Send(devclient::BuildRequest(request, encoding)));
  bool closed = false;
  std::optional<DeviceAnswer> answer = ReadAnswer(connection, utf16, &closed);
  // A missing answer is recorded as a failure and an empty DeviceAnswer is returned, so the
  // caller's later checks fail instead of crashing.
  if (!answer) {
    ADD_FAILURE() << "no answer to " << request.cmd << (closed ? " (connection closed)" : "");
    return DeviceAnswer{};
  }
  EXPECT_TRUE(answer->parsed) << answer->text;
  return std::move(*answer);
}

}  // namespace orvanta::e2e
