#pragma once
// "Платформа.Слои.ЛинкиКДокументу.НайтиЛинки" (TFindLinksOnDocument): finds the records of other
// layers that refer to a document (the current record of a layer), by the field metadata
// "Платформа.Слои.ОписанияПолей" (ID, СлойИД, ИмяПоля, ТипПоля, ИмяСубТипа, РольПоля,
// ГлавноеПолеИД, ТипРазыменовки) and the layer metadata "Платформа.Слои.ОписанияСлоев" (ID,
// АлиасСлоя, Многоверсионный; layers stored in CalcData are left out).
//
// Parameters: "Документ" (required: a layer standing on the document, or a record entity of a
// metadata entity list, whose layer is positioned on the record of the entity's "ID");
// "НайтиВсе" (default true; false stops at the first link), "Рекурсивно" (default false: also
// the details of the referring records, found in detail-only mode), "ТолькоДеталь" (default
// false: only detail relations), "ТолькоТранзитивные" (default false: only links of code 2),
// "СлойПоиска" (the alias of the only layer searched; an unknown alias finds nothing),
// "ИсключитьСлои" (a text; a layer is skipped when its alias occurs in it anywhere, ignoring
// case, also inside a longer alias). Result: "Линки" = an IList of IDocLinkInfo (uDocLinkInfo.h).
//
// A referring field is a field of role 5 whose sub-type is the document's alias:
// - type 13, a reference (code 0), unless the document declares that field back as its detail
//   (a field with LinkedName = the field's name and ClsName = the referring alias): the
//   referring records are those whose sub-fields (ГлавноеПолеИД = the field) hold the
//   document's values of the fields their ТипРазыменовки names;
// - type 14, a detail (code 1, 2 in detail-only mode): by the sub-fields of the document's own
//   detail field of the referring alias (LinkedName = the document's value of FieldName), or,
//   without such a field, by the referring field's ТипРазыменовки mapping (comma text of
//   document field = referring field; a value in double quotes is a constant the referring
//   field named before "=" must hold).
// Multi-version referring layers are searched in each version whose assembly uses the
// document's version (uDocumentLinkLayers.h). Values reach the filters as literals. The
// metadata row sets get back their filters and positions on every way out.
//
// Threads: the host thread. Errors: EBaseException "Неверный формат параметра \"Документ\""
// (method "Perform") for any other "Документ", CheckRequiredParams's, the layers manager's and
// the versions helper's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TFindLinksOnDocument : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
