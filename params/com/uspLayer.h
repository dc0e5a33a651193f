#pragma once
// TspLayer, the object behind the co-class "spLayer" (dispatch interface IspLayer of the type
// library "Layers"): it fills the host's parameter collection from a layer, follows the user's
// edits through sinks attached to the host parameters (uParamEvents.h), keeps the entered values
// and turns them into the layer's restriction (IspLayerCondition).
//
// Forms reach it through the project: while bound, the object publishes its ILayerParamPanel there
// (IHostItemInterfaces), so a form holding the project finds the panel's layer parameter, the
// layer chosen on it and its restriction; it withdraws when unbound or gone.
//
// Binding follows the host item protocol: the project gives the collection (IParamsCollection),
// the layers manager (its published ILayersMan), the script executor and the registry of the
// connection scripts. Scripts take part twice: the scripts of the registry folder
// kConnectionScriptsFolder run when a layer parameter is added and usually call
// ConnectEventHandler; the handlers registered so run on adding and on clearing parameters.
//
// Sinks reach the object through a shared link that the done step and the destructor clear, so a
// sink that outlives the object answers without it, and neither keeps the other alive. Every
// member is a safe call. Host thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/automation/uAutomationObject.h"
#include "com/uProjectAutoObject.h"
#include "controllers/uspLayerConditionItf.h"
#include "engine/layer/uLayerItf.h"
#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TspLayer;
// What a sink holds of its panel object: null once the object is done.
using TspLayerLink = std::shared_ptr<TspLayer*>;

inline constexpr const char* kConnectionScriptsFolder =
    "Ресурсы\\Макросы\\Слои\\Обработчики\\ПанельПараметров\\Подключение";
inline constexpr const char* kLayerTypeParamName = "СлоиТип";

// The events handlers are registered for (`THandlerTypeX`).
enum THandlerTypeX : int32_t { txhAddParams = 0, txhClearParams = 1 };

class TspLayer
    : public ComImplements<TAutomationObject<TspLayer, TProjectAutoObject>, IspLayerCondition, tasks::ILayerParamPanel> {
 public:
  TspLayer();
  ~TspLayer() override;

  static const TAutomationTable<TspLayer>& AutomationMembers();

  // IspLayerCondition
  HRESULT ConditionByPrefix(const std::string& prefix, ComPtr<IVariables>& condition) override;

  // ILayerParamPanel: the automation members of the same names, except that Condition gives an
  // empty collection while no layer's fields are on the panel.
  Variant LayerId() override { return layerId_; }
  void ClearParams() override;
  void AddLayerParamEx(IVariables* params) override;
  ComPtr<IVariables> Condition() override;

  // What the sinks use.
  void AddParams(const Variant& layerId, const std::string& fieldList, const std::string& prefix, int32_t firstIndex,
                 int32_t level);
  void RemoveAddedParams();
  void RunEventHandlers(THandlerTypeX event);
  void RefreshLayerPickList(IParam& layerParam);
  void StoreParamValue(IParam& param, const Variant& value);
  void StoreCheckState(IParam& param, int32_t state);
  // The stored check state of `param`; 0 when none or no integer.
  int32_t StoredCheckState(IParam& param);
  // The host parameter "СлоиТип", found (and given its sink) on first use; raises when absent.
  ComPtr<IParam> GetLayerTypeParam();
  const ComPtr<IParam>& LayerParam() const { return layerParam_; }
  // The layer whose fields were added under `prefix`; raises when none was.
  ComPtr<ILayer> LayerOfPrefix(const std::string& prefix);
  // The parameter added (or given by AddChildParam) under `name` without a linked field; nil
  // when there is none.
  ComPtr<IParam> AddedParam(const std::string& name);
  void SetLayerId(const Variant& layerId) { layerId_ = layerId; }
  IParamsCollection& Collection();
  using TProjectAutoObject::Project;

 protected:
  void SetProject(ComPtr<IUnknown> project) override;
  bool DoDone(int32_t parameter) override;

 private:
  struct TAddedParam {
    std::string name;
    // The field the parameter's field is linked to; empty when none.
    std::string linkedField;
    ComPtr<IParam> param;
  };

  void AddLayerParamCore(const std::string& prefix, int32_t firstIndex, const Variant& handlersParams, bool readOnly,
                         const Variant& layerId);
  void AddLayerParamEx(const Variant& params);
  void ConnectEventHandler(int32_t event, const std::string& node, const std::string& name, const Variant& params);
  void AddChildParam(const Variant& param);
  ComPtr<IVariables> BuildCondition(const std::string& prefix);
  ComPtr<ILayer> MakeLayer(const Variant& layerId);
  ComPtr<ILayer> FindPrototype(const Variant& layerId);
  void AddFieldParams(ILayer& layer, const std::string& fieldList, const std::string& prefix, int32_t firstIndex,
                      int32_t level);
  void RunConnectionScripts(const Variant& handlersParams);
  ComPtr<IABLScriptExecutor> GetScriptExecutor();
  IDispatch* Self() { return static_cast<IDispatch*>(this); }
  void Unbind();
  // Publishes ILayerParamPanel on the bound project, or withdraws it.
  void PublishPanel(bool publish);

  TspLayerLink link_;
  ComPtr<IParamsCollection> collection_;
  ComPtr<IUnknown> layersMan_;
  ComPtr<IVariables> values_;
  std::map<int32_t, std::vector<ComPtr<IVariables>>> handlers_;
  std::vector<TAddedParam> added_;
  ComPtr<IParam> layerParam_;
  std::string layerParamName_;
  std::vector<std::string> layerPickList_;
  Variant layerId_ = Variant::Null();
  std::map<std::string, ComPtr<ILayer>> layerMap_;
  Variant handlersParams_;
  ComPtr<IParam> layerTypeParam_;
  ComPtr<IABLScriptExecutor> executor_;
  bool panelPublished_ = false;
};

}  // namespace mv
