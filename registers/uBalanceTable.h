#pragma once
// The split-balancing interface: the sums of each record of a balanced layer are split into rows
// of a split layer, shown in one grid as groups of a header row (the record), the split rows the
// user types, and a remainder row (the record's sums minus the split rows').
//
// Settings: the metadata layer "Платформа.Балансировка.Настройки", one row per balanced layer
// (by "АлиасИсточника"): "МаппингСумм" (sum name = split field), "МаппингКлассификации" (split
// field = balanced field), "ПоляРасщепления", "ПримерРасщепления" (a sample layer's alias) and,
// with a sample, "ПоляРасщепленияИсточник", "МаппингСуммИсточник", "МаппингКлассификацииИсточник".
// Pair lists: items separated by ";" or ",", each "left=right" (a bare item is both sides).
//
// The group model on the split layer: "Группа" (the balanced record's position, from 1),
// "Статус_в_группе" (1 header, 2 split row, 3 remainder), "Поле_Статус" (1 fictive row),
// "Поле_Видимость" (1 shown; the view filters on it), "Поле_Состояние" (headers: 1 collapsed,
// 0 expanded; others -1), "Поле_Состояниеfix" (the node column's field) and per sum name S the
// remainder's copy of the balanced sum S + "SumCacheField".
//
// Controllers registered by RegisterBalanceTableControllers in "System.Controllers":
//   "Платформа.Балансировка.ИнициализироватьИнтерфейс"  TInitBalanceInterface, by class (each
//       creation a new instance that keeps its state between calls): "Слой" (balanced ILayer),
//       "Расщепление" (split ILayer), "Грид" (IView of the grid; optional), "СхемаБлокировок"
//       (ILockSchema; optional); "ТипСобытия" 2 runs the new-record step instead.
//   "Платформа.Балансировка.ПослеПоста"               TBalanceTableOnPost: a posted fictive row
//       becomes an inserted ordinary one.
//   "Платформа.Балансировка.ОбработатьСмещениеКурсора" TBalanceTableOnScroll: "CurrentDataBuffer".
//   "Платформа.Балансировка.Расщепить"                TBalanceTableBalanceSummFields: "Поля"
//       (a string list of field names) split equally over each header's scope, unrounded.
//   "Платформа.Балансировка.ОбработатьСобытие"        TBalanceTableBeforeOperation: steps off a
//       header (next row) or a last remainder row (prior row).
// Each reads "Слой" (ILayer) and writes no "Результат".
//
// Errors: EBaseException with the controller as sender and the texts of the settings
// (Внутренняя ошибка…, отсутвуют настройки…, Не определенн маппинг…), "Блансируемый слой
// содержит несколько записей" while filling, the dataset's own field-not-found error for a
// mapped field the layer lacks. A failed initialisation finishes the progress and leaves the
// balanced dataset's update state and controls as they were.
//
// Threads: the host thread that owns the layers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/com/uObjectHandles.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBalanceSettingsAlias = "Платформа.Балансировка.Настройки";
inline constexpr const char* kBalanceGroup = "Группа";
inline constexpr const char* kBalanceRowStatus = "Статус_в_группе";
inline constexpr const char* kBalanceFictive = "Поле_Статус";
inline constexpr const char* kBalanceVisible = "Поле_Видимость";
inline constexpr const char* kBalanceNodeState = "Поле_Состояние";
inline constexpr const char* kBalanceNodeField = "Поле_Состояниеfix";
inline constexpr const char* kBalanceCacheSuffix = "SumCacheField";
inline constexpr const char* kBalanceCurrentBuffer = "CurrentDataBuffer";
inline constexpr const char* kBalanceNoteColumn = "_AutoGroupDataNote";

namespace BalanceRow {
inline constexpr int32_t Header = 1;
inline constexpr int32_t Split = 2;
inline constexpr int32_t Remainder = 3;
}  // namespace BalanceRow

// Windows colour values of the grid.
namespace BalanceColor {
inline constexpr int32_t ButtonFace = static_cast<int32_t>(0x8000000F);
inline constexpr int32_t LightGreen = 0x0089EB7F;
inline constexpr int32_t LightRed = 0x0088AAF4;
}  // namespace BalanceColor

// A remainder within this distance of zero counts as balanced.
inline constexpr double kBalanceMateriality = 0.001;

// One side of a mapping: a name with the dataset field it stands for (none when absent). The
// field pointers serve one initialisation; whoever uses the lists later looks the field up again
// by `fieldName`, since the layer may have rebuilt its fields since.
struct TBalanceNamedField {
  std::string name;
  TField* field = nullptr;
  TField* sampleField = nullptr;  // the classification names' sample field
  std::string fieldName;          // the dataset field's name (empty: `name`)
  const std::string& FieldName() const { return fieldName.empty() ? name : fieldName; }
};

// The field lists of one initialisation. The recalculation controllers connected to the split
// layer share them, so they live as long as the last of those connections. Its handle is what the
// split layer's "ПоляСуммКеш" holds.
struct TBalanceFieldLists : HandleOwner {
  std::vector<TBalanceNamedField> balancedClassification;  // balanced fields (right sides)
  std::vector<TBalanceNamedField> splitClassification;     // split fields (left sides)
  std::vector<TBalanceNamedField> classificationNames;     // left names, with sample fields
  std::vector<TBalanceNamedField> sums;                    // sum names with their split fields
  std::vector<TBalanceNamedField> caches;                  // cache fields, in the sums' order
  std::vector<TBalanceNamedField> splitFields;             // the fields the user splits by
};

