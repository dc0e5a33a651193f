#pragma once
// The calculation and control layers of a summary form, and refilling a summary form from them.
//
// For a summary form A (its definition: uSummaryLayerDefs.h) two in-memory layers are built once
// per process and registered as prototypes with the layers manager:
//   A + ".$Calc"     A's key fields, and every mapped sum field as the total of fetch terms
//                    S0, S1 … (one per source and sum, "ВзятьИз" / "ВзятьИзСФильтром" from the
//                    source by its key mapping); a sum formula that reaches 500 characters folds
//                    into a new term. Sources with a parameter mapping add a hidden term D<n>
//                    ("ВзятьИзСингл"). The solver and the project's compile script calculate it.
//   A + ".$Control"  per sum field F the columns F + "$Caption", F (the value stored in A) and
//                    F + "_Calc" (the value of the calculation layer), and one control rule per
//                    sum: the two differ by at most 0,005 (or the row has no designation).
// Their IDs come from the process's temporary IDs, so the prototypes and control rules of one
// form never take or wipe another's.
//
// Context flow: a summary layer's "$Layer.X" reach the calculation layer as "$SummaryLayer.X"
// (CopySummaryLayerParams); TAssignSourceParamsByMapping passes them on to each source by the
// source's "МаппингКонтекста" (summary name = source name) as "$Layer.<source name>", with its
// ".Ограничение".
//
// Threads: the host thread. Errors: plain EBaseException with the texts
//   "Не найдено описание сводной формы \"<alias>\"",
//   "Не найдено поле \"<field>\" в сводной форме \"<alias>\"" (nothing is registered then),
//   "Обновление сводной формы \"<A>\" из слоя \"<L>\" невозможно: слои не связаны",
//   "В сводной форме \"<A>\" не поддерживается частичное обновление данных из источника: не
//    определено поле с именем источника",
// ESummaryDefinition of a mapping with an unclosed quote; the layers' own errors pass on.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"
#include "registers/uSummaryLayerDefs.h"

namespace mv {

inline constexpr const char* kCalcLayerSuffix = ".$Calc";
inline constexpr const char* kControlLayerSuffix = ".$Control";
inline constexpr const char* kSummaryControlMessage = "Сумма в сводном слое отличается от суммы в детальных слоях";
// A sum formula this long (characters) or longer folds into a term of its own.
inline constexpr size_t kFoldFormulaLength = 500;

struct ISummaryLayersHelper : virtual IObject {
  MV_INTERFACE("{999E8BB2-6980-4D8E-84BB-24DE99E40DE5}", IObject);
  // A new layer of the form's calculation / control layer, built on first request.
  virtual ComPtr<ILayer> CreateCalcLayer(const std::string& summaryAlias) = 0;
  virtual ComPtr<ILayer> CreateControlLayer(const std::string& summaryAlias) = 0;
  // Opens a new layer of the form with `context` (calculating), refills it from every source, or
  // from the one source `sourceAlias` (the form needs a designation field then), and commits it.
  virtual void RefreshSummaryLayer(const std::string& summaryAlias, IVariables* context, const std::string& sourceAlias,
                                   ComPtr<ILayer>& calc) = 0;
  // Refills the open summary layer without saving: its rows of every source (or of
  // `sourceAlias`) are deleted and replaced by the calculated ones. `sources` (may be nil) are
  // open layers by alias that count instead of the saved data; `filter` narrows the calculated rows.
  virtual void UpdateSummaryFromSources(ILayer& summary, ComPtr<ILayer>& calc, const std::string& sourceAlias,
                                        IInterfaceMap* sources, const std::string& filter) = 0;
  // The source definition linking the form and a source or primary-form alias.
  virtual ComPtr<ISummaryTableSourceDef> FindSourceDef(const std::string& summaryAlias, const std::string& layerAlias) = 0;
};

class TSummaryLayersHelper : public ComImplements<TBaseObject, ISummaryLayersHelper> {
 public:
  ComPtr<ILayer> CreateCalcLayer(const std::string& summaryAlias) override;
  ComPtr<ILayer> CreateControlLayer(const std::string& summaryAlias) override;
  void RefreshSummaryLayer(const std::string& summaryAlias, IVariables* context, const std::string& sourceAlias,
                           ComPtr<ILayer>& calc) override;
  void UpdateSummaryFromSources(ILayer& summary, ComPtr<ILayer>& calc, const std::string& sourceAlias,
                                IInterfaceMap* sources, const std::string& filter) override;
  ComPtr<ISummaryTableSourceDef> FindSourceDef(const std::string& summaryAlias, const std::string& layerAlias) override;

 private:
  void BuildCalcPrototype(ISummaryTableInfoDef& definition);
  void BuildControlPrototype(ISummaryTableInfoDef& definition);
  void FillSummaryLayer(ILayer& summary, ISummaryTableInfoDef& definition, const std::string& filter, ComPtr<ILayer>& calc,
                        IInterfaceMap* sources, ISummaryTableSourceDef* source);
};

// The summary definition of the alias, or the "Не найдено описание сводной формы" error.
ComPtr<ISummaryTableInfoDef> RequireSummaryDef(const std::string& alias);

// Receives "ПередачаПараметров" ("ПринимающийСлой", "ОписаниеПередачи"): the receiving source
// gets the summary's parameters by its context mapping. The map holds, by upper-cased source
// alias, a map of summary parameter name to source parameter name (TStringValue values).
class TAssignSourceParamsByMapping : public ComImplements<TBaseObject, IController> {
 public:
  explicit TAssignSourceParamsByMapping(ComPtr<IStringKeyMap> mappings) : mappings_(std::move(mappings)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IStringKeyMap> mappings_;
};

// Receives "ПередачаПараметров" while a summary is checked: a calculation layer that receives
// gets the summary's context (CopySummaryLayerParams) and the solver switches
// "$Solver.ОтключитьОптимизацию" and "$Solver.ПроставитьЗначенияПоУмолчанию" = 1.
class TAssignSourceParamsForControl : public ComImplements<TBaseObject, IController> {
 public:
  explicit TAssignSourceParamsForControl(ComPtr<IVariables> summaryContext) : summaryContext_(std::move(summaryContext)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IVariables> summaryContext_;
};

// Every "$Layer.X" of `source` (case-sensitive prefix) set in `target` as "$SummaryLayer.X".
void CopySummaryLayerParams(IVariables* target, IVariables* source);

// Opens `calc` (the form's calculation layer) with the summary layer's parameters and context
// and calculates it from its sources (`sources` may be nil: the saved data), with
// "ПослеОткрытияДанныхСлоя" held back until the data is there and then fired with "Слой" = calc
// and "Форма" = the summary layer. `allowUnaccepted` adds "$Solver.РазрешитьВыборНепринятых".
void CalculateSummaryFromSources(ILayer& summary, ILayer& calc, IInterfaceMap* sources, bool allowUnaccepted);

// The grouping options that bring one source's rows into the calculation layer: its key mapping
// with the designation as a literal key, then one sum per sum-mapping item, e.g.
// ";keys=Код,Источник;Код=Код;Источник='Ф1';Сумма=sum(СуммаИсп)".
std::string BuildGroupOptions(ISummaryTableInfoDef& definition, ISummaryTableSourceDef& source);

// Appends a row to `summary` per row of `calc`, copying the key and sum fields (roles 1 and 2 of
// `calcFields`) both have; nulls stay unset.
void AppendKeyAndSumRows(TStaticSet& summary, TStaticSet& calc, ILayerFieldsDescription& calcFields);

}  // namespace mv
