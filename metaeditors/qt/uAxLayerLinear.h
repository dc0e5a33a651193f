#pragma once
// RozAzedevOvarer: the flat layer view, registered under CLSID_RozAzedevOvarer. One layer's data
// as a flat table in a layer view (ui/layer/forms/uLayerViewForm.h), edited and saved with the
// view's apply button. The layer is the one named by the interface name the host gives with
// action 105 (a layer alias), else the one chosen on the host panel's parameter "$Layer".
//
// The host's order: InitializeItf (the window, the engine's layers manager, the interface name's
// layer, the panel's layer parameter), then DoPrimary, as often as the user asks, each time
// creating the layer anew through the process's object factory, opened under the panel's
// restriction with its calculation. Each layer gets a controller that gives its new records the
// current user as "OwnerUser" and "ExecuterUser" (tasks/uLayerTasksControllers.h).
//
// Editing: the data only when the host's rights service grants right 7 on the layer (object kind
// 14000000) and the form's access "Права администратора" holds; the lock fields only under the
// access "Права на редактирование поля  \"Блокировка\"". No user name grants more.
//
// Errors raised to the host: "Слой не задан. Укажите слой на панели параметров." (no layer on the
// panel), "Интерфейс CompoundProject_TLB.IParamsCollection не найден", a layer that cannot be
// opened (no layers manager in the process, an unknown layer). The form stays usable after each.
// Without the layers manager or the panel's layer parameter, InitializeItf tells the user and
// goes on. GUI thread.

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/uAxFormItf.h"
#include "metaeditors/uLayersComServer.h"
#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "platform/host/uParamsCollectionItf.h"

class QWidget;

namespace mv {

class TForm;
class TfLayerView;

// The host's action that sets the interface name.
inline constexpr int32_t kActionInterfaceName = 105;
inline constexpr const char* kLockFieldAccess = "Права на редактирование поля  \"Блокировка\"";

class RozAzedevOvarer : public ComImplements<TLayersServerObject, IAxForm, documents::IAxObject> {
 public:
  RozAzedevOvarer();
  ~RozAzedevOvarer() override;

  // IAxForm
  GUID GetAxInfo() override { return CLSID_RozAzedevOvarer; }
  int64_t WindowHandle() override;
  void InitializeItf(IUnknown* project) override;
  void DoPrimary() override;
  // IAxObject: 1 the primary action, 5 closes the connections, kActionInterfaceName as ExecAction.
  void DoAction(int32_t action, const Variant& argument) override;

  bool CanAction(int32_t action) const { return action == kActionInterfaceName; }
  // Action 105: an empty or Null value clears the interface name, any other sets it to the
  // value's trimmed text; answers the interface name. Other actions answer Null.
  Variant ExecAction(int32_t action, const Variant& value);
  // Ends the form's use of the host: frees the shown layer and the host's objects.
  void CloseConnections();

  QWidget* Window() const;
  TfLayerView& LayerView() { return *layerView_; }
  ILayer* Layer() const { return layer_.Get(); }
  const std::string& InterfaceName() const { return interfaceName_; }
  // The main menu "Слои": "Сбросить кэш", "Сбросить кэш слоев", "Сбросить кэш настроек".
  QMenu& mmLayers() { return *mmLayers_; }
  QAction& miRefreshAll() { return *miRefreshAll_; }
  QAction& miRefreshMeta() { return *miRefreshMeta_; }
  QAction& miRefresh() { return *miRefresh_; }
  // The settings cache: the object factory and its "LayersEntityManager"; failures are ignored.
  void RefreshSettingsCache();
  // The layers manager's cache; raises "модуль RozAzedevOvarer: не могу получить интерфейс
  // ILayerMan" without one.
  void RefreshLayersCache();
  // The settings cache, then the layers cache.
  void RefreshAllCaches();

 private:
  void BuildWindow();
  void AddLayerParam();
  Variant LayerToShow() const;
  void OpenLayerObject();
  ComPtr<IVariables> Restriction(IParamsCollection& params);
  void ApplyEditRights();
  bool HasAccess(const std::string& name);
  void Tell(const std::string& text);

  std::unique_ptr<QWidget> window_;
  TForm* form_ = nullptr;
  TfLayerView* layerView_ = nullptr;
  std::unique_ptr<QMenu> mmLayers_;
  QAction* miRefreshAll_ = nullptr;
  QAction* miRefreshMeta_ = nullptr;
  QAction* miRefresh_ = nullptr;

  ComPtr<IUnknown> project_;
  ComPtr<ILayersManager> layersManager_;
  ComPtr<tasks::ILayerParamPanel> layerPanel_;
  ComPtr<ILayer> layer_;
  std::string interfaceName_;
  Variant interfaceLayer_ = Variant::Null();
  Variant panelLayer_ = Variant::Null();
};

}  // namespace mv
