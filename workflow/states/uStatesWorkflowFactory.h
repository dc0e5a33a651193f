#pragma once
// "System.Workflows" (display name "СхемыДокументооборота"): the workflow of a scheme by its
// name. Each request builds a new TStateWorkflow from the current row of
// "Платформа.Состояния.СхемыДокументооборота" whose "Название" is the name (GetChild answers a
// single-instance factory holding it); a name without a row raises "Схема состояний под
// названием <name> отсутствует" (method "GetChild"). The supported names are the registered
// ones, then every scheme's "Название".
//
// Threads: the host thread.

#include "engine/components/uMetadataRowFactory.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

inline constexpr const char* kWorkflowsFactoryName = "System.Workflows";

class TStatesWorkflowFactory : public ComImplements<TMetadataRowObjectFactory> {
 public:
  TStatesWorkflowFactory();

 protected:
  ComPtr<IUnknown> Build(IUnknown* row) override;
};

// A new workflow of the scheme of that name from "System.Workflows" (its errors for an unknown
// name); empty when the factory is not registered.
ComPtr<IStateWorkflow> WorkflowNamed(const std::string& name);

// Registers a new TStatesWorkflowFactory as "System.Workflows".
void RegisterStatesWorkflowFactory();

}  // namespace mv
