/*
 * Keeps one prototype of each layout manager by name and answers requests with copies of it. The
 * standard factory is filled from the standard list in one pass, so a manager added to that list
 * is registered too.
 */
#include "ui/framework/uNamedLayoutFactory.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uCoolBarLayout.h"
#include "ui/framework/uSplitPaneLayout.h"
#include "ui/framework/uToolBarLayout.h"

namespace mv {

void TNamedLayoutFactory::Register(const std::string& name, ComPtr<ILayoutManager> prototype) {
  prototypes_->Put(name, ComPtr<IUnknown>(prototype.Get()));
}

ComPtr<ILayoutManager> TNamedLayoutFactory::GetLayoutManager(const std::string& name) {
  // An unknown name and an entry that is no layout manager both end as null here and raise the
  // same error.
  auto prototype = QueryAs<ILayoutManager>(prototypes_->Get(name));
  if (!prototype) throw EBaseException(ClassName(), "Раскладчик не зарегистрирован: " + name, "GetLayoutManager");
  // The prototype itself is not handed out, so callers do not share one manager.
  return prototype->CreateCopy();
}

std::vector<std::pair<std::string, ComPtr<ILayoutManager>>> StandardLayoutManagers() {
  return {{kBorderLayoutName, MakeCom<TBorderLayout>()},
          {kToolBarLayoutName, MakeCom<TToolBarLayout>()},
          {kSplitPaneLayoutName, MakeCom<TSplitPaneLayout>()},
          {kCoolBarLayoutName, MakeCom<TCoolBarLayout>()}};
}

ComPtr<TNamedLayoutFactory> MakeStandardLayoutFactory() {
  auto factory = MakeCom<TNamedLayoutFactory>();
  for (auto& [name, manager] : StandardLayoutManagers()) factory->Register(name, manager);
  return factory;
}

}  // namespace mv
