/*
 * Keeps the stored pictures at one common size, so users can draw by index without scaling.
 */
#include "platform/controls/uImageList.h"

namespace mv {

int TImageList::Add(const QImage& picture) {
  // Proportions are not kept: a 32x16 picture in a 16x16 list is squeezed to half its width.
  pictures_.push_back(picture.size() == QSize(width_, height_)
                          ? picture
                          : picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return Count() - 1;
}

void TImageList::Reset(int width, int height) {
  pictures_.clear();
  width_ = width;
  height_ = height;
}

QImage TImageList::Picture(int index) {
  if (index < 0 || index >= Count()) return {};
  return pictures_[static_cast<size_t>(index)];
}

}  // namespace mv
