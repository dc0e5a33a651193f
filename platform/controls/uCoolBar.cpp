/*
 * Arranges controls in rows of bands. The band setters call the bar's AlignControls, whose last
 * step is PlaceUnaligned; it splits the bands into rows, places their controls and fits the bar's
 * height to them.
 */
#include "platform/controls/uCoolBar.h"

#include <QFrame>
#include <algorithm>

namespace mv {

void TCoolBand::SetControl(TWinControl* control) {
  control_ = control;
  if (control) {
    control->SetParent(&bar_);
    control->SetVisible(true);
  }
  bar_.AlignControls();
}

void TCoolBand::SetBreak(bool value) {
  break_ = value;
  bar_.AlignControls();
}

void TCoolBand::SetWidth(int width) {
  width_ = width;
  bar_.AlignControls();
}

TCoolBar::TCoolBar(TWinControl* parent) : TWinControl(new QFrame()) {
  auto* frame = static_cast<QFrame*>(Widget());
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAutoFillBackground(true);
  if (parent) SetParent(parent);
}

TCoolBand& TCoolBar::AddBand() {
  bands_.push_back(std::make_unique<TCoolBand>(*this));
  return *bands_.back();
}

void TCoolBar::DeleteBand(int index) {
  auto band = bands_.begin() + index;
  // Hidden because no band will place it any more. The index must be below BandCount(); it is not
  // checked here.
  if (TWinControl* control = (*band)->Control()) control->SetVisible(false);
  bands_.erase(band);
  AlignControls();
}

void TCoolBar::PlaceUnaligned() {
  const QRect client = ClientRect();
  int top = client.top();
  for (size_t first = 0; first < bands_.size();) {
    size_t end = first + 1;
    while (end < bands_.size() && !bands_[end]->Break()) ++end;
    int rowHeight = 0;
    for (size_t i = first; i < end; ++i)
      if (TWinControl* control = bands_[i]->Control()) rowHeight = std::max(rowHeight, control->Height());
    int left = client.left();
    for (size_t i = first; i < end; ++i) {
      // With a client width of 300 and two bands of 100, the last one gets 299 + 1 - 100 = 200,
      // and its control 190 after the grip.
      const int width = i + 1 == end ? client.right() + 1 - left : bands_[i]->Width();
      if (TWinControl* control = bands_[i]->Control())
        control->SetBounds(left + kGripWidth, top, std::max(0, width - kGripWidth), rowHeight);
      left += width;
    }
    top += rowHeight;
    first = end;
  }
  // Aligned to the top or the bottom, the bar is as high as its rows and its frame.
  if (Align() != TAlign::alTop && Align() != TAlign::alBottom) return;
  const QRect bounds = BoundsRect();
  // Rows of 30 in a bar 40 high with a client height of 38 give 32. aligning_ is still set, so
  // this does not start aligning the bar again.
  SetBounds(bounds.left(), bounds.top(), bounds.width(), top - client.top() + bounds.height() - client.height());
}

}  // namespace mv
