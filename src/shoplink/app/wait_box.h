/*
 * The Qt dialog behind ui::WaitView; the label text_ is its only state.
 */
#pragma once
// The wait box "提示" on the screen.
#include <QDialog>

#include "shoplink/ui/wait_box.h"

class QLabel;

namespace orvanta::shoplink::app {

class WaitBox : public QDialog, public ui::WaitView {
  Q_OBJECT
 public:
  explicit WaitBox(QWidget* parent = nullptr);

  QString Text() const;

  // ui::WaitView
  void Show(const std::string& text = ui::kWaitText) override;
  void UpdateMsg(const std::string& text) override;
  void Close() override { close(); }

 private:
  // Repaints at once and runs pending non-input events.
  void PaintNow();

  QLabel* text_ = nullptr;
};

}  // namespace orvanta::shoplink::app
