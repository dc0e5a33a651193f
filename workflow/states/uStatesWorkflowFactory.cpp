/*
 * Serves workflow schemes by name: registration puts one factory object under its name, a lookup
 * asks it for the scheme's child factory and creates the object there, and Build turns the
 * metadata row into the workflow that is answered.
 */
#include "workflow/states/uStatesWorkflowFactory.h"

#include "workflow/states/uStateDefsItf.h"
#include "workflow/states/uStateWorkflow.h"

namespace mv {

TStatesWorkflowFactory::TStatesWorkflowFactory()
    : ComImplements(kWorkflowDefsLayer, "Название", "Схема состояний под названием ") {}

ComPtr<IUnknown> TStatesWorkflowFactory::Build(IUnknown* row) {
  return TStateWorkflow::Create(*QueryAs<IWorkflowDef>(row)).As<IStateWorkflow>();
}

ComPtr<IStateWorkflow> WorkflowNamed(const std::string& name) {
  auto factory = ObjectFactory()->GetFactory(kWorkflowsFactoryName);
  if (!factory) return {};
  return factory->GetChild(name)->CreateObject(name).As<IStateWorkflow>();
}

void RegisterStatesWorkflowFactory() {
  ObjectFactory()->RegisterFactory(kWorkflowsFactoryName, MakeCom<TStatesWorkflowFactory>(), "СхемыДокументооборота");
}

}  // namespace mv
