#pragma once
// TCoolGridLayout: holds a grid's layout for a scope (TCoolGrid::BeginLayout), so that a run of
// column and data changes rebuilds the grid's rows and fits its columns once, when the scope ends
// (also when it ends by an exception). Scopes nest.

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

class TCoolGridLayout {
 public:
  explicit TCoolGridLayout(TCoolGrid& grid) : grid_(grid) { grid_.BeginLayout(); }
  ~TCoolGridLayout() { grid_.EndLayout(); }
  TCoolGridLayout(const TCoolGridLayout&) = delete;
  TCoolGridLayout& operator=(const TCoolGridLayout&) = delete;

 private:
  TCoolGrid& grid_;
};

}  // namespace mv
