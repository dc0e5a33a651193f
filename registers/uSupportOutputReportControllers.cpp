/*
 * Clones a layer, pumps the rows it shows into the clone and returns the clone through the same
 * parameter set it was called with. Two guards hold the source during the pump, one for its
 * position and one for its record filter, and the clone gets its index only once it is filled.
 */
#include "registers/uSupportOutputReportControllers.h"

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"

namespace mv {

namespace {

constexpr std::string_view kGroupIndexPart = ";_AutoGroupData";

// Puts the layer's record filter back however the copy ends.
class TFilterHandlerGuard {
 public:
  // The hook is installed while saved_ is initialised, and the handler it returns is the one the
  // destructor puts back.
  explicit TFilterHandlerGuard(TStaticSet& set) : set_(set), saved_(HookGroupDataFilter(set)) {}
  ~TFilterHandlerGuard() { set_.SetOnFilterRecord(saved_); }
  TFilterHandlerGuard(const TFilterHandlerGuard&) = delete;
  TFilterHandlerGuard& operator=(const TFilterHandlerGuard&) = delete;

 private:
  TStaticSet& set_;
  TStaticSet::FilterRecordHandler saved_;
};

// The semicolon is part of the match, so "Код;_AutoGroupData;Имя" becomes "Код;Имя" with no empty
// part left; an index without the part comes back unchanged.
std::string WithoutGroupIndex(std::string index) {
  if (const size_t at = index.find(kGroupIndexPart); at != std::string::npos) index.erase(at, kGroupIndexPart.size());
  return index;
}

}  // namespace

void TCopyTableDataForReport::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Таблица"});
  ComPtr<ILayer> table = QueryAs<ILayer>(params->Get_Value("Таблица").IfUnknown());
  if (!table) throw EIllegalArgumentException(ClassName(), "Параметр \"Таблица\" не является слоем", "Execute");
  ComPtr<ILayer> copy = QueryAs<ILayer>(table->Clone().Get());
  if (!copy) throw EBaseException(ClassName(), "Не удалось создать копию слоя для отчёта", "Execute");
  copy->OpenEmpty();
  TStaticSet& rows = *table->GetData();
  {
    // Guards unwind in reverse order: the filter goes back first, then the position.
    TPositionGuard position(rows, true);
    TFilterHandlerGuard filter(rows);
    copy->GetData()->PumpData(rows, UpdateStatus::Unmodified);
  }
  copy->GetData()->SetIndexFieldNames(WithoutGroupIndex(rows.IndexFieldNames()));
  params->Set_Value("КопияТаблицы", Variant(copy));
}

void RegisterSupportOutputReportControllers() {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Отчеты.КопироватьДанныеТаблицыДляВыводаВОтчет",
                                                        MakeCom<TCopyTableDataForReport>());
}

}  // namespace mv
