#pragma once
// "Платформа.ЭЦП.ВосстановитьПодписиДокументов" (TSignDocumentInfoRecovery): fills the signature
// information ("ЭЦПИнфо") of transition-history rows that have none. No parameters, no answer.
//
// For every jump that signs (rows of "Платформа.ЭЦП.НастройкиНаПереходы" with
// "ПодписыватьВПланировании" = 1) it reads that jump's history rows of "Платформа.Состояния.
// ИсторияПереходов" with an empty "ЭЦПИнфо", reopens each row's document in the recorded version
// ("$Version.ВерсияДанных", "$Layer.NaturalKey"; two rows of one document version share the
// opening) and looks for its signature made within two minutes of the row's "CreateDate": a
// signature of Flag 1 first, else the one nearest in time. The signature's information from the
// signing server is written into "ЭЦПИнфо"; the history is saved once per jump.
//
// The log goes to the engine log (category "ЭЦП"), in order: "Измененные записи в истории
// переходов.", then per document found a line "<alias> <<Документ>> <Дата> Версия: <version>
// КодДокумента: <ID> Схема: <start>-><final>`<scheme>" and a line of a TAB and the information
// (or "В крипто базе нет данных по документу" when no signature is found; the row then stays
// as it was).
//
// A signature database that cannot be reached ends the run without a message. Failures of the
// servers and layers pass on; rows already saved stay repaired.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kSignatureLogCategory = "ЭЦП";

class TSignDocumentInfoRecovery : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
