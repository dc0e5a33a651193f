#pragma once
// The document-link controllers that present found links (IDocLinkInfo, uDocLinkInfo.h).
//
// "Платформа.Слои.ЛинкиКДокументу.ЗаписатьЛинкиВСлой" (TFillLinksInLayer): "Линки" (IList of
//   IDocLinkInfo) and "Слой" (ILayer), required. Opens the layer empty, then appends one posted
//   record per link: "ВидДокумента" = DocumentKind, "ПутьКДокументу" = DocumentPath, "ВидСвязи" =
//   LinkKind, "КодВидСвязи" = LinkKindCode, "Версия" = Version. A layer without one of these
//   fields raises the data's field-not-found error.
// "Платформа.Слои.ЛинкиКДокументу.ПоказМодальногоОкна" (TShowLinksModalController):
//   "ИмяИнтерфейса", "ИмяФормы", "Линки" (required), "ПоказатьОтклоненные" (default true; false
//   leaves out the rejected links). With links to show, it builds the user interface by name
//   ("Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени" with "Параметры" holding "Линки"), shows its
//   "Представление" modally ("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление", titled
//   "Ссылки на документ", finalising the link on closing) and writes the modal result into
//   "Результат"; the view is finalised ("Платформа.ФинализироватьОбъект") however the form
//   ends. Without links it does nothing and writes nothing.
//
// Threads: the host thread. Errors: CheckRequiredParams's, the named controllers' (not
// registered: the controllers factory's error), the layer's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TFillLinksInLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowLinksModalController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
