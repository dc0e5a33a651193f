#pragma once
// The older panel of restriction parameters for the expense layer in the workplace: the model of
// the assembly "Демо.ОтборРасходовСтарый" (db/demo.sql: the year, holding 2026, and the code)
// shown in a parameter inspector under the navigator, its rows made by the panel's registered
// controllers and joined to their parameters by the binds db/demo.sql declares (a typed value or
// restriction type reaches the parameter); its restriction, read through
// "Платформа.ПанельПараметров.СчитатьОграничения", opens the expense layer filtered.
//
// Needs the engine started with the user-interface registrations. Errors: those of the engine;
// a database without the assembly raises the factory's "Сборка параметров ... не найдена".

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TWinControl;

inline constexpr const char* kDemoOlderPanelAssembly = "Демо.ОтборРасходовСтарый";

class TDemoOlderPanel {
 public:
  // Builds the panel inside `parent`, aligned to its bottom.
  TDemoOlderPanel(ILayersManager& manager, TWinControl& parent);
  ~TDemoOlderPanel();
  TDemoOlderPanel(const TDemoOlderPanel&) = delete;
  TDemoOlderPanel& operator=(const TDemoOlderPanel&) = delete;

  IParamsConstraint& Model() { return *model_; }
  IView& View() { return *view_; }
  // The panel's restriction: the variables its parameters give.
  ComPtr<IVariables> Restriction();
  // The expense layer opened with the panel's restriction.
  ComPtr<ILayer> OpenExpenses();
  // Connects `listener` to every parameter of the model, to run whenever one stores a new value
  // or restriction type; the panel lets it go when it goes (the model's parameters may outlive it).
  void OnChange(const ComPtr<IController>& listener);

 private:
  ILayersManager& manager_;
  ComPtr<IParamsConstraint> model_;
  ComPtr<IView> view_;
  ComPtr<IObjectsBind> rowBinds_;
  ComPtr<IController> listener_;
};

}  // namespace mv
