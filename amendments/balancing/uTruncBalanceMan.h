#pragma once
// The model of the amendments balancing table: one request ("Поправка", a layer positioned on a
// record of "РеестрПоправок.ПоправкиКЗакону.Заявки") balanced over the bases of one basis type.
// Its factory is registered as "МенеджерИнтерфейсаВводаИБалансировки"; the views and controllers
// of the table reach it through ITruncBalanceManItf and its named properties.
//
// Set-up, in this order: "Поправка", "ОперацииПоСлоям" (the operation descriptions: records of
// "ТипОперации", "АлиасСлоя" with a detail "Параметры" of "ИмяПараметра"/"ЗначениеПараметра"),
// optionally "ОграничитьПоЛС", "ОбъединитьЗаявкиДоИПосле", "ФильтрИнтерфейса", then "ТипБазиса",
// which asks the object factory's "КурсорПоБазисам" for the bases and filters the request's
// operations ("Операции") to the current basis; "ВыводитьПоправкиДоИПосле" written afterwards
// switches the columns of the other requests off (writing "ТипБазиса" switches them on).
//
// Reading "ТекущийБазис" prepares the current basis the first time (an open basis is left as it
// is): the basis opens for the request's assembly ("$Version.Сборка", "$Layer.Сотояние" = 1 and,
// restricted to the personal account, "$Layer.FacialAccCls"); the other amendments of the law
// project are applied to it ("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки"; only approved
// ones unless the setting "ТаблицаБалансировкиПоправок.ПрименятьТолькоУтвержденныеПоправки" of
// "РеестрПоправок.Настройки" is false); its rows are folded by the key mapping; the balancing
// columns are added ("РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьСлой"); the changes of
// the amendment's other, not rejected requests fill SUpdBefore and SUpdAfter
// ("РеестрПоправок.ПоправкиКЗакону.ПрименитьЗаявки"); the shown operations fill SUpd
// ("…ГруппироватьДанныеОперацииКБазису", when registered); the end columns are recomputed, the
// linked fields dereferenced and the expression fields recalculated.
// "СледующийБазис" and "ПредыдущийБазис" move the cursor and prepare the basis reached; a basis
// reached forward is bound to the one it came from through the connection
// "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязьВерхнегоБазисаСНижнимБазисом". On the last
// (first) basis they answer nil and nothing moves.
//
// Threads: the host thread. Errors (exceptions, not caught here): "не зажан тип базиса в слое
// описаний курсора" and "не могу создать объект: Курсор по базисам" (EIllegalArgumentException,
// method "Init"); "TTruncBalanceMan.SetFieldMapping: не найдено описание операции для слоя"; "В
// описании операции <type> для слоя "<alias>" не задан параметр "<name>""; "Ошибка применения
// поправок: не могу создать слой РеестрПоправок.ПоправкиКЗакону.Поправки"; "Не удалось найти
// связь <name>" (method "ConnectBasises"); a switch or basis type whose text is no whole number
// (the property keeps its value); the refusal of a mapping name that is no plain identifier.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uObjectsBind.h"

