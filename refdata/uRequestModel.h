#pragma once
// The data every part of the reference-data change requests shares: the request layers and
// their fields, the fields a handbook carries while it is shown in a request, the status codes of
// changed records, their row colours, the context variable names, and the one process-wide flag
// of the old request layout.
//
// A request is a header row ("НСИ.Заявки.Заголовок") with change rows ("НСИ.Заявки.Изменения",
// one per changed handbook record) and field-change rows ("НСИ.Заявки.Изменения.Поля", one per
// changed field). A request is keyed by (FacialAccCls, "НомерЗаявки"); a changed record inside
// it by ("Алиас", "НатуральныйКлючЗаголовка", "НатуральныйКлюч", "КонтекстЗаголовка").
//
// Threads: the host thread; the flag is a plain variable.

#include <cstdint>

namespace mv::requests {

// --- layers ---
inline constexpr const char* kHeaderLayer = "НСИ.Заявки.Заголовок";
inline constexpr const char* kChangesLayer = "НСИ.Заявки.Изменения";
inline constexpr const char* kFieldChangesLayer = "НСИ.Заявки.Изменения.Поля";
inline constexpr const char* kHandbookListLayer = "НСИ.Настройки.ПереченьСправочников";
// The detail names that reach the change rows from a header and the field changes from a change.
inline constexpr const char* kChangesDetail = "Изменения";
inline constexpr const char* kFieldChangesDetail = "Детализация";

// --- fields of the request layers ---
inline constexpr const char* kID = "ID";
inline constexpr const char* kAccount = "FacialAccCls";
inline constexpr const char* kRequestNumber = "НомерЗаявки";
inline constexpr const char* kLayerAlias = "АлиасСлоя";
inline constexpr const char* kVersionNumber = "НомерВерсии";
inline constexpr const char* kAcceptDate = "AcceptDate";
// When a change row was last written by a request-mode save.
inline constexpr const char* kChangeUpdateDate = "UpdateDate";
inline constexpr const char* kRejectDate = "RejectDate";
inline constexpr const char* kAlias = "Алиас";
inline constexpr const char* kHeaderNaturalKey = "НатуральныйКлючЗаголовка";
inline constexpr const char* kHeaderAlias = "АлиасЗаголовка";
inline constexpr const char* kNaturalKey = "НатуральныйКлюч";
inline constexpr const char* kHeaderContext = "КонтекстЗаголовка";
inline constexpr const char* kStatusID = "СтатусИД";
inline constexpr const char* kChangedDetailCount = "КоличествоИзмененныхЗаписейДетали";
inline constexpr const char* kDecision = "Состояние";
inline constexpr const char* kAuthorNote = "ПримечаниеАвтора";
inline constexpr const char* kAdministratorNote = "ПримечаниеАдминистратора";
inline constexpr const char* kChangeKind = "ТипИзменений";
inline constexpr const char* kFieldName = "ИмяПоля";
inline constexpr const char* kValue = "Значение";
inline constexpr const char* kOldValue = "СтароеЗначение";
inline constexpr const char* kOwnerChangeID = "IDзаголовка";
// Header contexts are string fields of this size wherever they are added at run time.
inline constexpr int kHeaderContextSize = 2048;

// --- fields of a handbook shown in a request ---
inline constexpr const char* kRecordNaturalKey = "NaturalKey";
inline constexpr const char* kCaptionNaturalKey = "CaptionNaturalKey";
inline constexpr const char* kCaptionContext = "$NSI_CaptionContext";
inline constexpr const char* kUpdateStatus = "UpdateStatus";
inline constexpr const char* kAuthorNoteCopy = "_ПримечаниеКЗаявке";
inline constexpr const char* kAdministratorNoteCopy = "_ПримечаниеАдминистратораКЗаявке";
inline constexpr const char* kAdministratorAccount = "FacialAccClsAdm";
inline constexpr const char* kSelection = "Выбор";

// The change key in index order, with and without the header context (old layout).
inline constexpr const char* kChangeKeyOrder = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;КонтекстЗаголовка";
inline constexpr const char* kOldChangeKeyOrder = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч";

// --- status codes of a handbook record ("UpdateStatus") and of a change row ("СтатусИД") ---
enum RequestStatus : int32_t {
  kUnchanged = 0,
  kDeleted = 1,
  kModified = 2,
  kInserted = 3,
  kDetailChanged = 4,     // unchanged itself; a record of one of its detail layers changed
  kShownWithUnchanged = 5,
  kSourceNotFound = 6,    // the changed record was not among the stored records
};
inline constexpr const char* kSourceNotFoundMessage = "Для изменений не удалось загрузить исходную запись!";

// --- decisions on a change ("Состояние") ---
inline constexpr int32_t kDecisionAccepted = 1;
inline constexpr int32_t kDecisionRejected = 0;
inline constexpr int32_t kDecisionDiscarded = 7;  // the record's changes were discarded

// --- row colours (0x00BBGGRR) ---
inline constexpr uint32_t kDeletedColor = 0x0088AAF4;
inline constexpr uint32_t kModifiedColor = 0x009EEEEF;
inline constexpr uint32_t kInsertedColor = 0x0089EB7F;
inline constexpr uint32_t kSourceNotFoundColor = 0x004040FF;
// The row colour of a status code; 0 (no colour of its own) for codes shown plainly.
uint32_t StatusColor(int32_t status);

// --- context variables ---
inline constexpr const char* kChangeHistoryVar = "ИсторияИзменений";
inline constexpr const char* kFilterOptionsVar = "ОпцииФильтрации";
inline constexpr const char* kSidePicturesVar = "БоковыеКартинки";
inline constexpr const char* kStoredCopyVar = "КопияИсходныхДанных";
inline constexpr const char* kHistoryStoredCopyVar = "ЗагрузкаИзменений.КопияИсходныхДанных";
inline constexpr const char* kLockHeaderUpdateVar = "ЗагрузкаИзменений.ЗаблокироватьОбновлениеЗаголовка";
inline constexpr const char* kHeaderStateVar = "СостояниеЗаголовка";
inline constexpr const char* kContextFieldsVar = "$NSIParam.ContextFields";
inline constexpr const char* kNoPostFilterVar = "$Filter.ОтключитьПостфильтрацию";
inline constexpr const char* kVersionRestrictionVar = "$Version.ВерсияДанных";
inline constexpr const char* kConditionVar = "Condition";

// The old-layout flag: set the first time a change layer had to be given "КонтекстЗаголовка"
// (request layers written before header contexts existed), never cleared. While it is set,
// handbook records are matched by natural key alone.
bool OldLayout();
void SetOldLayout();

// Set while a copy of a handbook is opened to read the stored records behind a request: such a
// copy calculates without the request's own steps.
bool StoredRecordsLoading();
void SetStoredRecordsLoading(bool loading);

}  // namespace mv::requests
