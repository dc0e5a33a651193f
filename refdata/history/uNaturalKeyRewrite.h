#pragma once
// "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" (TNCIUpdateNaturalKey): rewrites the natural keys
// that change requests keep of a handbook's records after those keys changed. Run on the handbook
// layer "Слой" (required, checked as "Обновление натуральных ключей истории НСИ") while its
// recomputed keys are still pending as modified records that know their old values (the key
// recalculation runs it before its transaction closes).
//
// For every change row of the handbook's alias: a record of the handbook gets the new key of its
// record; a pending addition gets the key a real insert would give it (computed in a scratch copy
// of the handbook; a failure there leaves the row as it is). A record is looked for under the
// header record its change row names and, in a budget-dependent handbook, among the records of
// the budget the handbook layer works in and of budget 0 (all of them when the layer works in
// every budget, "$BudgetRef" -1); the restriction is made afresh for each change row. The change
// row, the header keys ("НатуральныйКлючЗаголовка") of its detail rows at every depth and the key
// copies of their field-change rows are rewritten, and the request rows saved.
//
// Two records that swap their keys would collide in the field-change rows' unique names for a
// moment: those rows are saved once under names marked with "<!--DUMMYFIELD-->" and then under
// their own names. The rows are written by ID with bound statements, all in one transaction
// bracket of the change rows' query manager: a failure undoes them all, so no row stays half
// rewritten or under a marked name, and the failure travels out.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kUpdateNaturalKeyController = "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя";
inline constexpr const char* kFieldNameMark = "<!--DUMMYFIELD-->";

class TNCIUpdateNaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
