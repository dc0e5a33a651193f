#pragma once
// "Платформа.Слои.ЛинкиКДокументу.НайтиЗаголовкиДокументов" (TFindDocumentsCaptions): turns links
// (IDocLinkInfo, uDocLinkInfo.h) into captions that read from the document down to the linked
// record, walking from a detail to its header.
//
// Parameters: "Линки" (IList of IDocLinkInfo, required); "ТипСсылок" ("Ссылка" keeps the links
// of code 0, "Детализация" those of code 1; empty or absent keeps all); "LayerCache" (an
// IStringKeyMap of layers an earlier call opened). Result: "Заголовки" = a new IList of entries
// of code 2 whose DocumentPath is the caption; when "LayerCache" was passed, "LayerCache" = the
// map used (a new one when the passed value held none), for the next call.
//
// The walk: from the linked record (located by its "ID"), while the record's layer has a field
// of AGGREGATIONTYPE 3 (the link of a detail to its header, ClsName = the header's alias), the
// caption gains "\r\n-> Детализация: \"<the header's label for the detail>\" Документ: <path>"
// in front and the walk moves to the header record (the link field's sub-fields: LINKEDNAME of
// the header = FIELDNAME of the detail); a header whose layer is its own parent (a field with
// ClsName = its alias and AGGREGATIONTYPE 2, whose LinkedName maps parent field = own field) then
// takes one step up to its parent record. Last the caption becomes "Документ: <path> <caption>".
// A record the walk already visited stops it with "Зацикливание заголовков документов в слое
// <alias>" instead of walking for ever on cyclic metadata or data.
//
// Threads: the host thread. Errors: EBaseException "Невозможно найти запись ссылки в слое
// <alias>", "Слой <detail> не является детализацией слоя <header>", "Слой <detail> объявленн как
// детализация <header>через несколько динамических детализаций", the header-record message
// ("[TFindDocumentsCaptions] Невозможно найти запись в родительском слое(...)"), the cycle
// message above; the layers manager's and the versions helper's errors.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TFindDocumentsCaptions : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
