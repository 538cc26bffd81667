#pragma once
// The command fixture with a small restaurant in txt\ and the catalogue, file, menu, query page
// and reservation commands registered.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "catalogue/file_rows.h"
#include "text/base64.h"
#include "waiterhub/commands/catalogue_commands.h"
#include "waiterhub/commands/command_fixture.h"
#include "waiterhub/protocol/scrambler.h"

namespace orvanta::waiterhub::testing {

// Dishes of the fixture's dish file.
inline std::vector<catalogue::DishRow> FixtureDishes() {
  using catalogue::DishRow;
  return {
      DishRow{"01001", "01", G("拍黄瓜"), "18", G("例  例  "), "0", "", "PHG", "", ""},
      DishRow{"02001", "02", G("宫保鸡丁"), "38.5", G("份  份  "), "4", "001002", "GBJD", "0,2",
              ""},
      DishRow{"03001", "03", G("鲈鱼"), "68", G("斤  斤  "), "3", "", "LY", "", ""},
      DishRow{"07001", "07", G("青岛啤酒"), "10", G("瓶  瓶  "), "0", "", "QDPJ", "",
              "699000070011"},
      DishRow{"09001", "09", G("商务套餐"), "58", G("份  份  "), "0", "", "SWTC", "", ""},
  };
}

class CatalogueCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    WriteRows<catalogue::DishRow>(FixtureDishes());
    home_.Write("txt/菜品表扩展.txt", G("[02001]\r\nEng=Kung Pao Chicken\r\nmemo=花生与鸡丁\r\n"));
    home_.Write("txt/菜品套餐表.TXT",
                catalogue::WriteRow(catalogue::SetHeaderRow{"01", G("商务套餐"), "S"}) + "\r\n");
    home_.Write("txt/菜品套餐内容表.TXT", catalogue::WriteRows<catalogue::SetContentRow>(
                                              std::vector<catalogue::SetContentRow>{
                                                  {"01", "02001", "1", "0", "", "01", "1"},
                                                  {"01", "01001", "1", "0", "", "01", "1"},
                                                  {"01", "07001", "2", "0", G("瓶"), "02", ""}}));
    Reload();
  }

  // A new catalogue from the files as they are now, and a gateway started on it.
  void Reload() {
    client_.reset();
    catalogue_ = std::make_unique<catalogue::Catalogue>(home_.Path(), catalogue::Variant::Waiterhub,
                                                        45293.0);
    Restart();
  }

  void Restart() {
    Start();
    commands::RegisterCatalogueCommands(client_->Commands());
  }

  template <typename Row>
  void WriteRows(const std::vector<Row>& rows,
                 std::string_view name = catalogue::RowFormat<Row>::kFile) {
    catalogue::WriteRowFile<Row>(home_.Path(), std::span<const Row>(rows), name);
  }

  // The command word as a device of the scrambling group sends it.
  static std::string ScrambledWord(const std::string& word, const std::string& uid) {
    return text::EncodeBase64(protocol::Scramble(word, uid));
  }

  // The records of the answer: one line per child of data called `element`, its attributes
  // "name=value" (UTF-8) joined by blanks, its text after "=" when it has one.
  std::vector<std::string> Records(const char* element) {
    std::vector<std::string> out;
    for (pugi::xml_node node : Answer().child("data").children(element)) {
      std::string line;
      for (pugi::xml_attribute a : node.attributes()) {
        if (!line.empty()) line += " ";
        line += std::string(a.name()) + "=" + a.value();
      }
      if (*node.text().get())
        line += std::string(line.empty() ? "" : " ") + "=" + node.text().get();
      out.push_back(line);
    }
    return out;
  }
};

}  // namespace orvanta::waiterhub::testing
