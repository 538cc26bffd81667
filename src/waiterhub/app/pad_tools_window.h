#pragma once
// The pad menu designer "电子菜牌管理": three tabs ("智能配菜", "菜品图片", "多菜谱"), thin views
// over their presenters. It works on a menu and a category list of its own, read from the program
// folder when it opens: the lists the request worker uses are never touched from this thread.
#include <QDialog>
#include <filesystem>
#include <memory>

#include "catalogue/category.h"
#include "catalogue/menu_list.h"
#include "pictures/picture_codec.h"
#include "waiterhub/ui/pad_menu_presenter.h"
#include "waiterhub/ui/picture_tab_presenter.h"
#include "waiterhub/ui/suggestion_presenter.h"
#include "window_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace orvanta::waiterhub::app {

class PadToolsWindow : public QDialog {
  Q_OBJECT
 public:
  PadToolsWindow(std::filesystem::path programFolder, const pictures::PictureCodec& codec,
                 QWidget* parent = nullptr);
  ~PadToolsWindow() override;

  WindowDialogs& Dialogs() { return dialogs_; }
  // Picks a dish for "添加菜品" (the chooser by default); nullopt for Cancel.
  std::function<std::optional<std::string>()> chooseDish;
  QTabWidget* Tabs() const { return tabs_; }

 private:
  QWidget* MakeSuggestionTab();
  QWidget* MakePictureTab();
  QWidget* MakePadMenuTab();
  void ShowSuggestions();
  void ShowContent();
  void ShowPictureRows();
  void ShowDish(int row);
  void ShowPadMenus();
  void ShowPadMenuDishes();
  void ShowMenuCount();
  void Tell(const std::optional<std::string>& message);
  std::string CurrentPid() const;
  void ImportPicture();
  void ImportMedium();

  std::filesystem::path folder_;
  WindowDialogs dialogs_;
  std::unique_ptr<catalogue::TMenuList> menu_;
  catalogue::TCategoryList categories_;
  std::unique_ptr<ui::SuggestionPresenter> suggestions_;
  std::unique_ptr<ui::PictureTabPresenter> pictures_;
  std::unique_ptr<ui::PadMenuPresenter> padMenus_;
  QString lastFile_;
  bool loading_ = false;

  QTabWidget* tabs_ = nullptr;
  QTableWidget* suggestionGrid_ = nullptr;
  QTableWidget* contentGrid_ = nullptr;
  QLineEdit* total_ = nullptr;
  QComboBox* category_ = nullptr;
  QLineEdit* pictureWidth_ = nullptr;
  QLineEdit* thumbnailWidth_ = nullptr;
  QTableWidget* dishGrid_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* encrypted_ = nullptr;
  QLabel* thumbnail_ = nullptr;
  QLineEdit* english_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* medium_ = nullptr;
  QTableWidget* menuGrid_ = nullptr;
  QLineEdit* menuId_ = nullptr;
  QLineEdit* menuName_ = nullptr;
  QTableWidget* menuDishGrid_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace orvanta::waiterhub::app
