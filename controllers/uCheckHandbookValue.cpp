/*
 * Refuses a handbook record that is not in force today, and hooks that check to the choice of
 * records. The first controller reads two dates of the record its layer stands on and throws on
 * the first one that fails; the second wraps a new first one in a caller and connects the caller,
 * then itself, to a detail layer.
 */
#include "controllers/uCheckHandbookValue.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uControllersStd.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uDateTime.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

void TCheckHandbookValueController::Execute(IParamValues* params) {
  ComPtr<ILayer> handbook = RequiredLayerParam("TCheckHandbookValueController", params, "Справочник");
  if (SystemProperties().Get("Платформа.ОтключитьКонтрольПоДатеЗакрытия") == "да") return;
  TStaticSet& data = *handbook->GetData();
  const int32_t today = DateEx(Today());
  auto fail = [&](const std::string& what) {
    const TField* key = data.FindField("NaturalKey");
    throw EComError(E_FAIL, "Указано значение из справочника \"" + handbook->GetDescription()->Get_Name() + "\"" + what +
                                "\r\nНатуральный ключ записи: " + (key ? key->AsString() : std::string()));
  };
  // A missing or null date sets no limit. The opening day already passes and the closing day no
  // longer does: with 20240110 and 20240120 the record passes from 20240110 to 20240119.
  if (const TField* open = data.FindField("DateOpen"); open && !open->IsNull() && today < DateCodeOf(*open))
    fail(", не вступившее в силу!");
  if (const TField* close = data.FindField("DateClose"); close && !close->IsNull() && today >= DateCodeOf(*close))
    fail(" с оконченным сроком действия!");
}

void TConnectCheckHBValueController::Execute(IParamValues* params) {
  ComPtr<ILayer> detail = RequiredLayerParam("TConnectCheckHBValueController", params, "Детализация");
  // The text names "Справочник" because the check requires a parameter of that name.
  auto check = MakeCom<TStdControllerCaller>(nullptr, "Справочник<Параметры:СлойСправочника",
                                             CreateController(kCheckHandbookValueName));
  detail->ConnectController("ВыборЗаписиИзСправочника", check);
  detail->ConnectController("СозданиеДетализации", ComPtr<IController>(this));
}

}  // namespace mv