// The pairs of a mapping text as (left, right); a bare item gives the same name twice, blanks
// items are dropped.
std::vector<std::pair<std::string, std::string>> ReadBalancePairs(const std::string& text);

// The filter of the rows whose fields equal the values the named fields of `values` hold in its
// current row: "(F=<literal>)and(…)", each value a literal of its type (texts quoted, quotes
// doubled), a null value as "(F='')". `fieldNames[i]` is the filtered set's field that matches
// `valueFields[i]`.
std::string BalanceClassificationFilter(const std::vector<std::string>& fieldNames,
                                        const std::vector<TField*>& valueFields);

// --- grid presentation, without a window ---

// The background of a row (BalanceColor value, or -1 to keep) and whether the grid's previous
// row handler still runs after it.
struct TBalanceRowLook {
  int32_t background = -1;
  bool callPrevious = true;
};
// `data` reads the row being drawn.
TBalanceRowLook BalanceRowLook(TStaticSet& data);
// The background of a cell (-1 keeps the grid's): sum columns of a remainder by materiality,
// the note column in button face, and a cell that may not be edited (`canModify` false, or the
// column not editable) in button face. `isSplitField` says the split layer describes the field.
int32_t BalanceCellBackground(TStaticSet& data, const std::string& fieldName, const std::vector<std::string>& sumNames,
                              bool isSplitField, bool columnEditable, const std::function<bool()>& canModify);
// The hint after the grid's own for a fictive row.
std::string BalanceHint(TStaticSet& data, std::string hint);
// The node of the current row: 0 none, 1 collapsed, 2 expanded.
int32_t BalanceNodeState(TStaticSet& data);
// Expands (action 2) or collapses (action 1) the group of the header record: its
// "Поле_Состояние" and the visibility of its split rows; other actions change nothing. The
// cursor may stand anywhere (the grid asks over a record it reads, not the current one).
void BalanceNodeClick(TStaticSet& data, RecBuf header, int32_t action);

// What the grid handlers of one interface need: the layers (weakly) and the sum names.
struct TBalanceGridPresentation {
  ComPtr<ILayerStub> balanced;
  ComPtr<ILayerStub> split;
  std::vector<std::string> sumNames;
  // Whether the split layer still describes a field of that name.
  bool IsSplitField(const std::string& fieldName);
  // The split layer customizer's answer for the field on the row `data` reads.
  bool CanModify(const std::string& fieldName, TStaticSet* data, bool currentRecord);
  bool BalancedAlive();
};

// Dresses the grid of the view in "Грид" with the presentation; installed by the screens. Without
// one the interface runs without touching a grid.
using TBalanceGridSetup = std::function<void(IParamValues* params, std::shared_ptr<TBalanceGridPresentation>)>;
void SetBalanceGridSetup(TBalanceGridSetup setup);

// --- controllers ---

class TInitBalanceInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  void Finalize() override;

  void LoadSettings();
  void ReadMappings();
  void PrepareSplitLayer(ILayer& split, ILockSchema* schema);
  void FillGroups();
  void ApplyGroupView();
  void BuildLocks(ILockSchema& schema);

 private:
  void FullInitialisation(IParamValues* params);
  void NewRecordStep(IParamValues* params);
  void TakeLayers(IParamValues* params);
  void ConnectRecalculation(ILayer& split);
  ComPtr<ILayer> Balanced();
  ComPtr<ILayer> Split();
  void CheckOneRecordPerClassification(TStaticSet& copy);
  void SubtractSplitRows(TStaticSet& split);

  ComPtr<IServerProgress> progress_;
  ComPtr<ILayerStub> balancedStub_;
  ComPtr<ILayerStub> splitStub_;
  ComPtr<ILayer> settings_;
  ComPtr<ILayer> sample_;
  std::shared_ptr<TBalanceFieldLists> lists_;
};

// Keeps a group's remainder equal to the cached sums minus its live split rows.
class TBalanceTableReCalcSumFields : public ComImplements<TBaseObject, IController> {
 public:
  explicit TBalanceTableReCalcSumFields(std::shared_ptr<TBalanceFieldLists> lists) : lists_(std::move(lists)) {}
  void Execute(IParamValues* params) override;

 private:
  void FieldChanged(TStaticSet& data, const std::string& fieldName);
  void RowChanged(TStaticSet& data, bool afterDelete);
  std::shared_ptr<TBalanceFieldLists> lists_;
};

class TBalanceTableOnPost : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBalanceTableOnScroll : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBalanceTableBalanceSummFields : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBalanceTableBeforeOperation : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The lock answer of header and remainder rows: yes for "Статус_в_группе" 1 or 3 on the current
// row of the layer's data (as a check and, reading "ГлавныйСлой", as a controller); no on a layer
// without the field.
class TBalanceTableBlockDeleteOperation : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  void Execute(IParamValues* params) override;
};

// The equal share of `value` for row `position` (from 1) of `count` rows: value / count, the last
// row value - (count - 1) * (value / count) in extended precision.
double BalanceShare(double value, int32_t position, int32_t count);

// The registration procedure of the slot "RegisterBalanceTableControllers".
void RegisterBalanceTableControllers();

}  // namespace mv
