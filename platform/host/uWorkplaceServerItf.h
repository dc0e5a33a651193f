#pragma once
// The outside workplace server: a program that keeps a workplace (a host project with its
// engine) running and lets other programs attach to it. Its class is registered in the host's
// class registry like any server class; the layers-manager connector (LayersMan_AutoObject)
// creates it there and attaches to its workplace.

#include "platform/com/uComPtr.h"
#include "platform/com/uGuid.h"

namespace mv {

// The class ID the workplace server registers under.
constexpr GUID kWorkplaceServerClassID = GuidLiteral("{D0E8E534-1E75-4334-A16A-6721A03F98F9}");

// The workplace server's interface. The same object answers ILayersMan (its workplace's layers
// manager automation object) when its workplace runs the layer engine. Any thread.
struct IWorkplaceServer : virtual IUnknown {
  MV_INTERFACE("{A826273C-DBB9-430A-B73F-22930DF00C22}", IUnknown);
  // The project of the workplace (answering IRightInfo for its current user); nil when it runs none.
  virtual ComPtr<IUnknown> WorkplaceProject() = 0;
};

}  // namespace mv
