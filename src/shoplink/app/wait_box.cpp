/*
 * A non-modal dialog with a busy bar and a message label, serving as the screen's WaitView. Show
 * and UpdateMsg set the text and paint at once, so the box is visible even while the caller keeps
 * the thread busy.
 */
#include "wait_box.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "qt_text.h"

namespace orvanta::shoplink::app {

WaitBox::WaitBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(Q(ui::kWaitCaption));
  setModal(false);
  auto* layout = new QHBoxLayout(this);
  // A busy bar runs for as long as the box is shown: the animation.
  auto* busy = new QProgressBar(this);
  // A range of 0 to 0 makes QProgressBar show its indeterminate busy animation.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(64);
  layout->addWidget(busy);
  text_ = new QLabel(Q(ui::kWaitText), this);
  text_->setObjectName("lbMsg");
  text_->setMinimumWidth(220);
  layout->addWidget(text_, 1);
}

QString WaitBox::Text() const { return text_->text(); }

void WaitBox::Show(const std::string& text) {
  text_->setText(Q(text));
  show();
  raise();
  PaintNow();
}

void WaitBox::UpdateMsg(const std::string& text) {
  text_->setText(Q(text));
  PaintNow();
}

void WaitBox::PaintNow() {
  repaint();
  // Runs pending paint and layout events but holds back clicks and keys, so no other window reacts
  // during the caller's work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orvanta::shoplink::app
