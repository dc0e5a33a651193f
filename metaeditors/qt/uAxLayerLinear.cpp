/*
 * Runs a window with one layer view and feeds it a layer chosen through the host. InitializeItf
 * keeps the host object and fetches the layers manager and the panel; DoPrimary then reads the
 * panel's choice, creates a fresh layer object, opens it under the panel's conditions, gives it to
 * the view and sets what may be edited. The layer in layer_ is shared with the view, so
 * OpenLayerObject and CloseConnections empty the view before they release it. Optional host
 * services are queried at use, while a missing layer or parameter collection is raised as an
 * exception.
 */
#include "metaeditors/qt/uAxLayerLinear.h"

#include <charconv>

#include "engine/layer/uLayerCustomizerItf.h"
#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/tasks/uLayerTaskRules.h"
#include "metaeditors/tasks/uLayerTasksControllers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uForm.h"
#include "platform/host/uHostItf.h"
#include "platform/tarvel5/uVariables.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {

namespace {

constexpr const char* kSender = "RozAzedevOvarer";
constexpr const char* kLayersManagerName = "TLayersManager";
constexpr const char* kAdminAccess = "Права администратора";
constexpr const char* kNoParamsCollection = "Интерфейс CompoundProject_TLB.IParamsCollection не найден";
// Every button and system column of the layer view.
constexpr uint8_t kAllViewOptions = 255;
constexpr uint8_t kEditable = 1;
constexpr uint8_t kReadOnly = 0;

// A whole integer of a text (blanks around allowed); false for anything else.
bool ReadInteger(std::string_view text, int64_t& value) {
  text = TrimView(text);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: " 12 " gives 12, while "12a" stops at the letter and is
  // refused, as is a number beyond int64_t. For "12a" `value` has been written already, so callers
  // may use it only after true.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

RozAzedevOvarer::RozAzedevOvarer() { BuildWindow(); }

RozAzedevOvarer::~RozAzedevOvarer() {
  // CloseConnections calls into layerView_, so it has to run while the window still stands.
  CloseConnections();
  window_.reset();
}

void RozAzedevOvarer::BuildWindow() {
  form_ = new TForm();
  // window_ owns the form's widget from here on; form_ and layerView_ are plain pointers that this
  // class never deletes.
  window_.reset(form_->Widget());
  form_->Widget()->resize(900, 640);
  layerView_ = new TfLayerView(form_);
  layerView_->PlaceOn(form_);
  // The view's apply button writes the layer: the form has no save of its own.
  layerView_->gtbApply->SetVisible(true);
  layerView_->tbDivider0->SetVisible(true);
  layerView_->SetVisible(true);

  // The menu has no Qt parent, so this pointer owns it. The actions belong to the menu, and their
  // plain pointers stay valid as long as it does.
  mmLayers_ = std::make_unique<QMenu>(QStringLiteral("Слои"));
  mmLayers_->setObjectName(QStringLiteral("mmLayers"));
  miRefreshAll_ = mmLayers_->addAction(QStringLiteral("Сбросить кэш"));
  mmLayers_->addSeparator();
  miRefreshMeta_ = mmLayers_->addAction(QStringLiteral("Сбросить кэш слоев"));
  miRefresh_ = mmLayers_->addAction(QStringLiteral("Сбросить кэш настроек"));
  // A menu command's failure is told to the user; the form goes on.
  auto command = [this](void (RozAzedevOvarer::*action)()) {
    // `action` is captured by value because the outer call is over long before the click. The
    // exception is caught here since Qt does not support one leaving a slot.
    return [this, action] {
      try {
        (this->*action)();
      } catch (const std::exception& e) {
        Tell(e.what());
      }
    };
  };
  QObject::connect(miRefresh_, &QAction::triggered, command(&RozAzedevOvarer::RefreshSettingsCache));
  QObject::connect(miRefreshMeta_, &QAction::triggered, command(&RozAzedevOvarer::RefreshLayersCache));
  QObject::connect(miRefreshAll_, &QAction::triggered, command(&RozAzedevOvarer::RefreshAllCaches));
  form_->AlignControls();
}

QWidget* RozAzedevOvarer::Window() const { return window_.get(); }

int64_t RozAzedevOvarer::WindowHandle() { return form_->ObjectHandle(); }

void RozAzedevOvarer::Tell(const std::string& text) {
  auto dialogs = QueryAs<IDialogService>(project_.Get());
  // Without a dialog service the message is dropped and the caller goes on as if it had been
  // shown.
  if (!dialogs) return;
  TDialogRequest request;
  request.caption = "Ошибка";
  request.text = text;
  request.icon = TDialogIcon::Error;
  dialogs->Ask(request);
}

void RozAzedevOvarer::InitializeItf(IUnknown* project) {
  project_ = ComPtr<IUnknown>(project);
  layersManager_ = CreateObjectAs<ILayersManager>(kLayersManagerName);
  if (!layersManager_) Tell("RozAzedevOvarer.axTemplateDBInitializeItf: Не могу получить интерфейс ILayersMan");
  // The name is resolved here and nowhere else, so action 105 has to come before InitializeItf to
  // choose the layer.
  if (layersManager_ && !interfaceName_.empty()) {
    const int32_t id = layersManager_->GetLayerID(interfaceName_, false);
    // An alias the manager knows becomes its number, for example 42; otherwise the alias text
    // itself is kept. OpenLayerObject tells the two apart by the Variant's type.
    interfaceLayer_ = id > 0 ? Variant(id) : Variant(interfaceName_);
  }
  layer_.Reset();
  layerPanel_ = QueryAs<tasks::ILayerParamPanel>(project);
  if (!layerPanel_) {
    Tell("RozAzedevOvarer.axTemplateDBInitializeItf: Не могу получить интерфейс IspLayer");
    return;
  }
  AddLayerParam();
}

void RozAzedevOvarer::AddLayerParam() {
  // Read before ClearParams, so that the user's layer can be put back as "LayerID" below.
  panelLayer_ = layerPanel_->LayerId();
  layerPanel_->ClearParams();
  ComPtr<IVariables> handlers = CoVariables::Create();
  handlers->Set("Параметры", Variant("$Version.ВерсияДанных,$Version.ВыбратьБезОграничений"));
  ComPtr<IVariables> params = CoVariables::Create();
  params->Set("LayerID", LayerToShow());
  // A layer fixed by the interface name cannot be changed on the panel.
  params->Set("ReadOnly", Variant(!interfaceLayer_.IsNull()));
  params->Set("HandlersParams", Variant(ComPtr<IUnknown>(handlers)));
  layerPanel_->AddLayerParamEx(params.Get());
}

Variant RozAzedevOvarer::LayerToShow() const { return interfaceLayer_.IsNull() ? panelLayer_ : interfaceLayer_; }

void RozAzedevOvarer::DoPrimary() {
  if (auto panel = QueryAs<ISharedParamsPanel>(project_.Get())) panel->ResetColors();
  auto params = QueryAs<IParamsCollection>(project_.Get());
  if (!params) throw EBaseException(kSender, kNoParamsCollection, "DoPrimary");
  const Variant chosen = params->ParamValue("$Layer");
  int64_t layerId = 0;
  // "$Layer" must hold a whole number even when an interface name is set, although LayerToShow
  // then prefers the interface's layer.
  if (chosen.IsNullOrEmpty() || !ReadInteger(chosen.AsString(), layerId))
    throw EBaseException(kSender, "Слой не задан. Укажите слой на панели параметров.", "DoPrimary");
  // Stored first, because OpenLayerObject takes the layer through LayerToShow.
  panelLayer_ = Variant(layerId);
  OpenLayerObject();
  layer_->Open(Restriction(*params).Get(), true);
  layerView_->SetLayer(layer_, kAllViewOptions);
  ApplyEditRights();
  layerView_->UpdateStatus();
}

void RozAzedevOvarer::OpenLayerObject() {
  // The previous layer goes before anything can fail, so an exception below leaves an empty view
  // and no layer_, not the data of an earlier choice.
  if (layer_) {
    layerView_->SetLayer({}, 0);
    layer_.Reset();
  }
  if (!layersManager_)
    throw EBaseException(kSender, "Не удалось открыть слой: менеджер слоёв не загружен в процесс", "OpenLayerObject");
  const Variant shown = LayerToShow();
  std::string alias;
  // A string is an alias the manager could not number and goes straight to the factory. Anything
  // else is an ID, whose prototype is used just to learn the alias.
  if (shown.Type() == VarType::String) {
    alias = shown.AsString();
  } else {
    ComPtr<ILayer> prototype;
    try {
      prototype = layersManager_->GetPrototype(shown);
    } catch (const std::exception&) {
      prototype.Reset();
    }
    if (!prototype) throw EBaseException(kSender, "Не удалось открыть слой с ID " + shown.AsString(), "OpenLayerObject");
    alias = prototype->GetDescription()->Get_Alias();
  }
  ComPtr<ILayer> layer = CreateObjectAs<ILayer>(alias);
  if (!layer) throw EBaseException(kSender, "Не удалось создать слой " + alias, "OpenLayerObject");
  layer->Get_ConnectionPoints()->ConnectController(
      "НоваяЗапись", MakeCom<tasks::TLayersLinearNewRecordController>(QueryAs<IRightInfo>(project_.Get())));
  // Assigned last: a failure while creating the layer or connecting its controller leaves layer_
  // empty.
  layer_ = layer;
}

ComPtr<IVariables> RozAzedevOvarer::Restriction(IParamsCollection& params) {
  ComPtr<IVariables> restriction = layerPanel_ ? layerPanel_->Condition() : ComPtr<IVariables>();
  if (!restriction) restriction = CoVariables::Create();
  if (!params.Exists("$Version.ВерсияДанных")) return restriction;
  // The mark wins over the version: once it is set, the version number is not passed at all.
  if (params.Exists("$Version.ВыбратьБезОграничений") && params.ParamByName("$Version.ВыбратьБезОграничений")->Marked()) {
    restriction->Set("$Version.ВыбратьБезОграничений", Variant(1));
    return restriction;
  }
  int64_t version = 0;
  // A text that is not a whole number adds no version: "3" sets 3, an empty parameter sets
  // nothing.
  if (ReadInteger(params.ParamValue("$Version.ВерсияДанных").AsString(), version))
    restriction->Set("$Version.ВерсияДанных", Variant(version));
  return restriction;
}

bool RozAzedevOvarer::HasAccess(const std::string& name) {
  auto access = QueryAs<documents::IFormAccessRights>(project_.Get());
  return access && access->HasAccessRight(name, false);
}

void RozAzedevOvarer::ApplyEditRights() {
  auto rights = QueryAs<IRightInfo>(project_.Get());
  const int32_t layerId = layer_->GetDescription()->Get_ID();
  // Only the rights service decides: no user is let past it by name.
  const bool layerRight =
      rights && rights->CheckRight(tasks::kRightEditLayerData, Variant::Null(), layerId, tasks::kLayerRightObjectKind);
  // Both are needed; the layer right without the administrator access still gives read-only data.
  const bool editable = layerRight && HasAccess(kAdminAccess);
  ComPtr<ILayerCustomizer> customizer = layer_->GetCustomizer();
  customizer->SetEditMode(editable ? kEditable : kReadOnly);
  // Decided apart from `editable`, so the lock fields can be open while the edit mode is
  // read-only.
  customizer->SetLockFieldsEditable(HasAccess(kLockFieldAccess));
}

Variant RozAzedevOvarer::ExecAction(int32_t action, const Variant& value) {
  if (action != kActionInterfaceName) return Variant::Null();
  // A text of blanks is trimmed to an empty name, which InitializeItf treats as no name.
  interfaceName_ = value.IsNullOrEmpty() ? std::string() : Trim(value.AsString());
  return Variant(interfaceName_);
}

void RozAzedevOvarer::DoAction(int32_t action, const Variant& argument) {
  switch (action) {
    case 1: DoPrimary(); break;
    case 5: CloseConnections(); break;
    case kActionInterfaceName: ExecAction(action, argument); break;
    default: break;
  }
}

void RozAzedevOvarer::CloseConnections() {
  // Can be repeated, as the destructor does after the host's action 5. Afterwards OpenLayerObject
  // raises its error until InitializeItf has fetched a manager again.
  if (layerView_ && layerView_->Layer()) layerView_->SetLayer({}, 0);
  layer_.Reset();
  layerPanel_.Reset();
  layersManager_.Reset();
}

void RozAzedevOvarer::RefreshSettingsCache() {
  try {
    // One try covers both caches: if the factory's refresh fails, the entity manager is not
    // reached.
    if (auto factory = QueryAs<IRefreshable>(ObjectFactory().Get())) factory->Refresh();
    if (auto entities = CreateObjectAs<IRefreshable>("LayersEntityManager")) entities->Refresh();
  } catch (const std::exception&) {
    // A settings cache that cannot be emptied now is read as it is.
  }
}

void RozAzedevOvarer::RefreshAllCaches() {
  // This step swallows its failures, so the layers cache is still refreshed after one; a failure
  // there does reach the caller.
  RefreshSettingsCache();
  RefreshLayersCache();
}

void RozAzedevOvarer::RefreshLayersCache() {
  // After CloseConnections the form holds no manager, and one is created for this call.
  ComPtr<ILayersManager> manager = layersManager_ ? layersManager_ : CreateObjectAs<ILayersManager>(kLayersManagerName);
  if (!manager) throw EBaseException(kSender, "модуль RozAzedevOvarer: не могу получить интерфейс ILayerMan", "RefreshLayersCache");
  manager->RefreshCache();
}

}  // namespace mv
