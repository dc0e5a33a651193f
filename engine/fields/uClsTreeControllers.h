#pragma once
// Controllers of the budget-classification tree, registered as singletons in "System.Controllers"
// (metadata connects them to layer events by name). Each reads "Слой" (an ILayer) or "Грид" and
// raises the platform's missing-parameter error without it.
//
// - "Платформа.СтруктураБК.ДобавитьРаскрывающийсяСписок" ("Грид": the handle of the grid's
//   IGridColumns, "ИмяПоля"): that field's column becomes a read-only pick list of the display
//   labels of the excluded tree fields.
// - "Платформа.СтруктураБК.ИзменитьСписокПолейВДереве": shows the tree's field list for editing
//   in the layer view ("TfLayerView"); after OK saves it, drops the cached level and hidden lists
//   and folds the tree (asking first). A cancelled dialog changes nothing.
// - "Платформа.СтруктураБК.ДефрагментироватьДерево": asks whether to fold the tree, then folds it
//   (uClsTreeDefragmenter.h) in the assembly of the layer's context.
// - "Платформа.СтруктураБК.СкрытьЛишниеКолонки": in the layer's fields description hides the
//   excluded fields and gives the level fields, in level order, the positions they held.
// - "Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи": deletes the account bindings of the
//   tree record being deleted in a binding layer joined to the tree, so that they are saved with it.
// - "Платформа.СтруктураБК.ЗаполнитьПолеНаименование": "_Name" of every tree record becomes the
//   name of its deepest level that is not all zeros (the "_Name" formula maps levels to names).
//
// Threads: the host thread. Errors: those of the defragmentation; "Выбраны данные нескольких
// версий! Невозможно удалить записи!" when bindings are deleted under a context of all versions.

namespace mv {

void RegisterClsTreeControllers();

}  // namespace mv
