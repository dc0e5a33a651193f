/*
 * Shows a layer modally in a handbook form and hands back the modal result, undoing side effects
 * on the focus and the layer by means of guards. ShowHandbookForOneChoice guards the focus alone,
 * while the controller's Execute uses TShownLayerState, which also covers the two switches. Both
 * get a new form for each call from CreateForm.
 */
#include "controllers/uHandbookFormShower.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uHandbookFormItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// What the form may change while it shows the layer, given back when the call ends.
class TShownLayerState {
 public:
  explicit TShownLayerState(ILayer& layer)
      : layer_(layer),
        revertForbidden_(layer.GetCustomizer()->GetRecordRevertForbidden()),
        readOnly_(layer.GetData()->ReadOnly()) {}
  // The body runs before the members are destroyed, so both switches are restored first and the
  // focus guard acts last.
  ~TShownLayerState() {
    layer_.GetData()->SetReadOnly(readOnly_);
    layer_.GetCustomizer()->SetRecordRevertForbidden(revertForbidden_);
  }
  // A copy would restore the same layer a second time, possibly over later changes.
  TShownLayerState(const TShownLayerState&) = delete;
  TShownLayerState& operator=(const TShownLayerState&) = delete;

 private:
  // Held by reference, so the layer must outlive this object; Execute keeps it in a ComPtr
  // declared outside the block.
  ILayer& layer_;
  TFocusGuard focus_;
  bool revertForbidden_;
  bool readOnly_;
};

ComPtr<IHandbookForm> CreateForm(bool control) {
  auto params = MakeCom<TParamValues>();
  if (control) params->Set_Value("Контрольная", Variant(true));
  auto form = CreateObjectAs<IHandbookForm>(kHandbookFormName, params.Get());
  if (!form) throw EClassNotSupported(kHandbookFormName);
  return form;
}

}  // namespace

int32_t ShowHandbookForOneChoice(ILayer& layer, const std::string& caption) {
  // Declared before the form so that it is destroyed after the form's reference has been released.
  TFocusGuard focus;
  ComPtr<IHandbookForm> form = CreateForm(false);
  form->SetMultiCheckVisible(false);
  form->SetMultiCheck(false);
  auto options = MakeCom<TParamValues>();
  options->Set_AsString("Заголовок", caption);
  return form->ShowHandbook(&layer, options.Get());
}

void THandbookFormShower::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Заголовок"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) throw EIllegalArgumentException(ClassName(), "THandbookFormShower.Perform: в Слой требуется слой", "Perform");
  const bool control = params->HasValue("Контрольная") && params->Get_Value("Контрольная").AsBoolOr(false);
  int32_t result = 0;
  {
    TShownLayerState state(*layer);
    auto options = MakeCom<TParamValues>();
    options->Set_AsString("Заголовок", params->Get_AsString("Заголовок"));
    // The form is a temporary whose reference goes at the end of this statement, before the
    // state's destructor restores the switches.
    result = CreateForm(control)->ShowHandbook(layer.Get(), options.Get());
  }
  params->Set_Value("Результат", Variant(result));
}

}  // namespace mv
