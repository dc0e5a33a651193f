#include "ui/framework/uNamedLayoutFactory.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

void TNamedLayoutFactory::Register(const std::string& name, ComPtr<ILayoutManager> prototype) {
  prototypes_->Put(name, ComPtr<IUnknown>(prototype.Get()));
}

ComPtr<ILayoutManager> TNamedLayoutFactory::GetLayoutManager(const std::string& name) {
  auto prototype = QueryAs<ILayoutManager>(prototypes_->Get(name));
  if (!prototype) throw EBaseException(ClassName(), "Раскладчик не зарегистрирован: " + name, "GetLayoutManager");
  return prototype->CreateCopy();
}

}  // namespace mv
