#pragma once
// TLayerSortByDependencyController, registered as "Платформа.Слои.СортировкаСлоевПоЗависимостям":
// orders layers so that each comes before the layers that depend on it. A layer depends on the
// layers its reference fields (type 13) point to and on the layers whose detail fields (type 14)
// point to it; detail fields of type 19 do not count. Linked aliases go through the component
// replacement service first.
//
// Parameters:
//   "Датасет"      optional: a dataset (adapter or handle) whose records carry aliases;
//   "ИмяПоля"      required with "Датасет": the alias field of "Датасет";
//   "Слои"         required unless "Датасет" supplies it: the aliases as comma text;
//   "ДобавитьВсе"  every layer reached through links gets a place, not only the listed ones;
//   "Рекурсивно"   follow reference links too (and let detail links reach unlisted layers);
//   "Обратить"     the most dependent layer first.
// Results: "Слои" (all aliases placed, in order, comma text), "Список" (the working set as a
// dataset adapter: Order, Alias, Captions, Objects, NumDependencies) and, with "Датасет", its
// integer field "Layers_DependencyOrder" holds each record's 0-based place in "Слои", -1 for an
// alias without a place; the field is added (the rows kept) when the set lacks it.
//
// Errors: missing parameters (CheckRequiredParams under the class name); an alias that names no
// layer raises the layers manager's error and nothing is written. Cycles raise nothing: every
// layer still gets a distinct place. Link chains deeper than kMaxLinkDepth are refused.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerSortByDependencyController : public ComImplements<TBaseObject, IController> {
 public:
  static constexpr int kMaxLinkDepth = 512;
  void Execute(IParamValues* params) override;
};

}  // namespace mv
