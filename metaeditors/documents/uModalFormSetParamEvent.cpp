#include "metaeditors/documents/uModalFormSetParamEvent.h"

namespace mv::documents {

namespace {

// Whether the handler left the third element of the arguments at 0. The handler may have
// replaced the array: the element is read by position, whatever the bounds, and a value that is
// no number is not 0.
bool ThirdArgumentLeftAtZero(const Variant& args) {
  if (!args.IsArray() || args.Array().Items().size() < 3) return false;
  int64_t value = 0;
  return args.Array().Items()[2].TryAsInt64(value) && value == 0;
}

}  // namespace

bool FireSetParamEvent(IFormScriptEvents* scripts, const std::string& fieldName, ISetParams* params,
                       IUnknown* dialogForm) {
  if (!scripts) return false;
  Variant args = Variant::MakeArray({Variant(fieldName), Variant(ComPtr<IUnknown>(params)), Variant(int32_t{0})});
  const bool handled = scripts->FireEvent(kModalFormSetParamEvent, args).Type() != VarType::Error;
  if (handled && ThirdArgumentLeftAtZero(args)) return true;
  if (ComPtr<IAxObject> form = QueryAs<IAxObject>(dialogForm)) form->DoAction(kActionPrimary, Variant());
  return handled;
}

}  // namespace mv::documents
