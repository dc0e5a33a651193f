#pragma once
// The notes ("Примечание") of basis rows, kept as the data of the request's note operations
// ("ТипОперации" 4):
//
//   "…СохранитьПримечаниеВОперации" (TSaveNoteBasisToOperController), "МенеджерТаблицы"
//       (ITruncBalanceManItf) and "Базис", required. The note of the current basis row goes into
//       the last note operation of the operations list while its data takes new rows; otherwise a
//       note operation is appended first (AppendNoteOperation). The note data's field is the one
//       the basis's note mapping (type 4 "Маппинг.Параметры") pairs with "Примечание", so that
//       refreshing the notes reads back what was saved; without such a pair, "Примечание".
//   "…ОбновитьПолеПримечаниеВБазисе" (TRefreshNoteFieldController), "МенеджерТаблицы" required:
//       the notes of the current basis are rewritten from the note operations
//       (TTruncBalanceMan::RefreshNotesFromOperations).
//
// The names begin with "РеестрПоправок.ТаблицаБалансировкиПоправок.". While the note is saved the
// manager's cache holds "Редактируется" = true (a call meanwhile does nothing) and updates of the
// operations list are begun; both come back however it ends.
//
// Threads: the host thread. Errors: CheckRequiredParams's; "TAppendOperationInTruncTable:
// внутренняя ошибка" (EBaseException) when no note operation is described for the basis; the
// datasets' own.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kSaveNoteBasisToOperName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СохранитьПримечаниеВОперации";
inline constexpr const char* kRefreshNoteFieldName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОбновитьПолеПримечаниеВБазисе";
inline constexpr const char* kNoteOperationNamePrefix = "Примечание ";

// Whether the list's last note operation (by "ТипОперации;НомерОперации") exists and its data
// answers "МожноВставить" with yes. The list is left on that operation (where it was, when there
// is none) with its index and without a range, as it had them.
bool LastNoteOperationAcceptsRows(ILayer& operations);

// Appends and posts a note operation of the request `requestID` on the basis `alias`: number one
// past the list's last (0 for an empty list), shown, named "Примечание " with the current date and
// time. When `descriptions` holds no note operation (type 4) for the alias (any case), the
// appended record is left unposted and "TAppendOperationInTruncTable: внутренняя ошибка" raised.
void AppendNoteOperation(TStaticSet& operations, const std::string& alias, const Variant& requestID, ILayer& descriptions);

// Writes the basis row's "Примечание" into `noteField` of the note data row of the same keys, or
// appends one with the keys and the note; a new row counts as one more contribution to the basis
// row ("Count", and "ЗаписьВставлена" 1 when it now has more than came from the lower basis).
void SaveNoteRowToOperation(TStaticSet& basis, TStaticSet& notes, const std::vector<std::string>& keys,
                            const std::string& noteField);

class TSaveNoteBasisToOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRefreshNoteFieldController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
