#pragma once
// What the parameter panels ask of the older parameter inspector's view and of its rows.
//
// IParamsInspectorItf (the view, TParamsObjectInspectorView):
//   Parameters     the row adapters, in the order they were added.
//   AddParam       wraps a row of the inspector (with the panel's parameter, an IParamBase, and
//                  the panel's view, an IViewControl) in a new row adapter, answers it through
//                  `adapter` and appends it to the list; a list that refuses it raises
//                  "AddParamtoList: не могу добавить параметр в список<row's name>" (the adapter
//                  was answered all the same). A parameter or view of another interface raises
//                  the interface-cast error.
//   FindParam      the first row adapter of exactly that name (letter case counts), or empty.
//   DeleteParam    the first row adapter of that name in any letter case: the view fires
//                  "УдалениеПараметра" with "Параметр" = the adapter, then the adapter frees its
//                  row and leaves the list; false when no row has the name.
// IParamsPropertyItf (one row, TParamsPropertyAdapter): the row's values by operation; the
// check state travels as an integer in a variant.
// Threads: the GUI thread.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

class TParamsProperty;
struct IParamBase;
struct IViewControl;
class TStringList;

struct IParamsPropertyItf : virtual IObject {
  MV_INTERFACE("{0186C890-522D-4619-9847-523514099C18}", IObject);
  virtual ComPtr<IViewControl> GetView() = 0;
  virtual ComPtr<IParamBase> GetParameter() = 0;
  virtual void SetParameter(IUnknown* parameter) = 0;
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetValue() = 0;
  virtual void SetValue(const std::string& value) = 0;
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual Variant GetCheckState() = 0;
  virtual void SetCheckState(const Variant& state) = 0;
  virtual int32_t GetLevel() = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual TStringList& GetPickList() = 0;
  // The row's own list of the values chosen before (the older layer row keeps its layers there).
  virtual TStringList& GetHistoryList() = 0;
  virtual int32_t GetPosition() = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

struct IParamsInspectorItf : virtual IObject {
  MV_INTERFACE("{762E1772-BF4F-412F-8506-E37BA1021486}", IObject);
  virtual ComPtr<IList> Parameters() = 0;
  virtual void AddParam(TParamsProperty& row, IUnknown* parameter, ComPtr<IParamsPropertyItf>& adapter,
                        IUnknown* view) = 0;
  virtual ComPtr<IParamsPropertyItf> FindParam(const std::string& name) = 0;
  virtual bool DeleteParam(const std::string& name) = 0;
};

}  // namespace mv
