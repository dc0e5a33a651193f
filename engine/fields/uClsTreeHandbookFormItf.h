#pragma once
// The tree dialog of the budget-classification handbook (it comes with the screens): shows a
// copy of the handbook layer as a tree of its level fields and lets the user pick one record, or
// tick several in the column "$Selection". The engine reaches it through the object-factory
// class kClsTreeHandbookFormName; a missing one raises EClassNotSupported.
//
// Threads: the host's (the dialog is modal). Errors: the form's own.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct ILayer;

inline constexpr const char* kClsTreeHandbookFormName = "TfClsTreeHandbookForm";

struct IClsTreeHandbookForm : virtual IUnknown {
  MV_INTERFACE("{8C2E5A17-4B6D-4F0E-9A31-D7E0B45C2F68}", IUnknown);
  // The levels of the tree, one item per level, joined by ";": the level fields, the fields that
  // name each level (empty item: none) and the edit masks of the level fields.
  virtual void SetLevels(const std::string& codeFields, const std::string& nameFields, const std::string& masks) = 0;
  // Whether the user may switch to ticking several records.
  virtual void SetMultiCheckVisible(bool visible) = 0;
  virtual void SetMultiSelect(bool on) = 0;
  // Whether the form was in the multiple-selection mode when it closed.
  virtual bool GetMultiSelect() = 0;
  // What the form's refresh button does (fills the copy again).
  virtual void SetRefresh(std::function<void()> refresh) = 0;
  // Shows the copy modally; answers the modal result (1: OK). On OK the copy stands on the
  // chosen record and, in the multiple-selection mode, the ticked records hold 1 in "$Selection".
  virtual int32_t ShowHandbook(ILayer* copy, IParamValues* options) = 0;
};

}  // namespace mv
