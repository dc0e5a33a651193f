/*
 * Sets up an inspector whose new rows are TParamsPropertyEx, supplied through the NewRow override.
 */
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

namespace mv {

TParamsObjectInspectorEx::TParamsObjectInspectorEx(TWinControl* parent) : TParamsObjectInspector(parent) {
  SetClassName("TParamsObjectInspectorEx");
  // A positive height left by the base constructor is kept.
  if (RowHeight() <= 0) SetRowHeight(18);
}

std::unique_ptr<TParamsProperty> TParamsObjectInspectorEx::NewRow() { return std::make_unique<TParamsPropertyEx>(*this); }

}  // namespace mv
