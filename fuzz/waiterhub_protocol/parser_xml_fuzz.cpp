// Feeds arbitrary bytes to the device request parser and, when a request waits for the front
// desk, completes it with a fixed R-file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/codec.h"
#include "waiterhub/commands/check_command.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/protocol/pda_client.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace {

using orvanta::waiterhub::commands::RegisterCheckCommand;
using orvanta::waiterhub::protocol::CommandContext;
using orvanta::waiterhub::protocol::EBadRequestXml;
using orvanta::waiterhub::protocol::RequestNode;
using orvanta::waiterhub::protocol::TPDAClient;
using orvanta::waiterhub::registry::TMobileMgr;
using orvanta::waiterhub::settings::GatewaySettings;

// "/dev/null" is no folder: the check command's device log cannot be written, so fuzzing leaves
// no files behind and exercises that failure path too.
struct Gateway {
  GatewaySettings settings;
  TMobileMgr registry{"/dev/null", 0};
  TPDAClient client{settings, registry, "/dev/null"};

  Gateway() {
    RegisterCheckCommand(client.Commands());
    client.Commands().Register("opendesk", [](CommandContext& ctx) {
      if (!ctx.HasAnswer()) {
        ctx.BeginTFile("KT", !ctx.Named("tail").empty());
        ctx.AddLine(ctx.Request().Child(2).Field(1));
        return;
      }
      if (auto answer = ctx.SucceedOnWords({"ok"})) answer->Add("deskid", ctx.Field(1));
    });
    client.Commands().Register("query", [](CommandContext& ctx) {
      for (const RequestNode& item : ctx.Items(1)) ctx.Answer().Add("row").Set("v", item.Attr("v"));
      if (ctx.Named("fail") == "1") ctx.Fail(ctx.Field(2));
      ctx.Answer();
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Gateway gateway;
  TPDAClient& client = gateway.client;
  std::string_view request(reinterpret_cast<const char*>(data), size);
  try {
    if (!client.ParserXml(request)) {
      client.SetRFileLines({"KT   1", "ok"});
      client.ReturnXml();
    }
    (void)client.AnswerText();
  } catch (const EBadRequestXml&) {
  }
  return 0;
}
