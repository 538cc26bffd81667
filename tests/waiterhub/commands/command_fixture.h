#pragma once
// A gateway in a temporary program folder, as it runs: settings, a registry file the devices'
// tools would write, the table file of the front desk, the program-wide catalogue, and the request
// handler with the gateway's commands registered, on a fixed clock. Requests are real request XML;
// the front desk's answer is handed in as the exchange would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "catalogue/catalogue.h"
#include "platform/clock.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/check_command.h"
#include "waiterhub/commands/session_commands.h"
#include "waiterhub/commands/table_commands.h"
#include "waiterhub/protocol/answer_document.h"
#include "waiterhub/protocol/pda_client.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/registry/registry_test_support.h"

namespace orvanta::waiterhub::testing {

using orvanta::testing::G;

inline constexpr std::int64_t kAccount = 8801;
inline constexpr platform::LocalTime kNow{2024, 1, 2, 3, 4, 5};

// Devices of the registry file.
inline const std::string kPda = "HH-PDA-0012";      // number 12, bound to table A1 and user w01
inline const std::string kIpad = "IPAD-7F3A9C21";   // number 7, no table, no user
inline const std::string kTablet = "TAB-30";        // the table tablet of A1
inline const std::string kUnknown = "HH-PDA-0099";  // not registered

// Tables of the front desk's table file (id, name).
inline std::string TableFile() {
  const std::pair<const char*, const char*> tables[] = {
      {"0012", "大厅12"}, {"A1", "包房A1"}, {"0003", "大厅3"}, {"0008", "大厅8"}, {"0101", "雅间"}};
  std::vector<std::string> lines;
  for (const auto& [id, name] : tables) {
    std::string line = id;
    line.resize(4, ' ');
    std::string gbkName = G(name);
    gbkName.resize(20, ' ');
    lines.push_back(line + gbkName + "01");
  }
  return text::JoinLines(lines);
}

class CommandTest : public ::testing::Test {
 protected:
  orvanta::testing::TempFolder home_;
  settings::GatewaySettings settings_;
  platform::LocalTime now_ = kNow;
  std::unique_ptr<catalogue::Catalogue> catalogue_;
  std::unique_ptr<registry::TMobileMgr> registry_;
  std::unique_ptr<protocol::TPDAClient> client_;
  pugi::xml_document answer_;

  void SetUp() override {
    settings_.userId = kAccount;
    home_.Write(
        "wxlist8801.dat",
        orvanta::testing::Utf16(orvanta::testing::RegistryXml(
            R"(<row id="12" uid="HH-PDA-0012" prouid="" name="0012,A1,w01" DishCount="3" Date="20240102"/>)"
            R"(<row id="7" uid="IPAD-7F3A9C21" prouid="" name="0007" DishCount="5" Date="20240102"/>)"
            R"(<row id="30" uid="TAB-30" prouid="" name="#A1" DishCount="1" Date="20240102"/>)")));
    home_.Write("txt/包房名称表.TXT", TableFile());
    catalogue_ = std::make_unique<catalogue::Catalogue>(home_.Path(), catalogue::Variant::Waiterhub,
                                                        45293.0);
    Start();
  }

  void TearDown() override {
    client_.reset();
    catalogue_.reset();
  }

  // Starts the gateway (again): a fresh registry read from its file and a fresh request handler,
  // so nothing kept in memory survives, as after a restart.
  void Start() {
    client_.reset();
    registry_ =
        std::make_unique<registry::TMobileMgr>(home_.Path(), kAccount, platform::FixedClock(kNow));
    const platform::Loaded<> loaded = registry_->Load();
    ASSERT_TRUE(loaded) << loaded.Reason();
    client_ = std::make_unique<protocol::TPDAClient>(
        settings_, *registry_, home_.Path(), [this] { return now_; }, catalogue_.get());
    commands::RegisterCheckCommand(client_->Commands());
    commands::RegisterTableCommands(client_->Commands());
  }

  static std::string Request(const std::string& uid, const std::string& cmd,
                             const std::string& data, const std::string& dev = "pda") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanta UID=\"" + uid + "\" cmd=\"" +
           cmd + "\" seq=\"1\" dev=\"" + dev + "\"><data>" + data + "</data></orvanta>";
  }

  // Runs the request; true when it was answered at once.
  bool Send(const std::string& request) { return client_->ParserXml(request); }

  // The front desk's answer (GBK lines) after the exchange.
  void Reply(const std::vector<std::string>& rpad) {
    client_->SetRFileLines(rpad);
    client_->ReturnXml();
  }

  pugi::xml_node Answer() { return orvanta::testing::ParseAnswer(*client_, answer_); }

  // The answer's fields, UTF-8, one per child of data: name, [attributes], =text; "; " between.
  std::string Outline() {
    std::string out;
    for (pugi::xml_node field : Answer().child("data").children()) {
      if (!out.empty()) out += "; ";
      out += field.name();
      if (field.first_attribute()) {
        out += "[";
        for (pugi::xml_attribute a : field.attributes()) {
          if (a != field.first_attribute()) out += " ";
          out += std::string(a.name()) + "=" + a.value();
        }
        out += "]";
      }
      if (*field.text().get()) out += std::string("=") + field.text().get();
    }
    return out;
  }

  // The error answer's describe text (GBK); a marker when the answer is no error answer.
  std::string ErrorDescribe() {
    pugi::xml_node data = Answer().child("data");
    if (std::string_view(data.first_child().name()) != "error") return "<no error answer>";
    return text::Utf8ToGbk(data.child("describe").text().get());
  }
};

}  // namespace orvanta::waiterhub::testing
