#pragma once
// The handbook dialog of the screens: shows a copy of a handbook layer and lets the user pick one
// record, or check several ("$Selection" of the copy's records) in multiple-selection mode. The
// object factory creates it under kHandbookFormName; without one a dialog raises EClassNotSupported.
// Created with the parameter "Контрольная" = true it is the form of a control (a check of the
// layer's records) rather than of a choice.
//
// Threads: the owner layer's thread; the dialog is modal. Errors: the form's own.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr const char* kHandbookFormName = "TfLayerHandbookForm";

struct IHandbookForm : virtual IUnknown {
  MV_INTERFACE("{B84D27E1-6C95-4A03-9F1E-3A7D5C08E6B2}", IUnknown);
  using Refresh = std::function<void()>;
  // The layer and field the choice is made for.
  virtual void SetOwner(ILayer* owner, const std::string& mainField) = 0;
  // Whether the button that switches multiple selection on is offered.
  virtual void SetMultiCheckVisible(bool visible) = 0;
  // Multiple-selection mode; read back after the dialog (the user may switch it).
  virtual void SetMultiCheck(bool on) = 0;
  virtual bool GetMultiCheck() = 0;
  // What the form's refresh button runs (the copy is filled again).
  virtual void SetRefresh(Refresh refresh) = 0;
  // The form's state (position, columns, search) kept between dialogs of one handler; nil: none.
  virtual void SetState(IVariables* state) = 0;
  virtual ComPtr<IVariables> GetState() = 0;
  // Shows `copy` modally with the dialog options ("Заголовок": the window's caption); the modal
  // result (1: OK). The copy's current record is the one chosen.
  virtual int32_t ShowHandbook(ILayer* copy, IParamValues* options) = 0;
};

}  // namespace mv
