#pragma once
// A layout factory over a fixed set of managers: each name answers a new, empty copy of the
// manager registered under it (names compare without regard to letter case). The constructor
// takes its factory as an argument; this one serves programs that know their managers up front.
//
// Errors: a name nobody registered raises EBaseException "Раскладчик не зарегистрирован: <name>".

#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

inline constexpr const char* kBorderLayoutName = "Платформа.Представления.РаскладчикПоБордюрам";

class TNamedLayoutFactory : public ComImplements<TBaseObject, ILayoutFactory> {
 public:
  void Register(const std::string& name, ComPtr<ILayoutManager> prototype);
  ComPtr<ILayoutManager> GetLayoutManager(const std::string& name) override;

 private:
  ComPtr<TInterfaceMap> prototypes_ = MakeCom<TInterfaceMap>();
};

// The layout managers built so far, each a new instance under its metadata name, in registration
// order: the border, tool-bar, split-pane and cool-bar layouts.
std::vector<std::pair<std::string, ComPtr<ILayoutManager>>> StandardLayoutManagers();

// A factory of the standard layout managers.
ComPtr<TNamedLayoutFactory> MakeStandardLayoutFactory();

}  // namespace mv
