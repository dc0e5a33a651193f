#pragma once
// "НСИ.Заявки.ИнициализироватьИнтерфейсПользователя" (TBeforeOpenLayerHandBookController), on a
// request header's "СозданиеДетализации": turns the new detail into a handbook level in request
// mode before it opens.
//
// Parameters: "ИмяДетализации", "Контекст" (the detail's context), "Детализация" (the detail),
// "Слой" (the layer creating it; for the editor, the request header), "СвязьКэш" (optional: the
// view's link cache, where the lock aspect is kept; without it the aspect is kept in the header's
// context).
//
// Every detail but "Изменения" loses the "$Layer.FUID" restriction. The registered instance
// (mode 0) prepares only the editor detail "Редактор": under a request header it passes the
// user's viewing restriction down, and
//   - while the request can be edited (the header may change "НомерЗаявки"): the standard lock
//     controllers and every "TCanModifyFieldController" leave the detail, the handler connections
//     configured for the handbook in "НСИ.Настройки.ПереченьСправочников" (by its "ИД", a whole
//     number) are connected, and the handbook's lock schema (kept in the header's context under
//     alias + "Lock") gets the natural-key lock, "ЗаблокироватьВсеДействияНСИ" (fired once the
//     request is closed) and the two standard unlock locks;
//   - once it cannot: the schema kept under alias + "State" gets "ЗаблокироватьВсеДействияНСИ" and,
//     while the header's "Примечание" may be changed, "РазблокироватьПолеПримечание" (the
//     administrator's resolution stays editable).
// The schema is bound to the detail through the lock aspect "Платформа.Блокировки.АспектКСлою".
// Each prepared level (mode 0's editor, and any detail for mode 1) gets the request fields in its
// description and dataset, the request-mode controllers of its events (saving into change rows,
// counters and owner keys, the load of the request's changes after calculation) and a mode-1
// instance on its own "СозданиеДетализации", and shows every record kind.
//
// Errors of the layers manager, the object factory and the lock model propagate to the detail's
// creation.
//
// Threads: the host thread.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kEmptyLockSchemaName = "Платформа.Блокировки.Стандартные.ПустаяСхемаБлокировок";

class TBeforeOpenLayerHandBookController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TBeforeOpenLayerHandBookController(int32_t mode = 0) : mode_(mode) {}
  void Execute(IParamValues* params) override;

 private:
  int32_t mode_;
};

namespace requests {
// The settings layer kept in the context under "НСИ.Настройки.ПереченьСправочников", opened (in
// key order "АлиасСлоя") and kept there on first use.
ComPtr<ILayer> GetHandbookSettingsLayer(IVariables& context);
// The "ИмяСхемыБлокировок" of the handbook's settings row; the empty schema's name without one.
std::string GetLockSchemaName(const std::string& alias, IVariables& context);
// Removes from the layer's event every listener that is the controller or a caller of it.
void DisconnectControllerFromEvent(ILayer& layer, const std::string& event, IController& controller);
}  // namespace requests

}  // namespace mv
