#pragma once
// The developer forms that the user-interface controllers open: the structure of an interface
// (its objects as a list) and the properties of one object. The developer tools register them in
// the object factory under their names; without them, opening one raises EClassNotSupported
// with the name. Threads: the GUI thread; both forms are modal.

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// "Структура интерфейса".
inline constexpr const char* kControlsListFormName = "TfControlsListForm";
// "Свойства объекта".
inline constexpr const char* kPropViewFormName = "TfPropView";

struct IControlsListForm : virtual IUnknown {
  MV_INTERFACE("{3C8E5B0A-7D41-4F2B-9E63-0A5C1D7F2B84}", IUnknown);
  // The objects to show.
  virtual void SetObjects(IList* objects) = 0;
  virtual int32_t ShowModal() = 0;
};

struct IPropViewForm : virtual IUnknown {
  MV_INTERFACE("{8A2F6D13-4B9E-4C75-A0D8-6E3B5F1C9A27}", IUnknown);
  // 1: an object must be shown; other values let the user choose one.
  virtual void SetSelectionType(int32_t selectionType) = 0;
  // May be empty.
  virtual void SetObject(IObject* object) = 0;
  virtual int32_t ShowModal() = 0;
};

}  // namespace mv
