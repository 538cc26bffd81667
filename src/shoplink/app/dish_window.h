#pragma once
// The dish window "品项资料维护": a thin view over DishWindowPresenter, with a store connection of
// its own (the bridge writes through its own on another thread; SQLite's lock keeps them apart).
#include <QWidget>
#include <memory>

#include "qtshell/qt_picture_codec.h"
#include "shoplink/store/local_store.h"
#include "shoplink/ui/dish_window_presenter.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QTreeWidget;

namespace orvanta::shoplink::app {

class DishGridModel;

class DishWindow : public QWidget, public ui::DishWindowView {
  Q_OBJECT
 public:
  // Throws store::DatabaseError when the store cannot be opened.
  explicit DishWindow(const std::filesystem::path& programFolder, QWidget* parent = nullptr);
  ~DishWindow() override;

  ui::DishWindowPresenter& Presenter() { return *presenter_; }
  // Where "上传菜谱" and "上传图片" hand their work; their buttons are enabled from then on.
  void SetOnlineUpload(ui::OnlineUpload upload);
  QSize sizeHint() const override { return {1600, 860}; }

  // ui::DishWindowView
  void ShowTree(const std::vector<ui::CategoryNode>& roots) override;
  void ShowRows(const std::vector<ui::DishGridRow>& rows) override;
  void ShowRow(int row, const ui::DishGridRow& values) override;
  void ShowThumbnail(const std::filesystem::path& file) override;
  void ShowPicture(const std::filesystem::path& file) override;
  void ShowDescription(const std::string& text) override;
  void ShowMedium(const std::string& path) override;
  void Inform(const std::string& text) override;
  bool Confirm(const std::string& caption, const std::string& question) override;
  std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                  const std::string& filter,
                                                  const std::filesystem::path& folder) override;
  bool RunDishDialog(ui::DishDialogPresenter& dialog) override;
  void ShowRowWindow(ui::RowTable& categories) override;
  void FocusGrid() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> SelectedRows() const;

  store::LocalStore store_;
  qtshell::QtPictureCodec codec_;
  std::unique_ptr<ui::DishWindowPresenter> presenter_;
  QTreeWidget* tree_ = nullptr;
  QTableView* grid_ = nullptr;
  DishGridModel* model_ = nullptr;
  QLabel* thumbnail_ = nullptr;
  QLabel* picture_ = nullptr;
  QTabWidget* pictureTabs_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* mediumPath_ = nullptr;
  QPushButton* uploadMenu_ = nullptr;
  QPushButton* uploadPictures_ = nullptr;
};

}  // namespace orvanta::shoplink::app
