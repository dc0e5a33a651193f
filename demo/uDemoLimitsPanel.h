#pragma once
// The versioned limits layer "Бюджет.Лимиты" in the workplace: its data-version line (the
// drop-down parameter "$Version.ВерсияДанных" a newer panel offers for a versioned layer, the
// current version chosen) above a grid of the layer's rows in that version, laid out under the
// navigator's list of layers. Choosing another version on the line opens the layer again in it.
// A number the layer does not declare as a version (typed over the list) is refused: the rows
// stay as they were, the line goes back to the version shown, and the refusal is reported.
//
// Needs the engine started with the user-interface registrations and the newer panel's screens.
// Errors: those of the engine; a database without the layer raises the layers manager's error.

#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uConstraintParamsItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

class TWinControl;
class TPanel;
struct IObjectCache;

inline constexpr const char* kDemoLimitsAlias = "Бюджет.Лимиты";

class TDemoLimitsPanel {
 public:
  // Builds the block inside `parent`, aligned to its bottom; `report` shows a refusal to the user.
  TDemoLimitsPanel(ILayersManager& manager, TWinControl& parent, std::function<void(const std::string&)> report);
  ~TDemoLimitsPanel();
  TDemoLimitsPanel(const TDemoLimitsPanel&) = delete;
  TDemoLimitsPanel& operator=(const TDemoLimitsPanel&) = delete;

  ILayer& Limits() { return *limits_; }
  // The inspector view with the data-version line, and the grid view of the rows.
  IView& VersionView() { return *versionView_; }
  IView& GridView() { return *gridView_; }
  TPanel& Block() { return *block_; }

 private:
  void SwitchVersion(IParamValues& request);

  ILayersManager& manager_;
  std::function<void(const std::string&)> report_;
  ComPtr<ILayer> limits_;
  ComPtr<IConstraintParams> panel_;
  ComPtr<IParamDescription> layerParam_;
  ComPtr<IParamDescription> version_;
  ComPtr<IObjectCache> lineBinds_;
  ComPtr<IView> versionView_;
  ComPtr<IView> gridView_;
  TPanel* block_ = nullptr;
};

}  // namespace mv
