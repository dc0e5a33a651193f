#pragma once
// TAddModificationFieldsController ("Платформа.Поправки.ЗаполнитьПоляПоправокВСлое"; requires
// "Слой", optional "Грид": the grid's columns, IGridColumns given as itself or as a handle):
// shows on the rows of a layer opened with amendments applied ("Документ.ИД" in its context)
// which operation, request and amendment produced them. Rows whose "UpdateGroupIndex" names an
// operation get "UpdateGroup__Operation" (its "НомерОперации"), "UpdateGroup__RequestNum" (the
// request's "<Номер> (ЛС <FacialAccCls>)") and "UpdateGroup_Amendment" (the amendment's
// "НомерПоправки"), or "!Операция не найдена!", "!Заявка не найдена!", "!Поправка не найдена!"
// where the register lacks one. The register rows read are those of the amendments listed in
// the context's "Поправки.Список", else those behind the rows (GetModificationChain).
//
// The three fields are display fields: added to the open dataset without reopening it, so rows
// and their pending changes stay; filling them marks no row changed, and their description rows
// are never written by a save. The grid gets three read-only, centred, light-green columns (50,
// 120 and 60 wide) that are left out of copied records. Running again adds nothing twice and
// fills the values again. A layer without "UpdateGroupIndex" or without rows is left alone.
//
// Threads: the host thread; the registered instance keeps no state.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kOperationField = "UpdateGroup__Operation";
inline constexpr const char* kRequestField = "UpdateGroup__RequestNum";
inline constexpr const char* kAmendmentField = "UpdateGroup_Amendment";

class TAddModificationFieldsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
