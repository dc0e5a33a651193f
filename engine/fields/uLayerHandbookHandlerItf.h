#pragma once
// What the bulk and interactive operations of a layer handbook handler (the dereference of a
// dataset, the filling of another layer, the selection dialog, the value check and the auto-fill:
// uHandbookFill.h, uHandbookDialog.h, uHandbookValueCheck.h, uHandbookAutoFill.h) ask of the
// handler itself: its layers, its handbook fields, its match list and the filters it builds, and
// the switches its context and field description set.
//
// The handler (the layer handbook handler object) implements this interface and keeps one
// THandbookValueCheck and one THandbookDialog for the pending action and the dialog state they
// carry between calls.
//
// Threads: the owner layer's thread. Errors: EBaseException family, as each operation says.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// Switches of a handler, read when an operation starts.
struct THandbookHandlerSwitches {
  bool headerMode = false;         // the main field refers to the header record of a detail layer
  bool stateFilterOff = false;     // records are offered whatever their document state
  bool dateFilterOff = false;      // validity dates are not checked
  bool userFilterOnInput = false;  // a typed value is checked against the user filter too
  bool forceDereference = false;   // the main field's description asks for a dereference
  bool busy = false;               // the handler is writing linked fields itself
  std::string autoFillList;        // extra owner fields to fill ("owner=source" or "name", comma list)
};

struct ILayerHandbookHandler : virtual IUnknown {
  MV_INTERFACE("{7C3E91A4-5B2D-4F86-A0C7-2D94E6B1F835}", IUnknown);
  // The owner field that holds a key of a handbook record.
  virtual std::string GetMainFieldName() = 0;
  // The alias of the handbook layer (after component replacement).
  virtual std::string GetHandbookAlias() = 0;
  // The layer whose field the handler serves; nil before it is bound.
  virtual ComPtr<ILayer> GetOwnerLayer() = 0;
  // The handbook layer, opened (again) when missing; its fields bound to the handbook fields.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // A new list of the handler's IHandbookField items, each bound to the owner's and the
  // handbook's fields.
  virtual ComPtr<IList> GetHandbookFields() = 0;
  // The entities (IEntity over records of the handbook layer's dataset) the handler may offer,
  // before state, rights, user and date filters; the handbook is opened first.
  virtual ComPtr<IList> GetMatchList() = 0;
  // The entities of `matches` whose records hold the owner's values of `fields` (IList of
  // IHandbookField), whose document state is one of `stateFlags` (HandbookState bits; not
  // tested when the state filter is off) and which pass `filter` (an expression over handbook
  // columns; empty: none). Entities of deleted records leave `matches`.
  virtual ComPtr<IList> FilterMatches(IList& matches, IList& fields, const std::string& filter,
                                      int32_t stateFlags) = 0;
  // The HandbookState bits records are offered under.
  virtual int32_t GetStateFlags() = 0;
  // The current user's rights on the handbook as a filter; empty when unrestricted.
  virtual std::string GetFilterByRights() = 0;
  // The filter the connected controllers give through "ФильтрацияСправочника"; empty when none.
  virtual std::string GetUserFilter() = 0;
  // The validity-date filter of the handbook; empty when dates are not checked.
  virtual std::string GetDateFilter() = 0;
  // The day validity is judged on, as "yyyymmdd".
  virtual std::string GetReferenceDate() = 0;
  virtual THandbookHandlerSwitches GetSwitches() = 0;
  // Lets the handbook layer go; the next use opens it again.
  virtual void ReleaseHandbook() = 0;
};

// The handbook dialog: shows a copy of the handbook layer and lets the user pick one record, or
// check several ("$Selection" of the copy's records) in multiple-selection mode. It comes with
// the screens: the object factory creates it under kHandbookFormName.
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
  // Shows `copy` modally with the dialog options; the modal result (1: OK). The copy's current
  // record is the one chosen.
  virtual int32_t ShowHandbook(ILayer* copy, IParamValues* options) = 0;
};

}  // namespace mv
