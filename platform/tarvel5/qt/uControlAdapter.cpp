/*
 * Serves a control to callers that name its members at run time, through one dispatch table shared
 * by all adapters. Each member reaches the control through Control(), which raises once the
 * control is destroyed. Property then looks the name up among the published properties, and
 * DataSet asks a grid for the set it shows and wraps that in a dataset adapter made for the same
 * owner.
 */
#include "platform/tarvel5/qt/uControlAdapter.h"

#include <QPointer>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControls.h"

namespace mv {

namespace {

class TControlAdapter : public ComImplements<TDispatchable<TControlAdapter>> {
 public:
  TControlAdapter(IUnknown* owner, TControl* control) : owner_(owner), control_(control) {}

  static const TDispatchTable<TControlAdapter>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TControlAdapter>()
            .Property("Name", 0, [](TControlAdapter& a, std::span<Variant>) { return Variant(a.Control().Name()); })
            .Property("ClassName", 0,
                      [](TControlAdapter& a, std::span<Variant>) { return Variant(a.Control().ClassName()); })
            .Property(
                "Property", 1,
                [](TControlAdapter& a, std::span<Variant> args) { return a.Published(args[0].AsString()).get(a.Control()); },
                [](TControlAdapter& a, std::span<Variant> index, const Variant& value) {
                  // An unknown name raises inside Published, before the setter is looked at, so
                  // the two failures share the code DISP_E_MEMBERNOTFOUND but differ in message.
                  const TPublishedProp& prop = a.Published(index[0].AsString());
                  if (!prop.set) throw EComError(DISP_E_MEMBERNOTFOUND, "Свойство " + prop.name + " только для чтения");
                  prop.set(a.Control(), value);
                })
            .Property("DataSet", 0, [](TControlAdapter& a, std::span<Variant>) { return a.DataSet(); });
    return table;
  }

 private:
  TControl& Control() {
    // QPointer turns null by itself when the control is destroyed; a null control at creation is
    // already refused by GetControlAdapter.
    if (!control_) throw EBaseException("TControlAdapter", "Элемент управления уничтожен", "Invoke");
    return *control_;
  }
  const TPublishedProp& Published(const std::string& name) {
    const TPublishedProp* prop = Control().Published().Find(name);
    if (!prop) throw EComError(DISP_E_MEMBERNOTFOUND, "Свойство " + name + " не найдено");
    return *prop;
  }
  Variant DataSet() {
    // The cast gives null for a control that is not a grid, so that case and a grid without an
    // active set both end as Null.
    auto* grid = dynamic_cast<TCoolGrid*>(&Control());
    TStaticSet* set = grid ? grid->GetActiveDataSet() : nullptr;
    return set ? Variant(GetDataSetAdapter(owner_, *set)) : Variant::Null();
  }

  IUnknown* owner_;
  QPointer<TControl> control_;
};

}  // namespace

ComPtr<IDispatch> GetControlAdapter(IUnknown* owner, TControl* control, int32_t) {
  if (!control) throw EIllegalArgumentException("TControlAdapter", "Не задан элемент управления", "GetControlAdapter");
  return MakeCom<TControlAdapter>(owner, control);
}

}  // namespace mv
