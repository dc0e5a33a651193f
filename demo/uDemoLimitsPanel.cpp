/*
 * Shows a versioned layer under a line that holds its data version, and reopens the layer when
 * that line changes. The constructor opens the layer, has a registered controller add the version
 * parameter to panel_, builds two views inside block_ and joins them to the parameter and the
 * layer. Connecting SwitchVersion comes last, once all it uses exists. After that a new value
 * either reopens limits_ with the panel's result or is replaced by the version still shown.
 */
#include "demo/uDemoLimitsPanel.h"

#include "controllers/uLayerHelpers.h"
#include "demo/uDemoController.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

// The call's parameter object is dropped on return, so results are found only in the objects
// passed in, as with the version parameter that appears in panel_. Pointers taken from temporaries
// in the argument list stay valid, because those live until the whole call expression ends.
void Run(const std::string& controller, std::initializer_list<std::pair<const char*, Variant>> values) {
  auto call = MakeCom<TParamValues>();
  for (const auto& [name, value] : values) call->Set_Value(name, value);
  CreateController(controller)->Execute(call.Get());
}

// The control of a view, placed in `parent` with the alignment and height given.
void Place(IView& view, TWinControl& parent, TAlign align, int height) {
  // The view has to offer IViewControl, since the control behind it is what gets placed.
  TControl* control = QueryAs<IViewControl>(&view)->GetControl();
  control->SetParent(&parent);
  control->SetBounds(0, 0, parent.Width(), height);
  control->SetAlign(align);
}

}  // namespace

TDemoLimitsPanel::TDemoLimitsPanel(ILayersManager& manager, TWinControl& parent,
                                   std::function<void(const std::string&)> report)
    : manager_(manager), report_(std::move(report)) {
  limits_ = manager_.CreateLayer(Variant(kDemoLimitsAlias));
  limits_->Open(nullptr, false);  // the current version
  // The newer panel's data-version parameter of the layer: its value list the layer's versions.
  panel_ = MakeCom<TConstraintParams>();
  // The controller learns which layer is meant from a parameter whose value is the layer's ID. It
  // is kept as a member so that the destructor can finalize it.
  auto layerParam = MakeCom<TParamDescription>();
  layerParam->SetName("Слой");
  layerParam->SetValue(Variant(manager_.GetLayerID(kDemoLimitsAlias, false)));
  layerParam_ = layerParam;
  Run("Платформа.ПараметрыОграничений.ДобавитьПараметрВерсия",
      {{"ПараметрСлой", Object(QueryAs<IUnknown>(layerParam_).Get())}, {"КоллекцияПараметров", Object(QueryAs<IUnknown>(panel_).Get())}});
  // Null here means no version parameter was added for the layer. The check stands before block_
  // is created, so this refusal leaves no empty block in `parent`.
  version_ = QueryAs<IParamDescription>(panel_->GetPropValue(kDataVersionParam).IfUnknown());
  if (!version_) throw EBaseException("TDemoLimitsPanel", std::string("Слой «") + kDemoLimitsAlias + "» не ведётся по версиям данных", "Create");

  block_ = new TPanel(&parent);
  block_->SetBevelOuter(TBevelCut::bvNone);
  block_->SetBounds(0, 0, parent.Width(), 170);
  block_->SetAlign(TAlign::alBottom);
  versionView_ = CreateObjectAs<IView>("Платформа.Представления.ПанельПараметровНовая");
  gridView_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
  if (!versionView_ || !gridView_) throw EBaseException("TDemoLimitsPanel", "Блок лимитов не построен", "Create");
  Place(*versionView_, *block_, TAlign::alTop, 46);
  // The captions ("Версия данных", "Не ограничивать…") read whole beside a version's name.
  dynamic_cast<TParamsObjectInspector&>(*QueryAs<IViewControl>(versionView_)->GetControl()).SetSplitSize(175);
  Place(*gridView_, *block_, TAlign::alClient, 124);
  // Handed to the next controller as its "Кэш"; it must live as long as the line does, and the
  // destructor clears it before anything else.
  lineBinds_ = CreateObjectAs<IObjectCache>(kObjectCacheClassName);
  Run("Платформа.ПараметрыОграничений.ДобавитьПараметрВКоллекцию",
      {{"Параметр", Object(QueryAs<IUnknown>(version_).Get())}, {"Представление", Object(QueryAs<IUnknown>(versionView_).Get())},
       {"Кэш", Object(QueryAs<IUnknown>(lineBinds_).Get())}});
  Run("Платформа.Слои.Грид.СвязатьСлойСГридом",
      {{"Грид", Object(QueryAs<IUnknown>(gridView_).Get())}, {"Слой", Object(QueryAs<IUnknown>(limits_).Get())}});
  QueryAs<IEventedObject>(version_)->ConnectController(
      "УстановитьЗначение", MakeCom<TDemoController>([this](IParamValues& request) { SwitchVersion(request); }));
}

TDemoLimitsPanel::~TDemoLimitsPanel() {
  // The cache of the line's binds is emptied while the parameter and the view still exist. The
  // block is deleted last, because both views' controls sit in it.
  if (lineBinds_) lineBinds_->Clear();
  if (panel_) panel_->Finalize();
  if (layerParam_) QueryAs<IObject>(layerParam_)->Finalize();
  if (versionView_) versionView_->Finalize();
  if (gridView_) gridView_->Finalize();
  delete block_;
}

// The layer opened again in the version the line now holds. A number the layer does not declare
// leaves the rows and the parameter as they were.
void TDemoLimitsPanel::SwitchVersion(IParamValues& request) {
  // Read from the layer, and before the new text is stored: from then on the parameter holds what
  // was typed, and only the layer still knows which version its rows are in.
  const Variant shown = limits_->GetContextParams()->Get(kDataVersionParam);
  // A false result ends the switch with the rows untouched.
  if (!StoreParamText(request)) return;
  const std::string chosen = Trim(version_->GetValue().AsString());
  int32_t number = 0;
  // Two refusals share this branch: "abc" fails the conversion, and a number such as 99 converts
  // but may have no declared version. The lookup runs only after a successful conversion.
  if (!TryTextToInteger(chosen, number) || !CreateVersionsHelper()->GetVersion(kDemoLimitsAlias, number)) {
    version_->SetValue(shown);
    report_(std::string("У слоя «") + kDemoLimitsAlias + "» нет версии данных «" + chosen + "»: показана версия " +
            shown.AsString());
    return;
  }
  // The same layer object is opened again, not a new one, so the grid stays linked to it.
  limits_->Open(panel_->GetResult().Get(), false);
}

}  // namespace mv
