#pragma once
// A list of equally sized pictures picked by index, shared by the tool bars, grids and views
// that show them. Published in the object factory by name, so it is a reference-counted object.
// Pictures are images, not pixmaps: lists are made at the engine's start, also in runs without
// a GUI application. A list travels in property values as its object handle (uObjectHandles.h).

#include <QImage>
#include <vector>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct IImageList : virtual IUnknown {
  MV_INTERFACE("{651AB939-4691-46B4-9497-8DFB0FF1D3E4}", IUnknown);
  virtual int Count() = 0;
  virtual int Width() = 0;
  virtual int Height() = 0;
  // A null image for an index outside the list.
  virtual QImage Picture(int index) = 0;
};

class TImageList : public ComImplements<TBaseObject, IImageList> {
 public:
  TImageList(int width, int height) : width_(width), height_(height) {}

  // Adds the picture scaled to the list's size; answers its index.
  int Add(const QImage& picture);
  // Drops every picture and takes a new picture size, as a list being filled again does.
  void Reset(int width, int height);

  int Count() override { return static_cast<int>(pictures_.size()); }
  int Width() override { return width_; }
  int Height() override { return height_; }
  QImage Picture(int index) override;

 private:
  int width_, height_;
  std::vector<QImage> pictures_;
};

}  // namespace mv
