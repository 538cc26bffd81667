#pragma once
// Views of the dish window and the dish dialog that keep what their presenters asked of them, and
// answer their questions as the test says.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shoplink/ui/dish_dialog_presenter.h"
#include "shoplink/ui/dish_window_presenter.h"

namespace orvanta::shoplink::testing {

struct DishWindowScreen : ui::DishWindowView {
  void ShowTree(const std::vector<ui::CategoryNode>& roots) override {
    tree = roots;
    ++treeLoads;
  }
  void ShowRows(const std::vector<ui::DishGridRow>& shown) override { rows = shown; }
  void ShowRow(int row, const ui::DishGridRow& values) override {
    rows.at(static_cast<std::size_t>(row)) = values;
  }
  void ShowThumbnail(const std::filesystem::path& file) override { thumbnail = file; }
  void ShowPicture(const std::filesystem::path& file) override { picture = file; }
  void ShowDescription(const std::string& text) override {
    description = text;
    if (echoDescription && presenter) presenter->OnDescriptionEdited(text);
  }
  void ShowMedium(const std::string& path) override { medium = path; }
  void Inform(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string& caption, const std::string& question) override {
    questions.push_back(caption + "|" + question);
    return answerOk;
  }
  std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                  const std::string& filter,
                                                  const std::filesystem::path& folder) override {
    fileDialogs.push_back(caption + "|" + filter + "|" + folder.string());
    return chosenFile;
  }
  bool RunDishDialog(ui::DishDialogPresenter& dialog) override {
    ++dialogs;
    return inDialog ? inDialog(dialog) : false;
  }
  void ShowRowWindow(ui::RowTable& categories) override {
    categoryWindows.push_back(categories.Caption());
  }
  void FocusGrid() override { ++gridFocus; }

  std::vector<ui::CategoryNode> tree;
  int treeLoads = 0;
  std::vector<ui::DishGridRow> rows;
  std::filesystem::path thumbnail;
  std::filesystem::path picture;
  std::string description;
  std::string medium;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answerOk = true;
  std::vector<std::string> fileDialogs;
  std::optional<std::filesystem::path> chosenFile;
  int dialogs = 0;
  std::function<bool(ui::DishDialogPresenter&)> inDialog;
  std::vector<std::string> categoryWindows;
  int gridFocus = 0;
  // A view whose memo reports every text it is given as an edit (as a widget's change signal
  // does): loading a row must not count as one.
  bool echoDescription = false;
  ui::DishWindowPresenter* presenter = nullptr;
};

struct DishDialogScreen : ui::DishDialogView {
  void Inform(const std::string& text) override { messages.push_back(text); }
  void FocusCode() override { ++codeFocus; }

  std::vector<std::string> messages;
  int codeFocus = 0;
};

}  // namespace orvanta::shoplink::testing
