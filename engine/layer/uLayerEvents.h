#pragma once
// The event vocabulary of a layer: the 72 names a controller can connect to, in their fixed
// order, with the kind of delegate each event gets when a controller is first connected to it
// and that delegate's log level; and the events the dataset's actions turn into.

#include <array>
#include <cstdint>
#include <string_view>

namespace mv {

enum class LayerDelegateKind : uint8_t {
  Layer,        // TLayerControllerDelegate: adds "Слой" and "$EventName", log level applies
  Plain,        // TControllerDelegate
  Direct,       // TDirectControllerDelegate
  Condition,    // TConditionDelegate: joins the record conditions of the listeners
  BoolResult,   // TBoolResultControllerDelegate over the event's result name
  CanModify,    // TCanModifyFieldDelegate
};

struct LayerEventInfo {
  std::string_view name;
  LayerDelegateKind kind;
  int32_t logLevel;
  std::string_view resultName;  // BoolResult only
};

inline constexpr size_t kLayerEventCount = 72;

// The events in index order.
const std::array<LayerEventInfo, kLayerEventCount>& LayerEvents();
// The index of the event spelled exactly so, or -1.
int LayerEventIndex(std::string_view name);

// Names of the events the layer itself fires.
namespace LayerEvent {
inline constexpr std::string_view BeforePost = "ДоПринятияИзменений";
inline constexpr std::string_view AfterPost = "ПослеПринятияИзменений";
inline constexpr std::string_view CursorMoved = "СмещениеКурсора";
inline constexpr std::string_view BeforeDelete = "ДоУдаленияЗаписи";
inline constexpr std::string_view NewRecord = "НоваяЗапись";
inline constexpr std::string_view CheckFieldValue = "ПроверкаЗначенияВПоле";
inline constexpr std::string_view FieldValueChanged = "ИзменениеЗначенияВПоле";
inline constexpr std::string_view CanModifyField = "МожноРедактироватьПоле";
inline constexpr std::string_view BeforeCustomize = "ДоНастройкиСлоя";
inline constexpr std::string_view AfterCustomize = "ПослеНастройкиСлоя";
inline constexpr std::string_view RecordPumped = "ЗакачкаЗаписи";
inline constexpr std::string_view CanInsert = "МожноВставить";
inline constexpr std::string_view CanDelete = "МожноУдалить";
inline constexpr std::string_view BeginChanges = "НачалоИзменений";
inline constexpr std::string_view EndChanges = "ОкончаниеИзменений";
inline constexpr std::string_view GetCaptionLayer = "ПолучитьСлойЗаголовка";
inline constexpr std::string_view BeforeRevertRecord = "ДоОтменыИзмененийЗаписи";
inline constexpr std::string_view AfterRevertRecord = "ПослеОтменыИзмененийЗаписи";
inline constexpr std::string_view CreateLinkedField = "СозданиеСвязанногоПоля";
inline constexpr std::string_view GetExtendedContext = "ПолучитьРасширенныйКонтекстСлоя";
inline constexpr std::string_view CellHint = "ПодсказкаПоЯчейке";
inline constexpr std::string_view HandbookCellHint = "ПодсказкаПоЯчейкеСправочника";
inline constexpr std::string_view CreateDetailCascade = "СозданиеДетализацииКаскад";
inline constexpr std::string_view CreateDetailView = "СозданиеПредставленияДетализации";
inline constexpr std::string_view BeforeCommit = "ДоСохраненияИзменений";
inline constexpr std::string_view BeforeRollback = "ДоОтменыИзменений";
inline constexpr std::string_view Calculate = "ВычислениеСлоя";
inline constexpr std::string_view DescribeCalculation = "ФормированиеОписанияКонвейераДляВычисленияНаСлое";
inline constexpr std::string_view AfterCalculate = "ПослеВычисленияСлоя";
}  // namespace LayerEvent

// Result names of the permission events.
inline constexpr std::string_view kInsertAllowed = "ВставкаРазрешена";
inline constexpr std::string_view kDeleteAllowed = "УдалениеРазрешено";

// The event a dataset action (SetAction codes) fires before or after it runs; empty for the
// actions that fire none.
std::string_view DatasetActionEvent(int action, bool after);

}  // namespace mv