namespace mv {

struct IBasisesCursor;

inline constexpr const char* kTruncBalanceManFactoryName = "МенеджерИнтерфейсаВводаИБалансировки";
inline constexpr const char* kRequestsAlias = "РеестрПоправок.ПоправкиКЗакону.Заявки";
inline constexpr const char* kAmendmentsAlias = "РеестрПоправок.ПоправкиКЗакону.Поправки";
inline constexpr const char* kApplyAmendmentsController = "РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки";
inline constexpr const char* kApplyRequestsController = "РеестрПоправок.ПоправкиКЗакону.ПрименитьЗаявки";
inline constexpr const char* kGroupOperationsController = "РеестрПоправок.ТаблицаБалансировкиПоправок.ГруппироватьДанныеОперацииКБазису";
inline constexpr const char* kBasisBindName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязьВерхнегоБазисаСНижнимБазисом";
inline constexpr const char* kOnlyApprovedSetting = "ТаблицаБалансировкиПоправок.ПрименятьТолькоУтвержденныеПоправки";

struct ITruncBalanceManItf : virtual IObject {
  MV_INTERFACE("{E1039D68-6019-470B-8F1C-B766AB664CC3}", IObject);
  virtual ComPtr<ILayer> GetCorrection() = 0;
  // The request's operations, filtered (again) to the current basis.
  virtual ComPtr<ILayer> GetOpersList() = 0;
  virtual ComPtr<ILayer> GetCurrentBasis() = 0;
  virtual std::string GetMappingKeys() = 0;
  virtual std::string GetMappingParams() = 0;
  virtual std::string GetHiddenKeys() = 0;
  virtual ComPtr<ILayer> GetOpersForLayers() = 0;
  virtual std::string GetBasisKeysMapping() = 0;
  virtual std::string GetBasisSumsMapping() = 0;
  virtual bool GetIsUseFacialAccClsCondition() = 0;
  virtual bool GetIsCombineAfterBeforeAction() = 0;
};

// The value of mapping parameter `mappingName` ("Маппинг.Ключи", where "Маппинг.КлючиБазиса" wins,
// or "Маппинг.Параметры") of the operation description of `operationType` for the layer `alias`;
// "" for any other name. Errors as listed above.
std::string SetFieldMapping(ILayer& descriptions, const std::string& alias, const std::string& mappingName,
                            int32_t operationType);

// The three planning years of the layer's context as texts: the contextual properties
// "Планирование.ПлановыйГод", "Планирование.ПлановыйГод1" and "Планирование.ПлановыйГод2", read
// with the layer as context ("" for one not set).
std::array<std::string, 3> GetPlanningYears(ILayer& layer);
// The same years as whole numbers, as they enter rule texts and year rows. Errors: a year that is
// no whole number, refused in the name of `caller` (WholeNumberOf).
std::array<int64_t, 3> GetPlanningYearNumbers(ILayer& layer, const std::string& caller);

// Recomputes SEndBefore, SEnd, SEndAfter and (with a lower basis) SNotDist of every row of the
// basis from its amounts and change columns (BuildEndColumnsRule).
void RecalcEndColumns(ILayer& basis, const std::string& keysMapping, const std::string& sumsMapping, bool hasNextBasis);

class TTruncBalanceMan : public ComImplements<TEventedObject, ITruncBalanceManItf> {
 public:
  ComPtr<ILayer> GetCorrection() override { return correction_; }
  ComPtr<ILayer> GetOpersList() override;
  ComPtr<ILayer> GetCurrentBasis() override { return currentBasis_; }
  std::string GetMappingKeys() override { return mappingKeys_; }
  std::string GetMappingParams() override { return mappingParams_; }
  std::string GetHiddenKeys() override { return hiddenKeys_; }
  ComPtr<ILayer> GetOpersForLayers() override { return opersForLayers_; }
  std::string GetBasisKeysMapping() override { return basisKeysMapping_; }
  std::string GetBasisSumsMapping() override { return basisSumsMapping_; }
  bool GetIsUseFacialAccClsCondition() override { return useFacialAccClsCondition_; }
  bool GetIsCombineAfterBeforeAction() override { return combineAfterBeforeAction_; }

  // Rewrites the notes ("Примечание") of the current basis from the request's note operations
  // (type 4) on it: every note is emptied, then each such operation's rows are grouped in by the
  // type-4 key and sum mappings of the basis. Nothing happens when the basis has no type-4
  // description (or it cannot be read).
  void RefreshNotesFromOperations();

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  void Finalize() override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  void Init();
  ComPtr<IObjectCache> Cache();
  ComPtr<ILayer> ReadCurrentBasis();
  ComPtr<ILayer> MoveNext();
  ComPtr<ILayer> MovePrevious();
  void FilterOpersList();
  void LoadBasisMappings();
  std::string CursorText(const char* property);
  void PrepareBasis(ILayer& basis);
  // Keeps the description a basis has before its first preparation and puts it back before each
  // later one.
  void RestoreUnpreparedDescription(ILayer& basis);
  // The steps of PrepareBasis after the basis is open.
  void FillBasis(ILayer& basis);
  void ApplyOtherAmendments(ILayer& basis);
  ComPtr<ILayer> RequestsLayer();
  enum class Requests { All, Before, After };
  void GroupRequests(ILayer& requests, ILayer& basis, Requests which);
  void ConnectBasises(ILayer& lower, ILayer& upper, const std::string& paramsMapping, const std::string& keysMapping);

  ComPtr<IObjectCache> cache_;
  ComPtr<ILayer> correction_;
  ComPtr<ILayer> amendments_;
  ComPtr<IBasisesCursor> cursor_;
  ComPtr<ILayer> opersList_;
  ComPtr<ILayer> currentBasis_;
  ComPtr<ILayer> opersForLayers_;
  std::string mappingKeys_;
  std::string mappingParams_;
  std::string basisKeysMapping_;
  std::string basisSumsMapping_;
  std::string hiddenKeys_;
  int32_t basisType_ = 0;
  ComPtr<IObjectsBind> basisBind_;
  // Each prepared basis with its description as it was before the preparation rewrote it.
  std::vector<std::pair<ComPtr<ILayer>, ComPtr<ILayerDescription>>> unpreparedDescriptions_;
  bool enableAfterBeforeAction_ = false;
  bool combineAfterBeforeAction_ = false;
  bool useFacialAccClsCondition_ = false;
  bool interfaceFilter_ = false;
};

class TTruncBalanceManFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  // ECreateObjectNotSupported: the manager is handed out through an interface only.
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string&) override { return true; }
};

}  // namespace mv
