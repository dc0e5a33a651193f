#pragma once
// TLayersMan: the automation face of the layer engine, the object behind the co-class
// "LayersMan" and the dispatch interface ILayersMan of the type library "Layers". Host scripts,
// the host's sections and the second library create layers through it by alias or ID, read and
// write layer data as datasets, reach descriptions, enumerations, system properties and manager
// variables, and run named controllers. Every layer, description or store it hands out is
// wrapped in an automation adapter (com/uAutomationAdapters.h), which holds this object.
//
// Binding follows the host item protocol (com/uProjectAutoObject.h): Set_Project binds the
// engine of the project (GetLayersManager, one counted use) and publishes ILayersMan through the
// project, so an engine layer can make its automation face; action 3 gives the use back. The
// use is given back only by action 3, never by destruction. Until a project is bound every
// member that needs the engine fails with "TLayersMan: менеджер слоёв не подключён к проекту".
//
// Members are safe calls (the engine's message becomes the failed call's error information).
// Apartment-threaded: the thread that created it; no locks.

#include "com/uAutomationAdapters.h"
#include "com/automation/uAutomationObject.h"
#include "com/uProjectAutoObject.h"
#include "engine/manager/uLayersManager.h"

namespace mv {

class TLayersMan : public ComImplements<TAutomationObject<TLayersMan, TProjectAutoObject>, IAdapterOwner> {
 public:
  TLayersMan();
  ~TLayersMan() override;

  static const TAutomationTable<TLayersMan>& AutomationMembers();

  // IAdapterOwner
  ComPtr<IDispatch> LayersManDispatch() override { return ComPtr<IDispatch>(static_cast<IDispatch*>(this)); }
  ComPtr<ILayersManager> EngineManager() override;

 protected:
  void SetProject(ComPtr<IUnknown> project) override;
  bool DoDone(int32_t parameter) override;

 private:
  TLayersManager& Manager();
  void Publish(bool publish);

  // The members whose bodies are more than one engine call.
  Variant GetLayerData(const std::string& layerName, const Variant& params, bool namedEnums);
  void InsertData(const Variant& layerIdent, const Variant& layerData);
  Variant CreateLayerByAlias(const std::string& layerName);
  void RegisterPrototype(const Variant& description, bool replaceIfExists);
  Variant GetControlConditions(int32_t layerId);
  void ChangeAppliedTypeInDescriptor(const Variant& source);
  Variant GetBudgetsList();
  void PerformController(const std::string& name, const ComPtr<IVariables>& params);
  Variant PerformController1(const std::string& name, const Variant& paramNames, const Variant& paramValues);

  ComPtr<TLayersManager> manager_;
  bool published_ = false;
};

}  // namespace mv
