#pragma once
// TLayersMan_AutoObject: the connector behind the co-class "LayersMan_AutoObject" (interface
// ILayersMan_AutoObject). It attaches to a running workplace through the outside workplace server
// (platform/host/uWorkplaceServerItf.h) and hands out that workplace's ILayersMan.
//
// Connect(Base, Login, Password) creates the workplace server from the host's class registry
// (a creation error fails the call) and answers an ILayersMan_ErrorCodes value: lmNoWorkplace
// when there is no server or it does not answer its interface, lmNoManager when its workplace
// has no ILayersMan, lmWrongLogin when Login is given and is not the current user of the
// workplace's project (no login takes place: the connector only attaches to what runs), else
// lmOK with both references kept. Base and Password are not used. Nothing is kept on a refusal.
//
// Free-threaded; no locks (one caller at a time).

#include <functional>

#include "com/automation/uAutomationObject.h"
#include "com/uProjectAutoObject.h"

namespace mv {

class TLayersMan_AutoObject : public TAutomationObject<TLayersMan_AutoObject, TProjectAutoObject> {
 public:
  // Makes the workplace server; by default from the host's class registry.
  using TServerCreator = std::function<ComPtr<IUnknown>()>;

  explicit TLayersMan_AutoObject(TServerCreator createServer = {});
  // Disconnects first; an error there is ignored.
  ~TLayersMan_AutoObject() override;

  static const TAutomationTable<TLayersMan_AutoObject>& AutomationMembers();

  // The connector is bound to no project: the project getter answers none.
  HRESULT Get_Project(ComPtr<IHostItem>& project) override;

 private:
  int32_t Connect(const std::string& login);
  void Disconnect();

  TServerCreator createServer_;
  ComPtr<IUnknown> workplace_;
  ComPtr<IDispatch> layersMan_;
};

}  // namespace mv
