#pragma once
// A picture collection for tests: one blank picture of the given size per name, in the names'
// order, always loaded.

#include <QImage>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uImageList.h"
#include "ui/layer/paint/uPictureLists.h"

namespace mv::testing {

class TNamedTestPictures : public ComImplements<TBaseObject, IPictureResource> {
 public:
  explicit TNamedTestPictures(std::vector<std::string> names, int width = 16, int height = 16)
      : names_(std::move(names)), images_(MakeCom<TImageList>(width, height)) {
    for (size_t i = 0; i < names_.size(); ++i) images_->Add(QImage(width, height, QImage::Format_ARGB32));
  }
  int IndexOfPicture(std::string_view name) override {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<int>(i);
    return -1;
  }
  ComPtr<IImageList> Images() override { return images_; }
  std::vector<std::string> Names() override { return names_; }
  bool Loaded() override { return true; }

 private:
  std::vector<std::string> names_;
  ComPtr<TImageList> images_;
};

}  // namespace mv::testing
