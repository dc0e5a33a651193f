#pragma once
// The layer-description designer's controllers that need the screens: the cell editor of the
// field grid (uFieldCellEditor.h), the conditional grouping editor, the GetFrom builder, the links
// editor and the paste handling of the field grid. The screens' variant of
// the slot "RegisterLayersInterfaceControllers" registers them after the headless ones
// (devtools/designer/uLayersInterfaceRegistration.h) and teaches those how a grid view's columns
// are reached.
//
//   TShowFormConventionalGroupController "Платформа.Слои.Интерфейс.ПоказатьРедакторУсловныхГруппировок"
//     ("Слой"): edits "Формула" of the current row in the conditional grouping editor; an
//     accepted, changed formula is stored and posted.
//   TShowFormGetInController "Платформа.Слои.Интерфейс.ПоказатьРедакторВзятьИз" ("Слой"): the
//     GetFrom builder over the field rows ("РольПоля", "Формула", "ИмяПоля").
//   TLayersLinkEditor "Платформа.Слои.Интерфейс.РедакторСсылок" ("ОписаниеПолей", a layer of
//     field descriptions, or else "АлиасСлоя"): the links editor over the given field
//     descriptions (left uncommitted: the caller's), or over the detail "Поля" of the one row of
//     "Платформа.Слои.ОписанияСлоев" with that alias, committed when the editor is left with OK.
//     No such row: "TLayersLinkEditor: Не удалось найти слой с алиасом " + alias.
//   TTuneGridForLayerFieldsController "Платформа.Слои.Интерфейс.НастроитьГридДляПолейСлоя"
//     ("Грид", a grid view): around pasted rows (grid notifications 24 and 25) the rows' data
//     set says "InPasteMode" = "1", and the pasted rows' main fields are linked anew by name
//     (RelinkPastedMainFields).
//
// Errors: a missing parameter (CheckRequiredParams under the class name). GUI thread.

namespace mv {

void RegisterLayersInterfaceControllersWithScreens();

}  // namespace mv
