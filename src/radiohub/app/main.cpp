// radiohub: serves the radio ordering handsets behind base stations on serial ports; their
// requests become front-desk commands handed over as txt\T<n>.Txt and window message 1280.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message_bus.h"
#include "platform/program_folder.h"
#include "radiohub/translate/front_desk_messages.h"
#include "radiohub_app.h"
#include "text/gbk_width.h"

namespace {

constexpr const char* kUsage = R"(usage: radiohub FRONTDESK-HANDLE [options]

Serves the radio handsets of the base stations listed in txt\基站.Txt (handsets in
txt\点菜机.Txt): polls them over their serial ports (ports.ini maps Com1 to a device; 19200 8N1),
turns each request into a front-desk command in txt\T<n>.Txt announced by window message 1280,
and sends the answer from txt\R<n>.Txt back screen by screen.

arguments:
  FRONTDESK-HANDLE  window handle of the front-desk system (decimal); without it radiohub does not
                    start. When a radiohub already runs, the handle is handed over to it.
options:
  --home DIR        program folder (else $ORVANTA_HOME, else the program's own folder)
  --headless        no window; the status log goes to standard output (there is no window yet,
                    so this is always the case)
  --frames          every radio frame as a hex line in the status log
  --help, --version
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  // --frames is radiohub's own; the rest are the common options.
  bool frames = false;
  std::vector<const char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string(argv[i]) == "--frames") {
      frames = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  const platform::CommandLine commandLine =
      platform::ParseCommandLine(int(args.size()), args.data());
  if (commandLine.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commandLine.version) {
    std::printf("radiohub %s\n", ORVANTA_VERSION);
    return 0;
  }
  if (!commandLine.unknownOptions.empty()) {
    std::fprintf(stderr, "radiohub: unknown option %s\n%s", commandLine.unknownOptions[0].c_str(),
                 kUsage);
    return 2;
  }
  if (commandLine.positional.empty()) {
    std::fprintf(stderr, "radiohub: no front-desk handle given; not starting\n%s", kUsage);
    return 2;
  }
  const std::int64_t frontDesk = text::IntDef(commandLine.positional[0], -1);
  if (frontDesk < 0) {
    std::fprintf(stderr, "radiohub: the front-desk handle must be a number: %s\n",
                 commandLine.positional[0].c_str());
    return 2;
  }
  const auto folder = platform::ResolveProgramFolder(commandLine);
  platform::SetProgramFolder(folder);

  // A second start hands the front-desk handle to the running radiohub and ends.
  if (const auto running = platform::FindBusWindow(radiohub::kProgramTitle)) {
    platform::PostBusMessage(*running, {radiohub::translate::kMsgHandOver, frontDesk, 0});
    std::printf("radiohub: already running (handle %lld); front-desk handle %lld handed over\n",
                static_cast<long long>(*running), static_cast<long long>(frontDesk));
    return 0;
  }

  // Qt's own Unix event dispatcher does less work per wake-up than the GLib one: the front desk's
  // answer message passes through this thread on its way to the worker.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("radiohub");
  QCoreApplication::setApplicationVersion(ORVANTA_VERSION);
  radiohub::RadioHubApp hub({folder, frontDesk, frames});
  if (!hub.Start()) return 1;
  return app.exec();
}
