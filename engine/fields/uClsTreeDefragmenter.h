#pragma once
// Folding of the budget-classification tree after levels were excluded: tree records that
// differ only in excluded fields are merged into the first of them (in the order of the level
// fields, then the excluded ones), the excluded fields of the kept records get their default
// values, and the account bindings of merged records move to the kept record (a binding that
// would then repeat one of the same account is deleted). Tree and bindings are saved in one
// update bracket of the main query manager; on any error both layers drop their changes, the
// bracket is rolled back and the error passes on.
//
// Threads: the host thread. Errors: "Выбраны данные нескольких версий! Дефрагментация
// невозможна!" for a context that reads every version; "Поле %s не найдено в слое %s" for an
// excluded field the tree lacks; database errors.

#include "platform/tarvel5/uVariables.h"

namespace mv {

// `context` (a layer's context, may be nil) only selects the assembly. Unless `silent`, the user
// confirms before anything changes (and nothing is asked when nothing would change).
void DefragmentClsTree(bool silent, IVariables* context);

}  // namespace mv
