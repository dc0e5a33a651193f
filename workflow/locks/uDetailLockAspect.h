#pragma once
// How the lock aspect reaches the details of a locked document, so that one schema governs the
// whole document (registered stateless instances):
//
//   "Платформа.Блокировки.КонтроллерНаСозданиеДетализации"  TOnCreateDetailController, on the
//       layer's "СозданиеДетализации": requires "Слой" (the parent), "Детализация" (the new
//       detail), "Модель", "Кэш" (the IObjectCache that keeps the detail's aspect alive) and
//       "ГлавныйСлой"; reads "Путь" (the parent's path; empty when absent). Builds a new bind of
//       "Платформа.Блокировки.АспектКСлою", keeps it (owned) in the cache under "DetailBind" and a
//       number no earlier bind of the process had, gives it the detail, the schema, the path
//       JoinLockPath(parent's path, detail field name) and the main layer, and connects it.
//       "Не удалось найти связь Платформа.Блокировки.АспектКСлою" (method "Perform") when the bind
//       is not described or does not connect (it then stays in the cache).
//   "Платформа.Блокировки.СоздатьПутьДляСвязи"  TCreatePathForBind: requires "Связь" (the main
//       layer's aspect) and sets its "Путь" to an empty text.
//
// The detail field name: the first field of the parent's description that names the detail's
// alias (after component replacement): a field of kind 14 by its "ClsName", a field of kind 19 by
// the value, in the parent's current record, of the field its "ClsName" names. Empty when none.
//
// Threads: the host thread.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kLockAspectBindName = "Платформа.Блокировки.АспектКСлою";

class TOnCreateDetailController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreatePathForBind : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The cache key of a new detail bind: "DetailBind" and a number no earlier key of the process
// had (one counter for every kind of detail bind, so two binds never share a key).
std::string NextDetailBindKey();

// The name of the parent's field that holds `detail` (rules above); empty when none does.
std::string DetailFieldName(ILayer& parent, ILayer& detail);

}  // namespace mv
