#pragma once
// Signing and checking documents on workflow jumps, registered by RegisterDSignControllers in
// "System.Controllers" (singletons, the shared signing controller made first):
//
//   "Платформа.ЭЦП.ПодключитьЭЦПКСхемеСостояний"  TConnectDSignToWorkflow: "СхемаСостояний",
//       "Слой"; adds the in-memory field "_DSCheckInfo" (2048) to the layer's data and connects
//       the shared signing controller to "ПроверкаНаКомандуПерехода" of every jump
//   "Платформа.ЭЦП.ПодписатьДокумент"  TDoSignDocument: "Переход", "Документы" (the command's
//       document contexts); per the jump's row of "Платформа.ЭЦП.НастройкиНаПереходы" it signs
//       each document's exported text and checks its last signatures, only checks, or resets
//       them (Flag 3, "CryptoStatus" 0). A document whose signatures do not hold gets the
//       blocking error "Некорректная ЭЦП: \r\n" + the slots' texts and stays out of the jump.
//       Without "Переход": "Грид", "Слой", "Подписать", "Проверить" (false by default); signs
//       (one new slot) or checks (one slot, or every stored signature when the system properties
//       "Платформа.МультиЭЦП" + "Платформа.МультиЭЦП_Проверка" reach 1) the records selected in
//       the grid (a selected ID no longer in the layer skipped, an empty or blank one refused with
//       "TDoSignDocument: Пустой ID документа"), lists every examined slot in the check list
//       "Платформа.ЭЦП.ПроверкаДокументов" (rows never saved) and shows it modally
//   "Платформа.ЭЦП.ОпределитьИндексКартинки"  TLayerEDSGetImageIndex: "Слой" → "Индекс", "Хинт"
//   "Платформа.ЭЦП.СохранитьКрипто"  TLayerSaveCrypto (uSignatureStore.h)
//   "Платформа.ЭЦП.ВосстановитьПодписиДокументов"  TSignDocumentInfoRecovery (uSignatureRecovery.h)
//
// "CryptoStatus": 10 when every examined signature holds, 12 when one does not or a slot has no
// stored signature (also when a check examines no signature at all), 0 after a reset.
//
// The signed text is the document's record exported by the synchronization manager (the fields
// of "...ОпределитьСвойства" with the system fields of TAppendSystemFieldsForExport, options 0),
// root element "Документ", without the attributes of "Платформа.ПоляИсключенияЭЦП"
// (uSignedXml.h). New signatures wait in the crypto layer until the document is saved
// (uSignatureStore.h).
//
// While a run lasts the layer's description is read-only; afterwards it gets back the value it
// had. With the "Layers" switch "EDSSaveXML" on and the system property
// "Платформа.ЭЦП.КаталогОтладки" naming a folder, each aligned text is also written there to
// "EDS_Debug_" + alias + ".xml", readable by its owner only.
//
// On the remote workplace's host with the system property "Платформа.ЭЦП.НеПодписыватьУдаленно"
// = "1" no signature database is reached; a jump whose settings ask to sign or check is then
// refused for each document ("ЭЦП на этом рабочем месте недоступна").
//
// Threads: the host thread; the shared controller runs one run at a time. Errors: EBaseException
// with the messages of the code and of the signature servers.

#include <memory>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "workflow/signatures/uSignatureStore.h"

namespace mv {

inline constexpr const char* kCheckInfoField = "_DSCheckInfo";
inline constexpr int kCheckInfoSize = 2048;
inline constexpr int32_t kCryptoStatusCorrect = 10;
inline constexpr int32_t kCryptoStatusIncorrect = 12;

class TConnectDSignToWorkflow : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDoSignDocument : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // EnsureSignDbConnected.
  void EnsureConnected();

 private:
  TSignatureConnection connection_;
  bool running_ = false;
};

// Stores the text of the exported document ("ХМЛДокумент") without the excluded attributes.
class TSaveXMLforSign : public ComImplements<TBaseObject, IController> {
 public:
  explicit TSaveXMLforSign(std::shared_ptr<std::string> text) : text_(std::move(text)) {}
  void Execute(IParamValues* params) override;

 private:
  std::shared_ptr<std::string> text_;
};

class TLayerEDSGetImageIndex : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterDSignControllers();

}  // namespace mv
