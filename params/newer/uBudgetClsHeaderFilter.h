#pragma once
// TDoBudgetClsParamController ("Платформа.ПараметрыОграничений.ФормыВвода.ФильтроватьЗаголовок"):
// narrows an opened list of input-form headers to those with at least one detail line, reached
// by the detail path of the input-form filter (uBudgetClsParamControllers.h), that satisfies the
// filter's restrictions.
//
// Header run (requires "Слой", the header layer, whose data is a TStaticSet): acts only when the
// layer's context holds "$BudgetClsFilter" other than 0, a non-empty
// "$BudgetClsFilter.ПутьКДетализации" and some "$BudgetClsField.<field>" entries, and the layer
// has rows. Each entry restricts "$Layer.<field>" of the detail lines; a detail layer may carry a
// field under another name, or not at all ("-"), as the rows of
// "Платформа.ПараметрыОграничений.ФормыВвода.ПоляВИсточниках" ("АлиасСлоя", "ИмяПоля",
// "ИмяПоляЗам", "Контекст") of the form ("$BudgetClsFilter.КонтекстФормВвода") or of every form
// (empty "Контекст") say. For each header a fresh copy of the header layer is opened on its "ID";
// its details are walked down the path ("A.B": any record of detail A whose detail B passes); the
// last detail is opened with the mapped restrictions passed into its context, filtered by
// "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям", and passes when rows are
// left and it has every mapped field with a role other than 4 and 5.
//
// Headers that fail leave the header layer's rows without any recorded change: a commit of the
// header layer afterwards writes nothing for them, and no header's data is touched. The host's
// progress indicator (when the project offers one) shows the run under
// "Фильтрация данных по бюджетной классификации"; a cancel stops the walk, and the headers found
// failing so far still leave.
//
// While a detail is being opened the same instance listens to its header's "ПередачаПараметров"
// and, given "ОписаниеПередачи", copies the current restrictions into the detail's new context.
//
// State: the registered instance keeps one run's restrictions in its fields, cleared when the run
// ends however it ends. A header run started while another runs (from a layer opened inside the
// run) raises EBaseException "Фильтрация заголовков по бюджетной классификации уже выполняется".
// Errors of the layers, the filter controller and the progress indicator pass through.
//
// Threads: the host thread, one run at a time.

#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr const char* kHeaderFilterName = "Платформа.ПараметрыОграничений.ФормыВвода.ФильтроватьЗаголовок";
inline constexpr const char* kFieldSourcesLayer = "Платформа.ПараметрыОграничений.ФормыВвода.ПоляВИсточниках";

class TDoBudgetClsParamController : public ComImplements<TBaseObject, IController> {
 public:
  TDoBudgetClsParamController();
  void Execute(IParamValues* params) override;

 private:
  // A header field and the name it has in the current detail: empty = the same, "-" = none.
  using THeaderField = std::pair<std::string, std::string>;

  void FilterHeaders(ILayer& headers);
  bool ReadFilterValues(IVariables& context);
  void OpenFieldSources(const std::string& formContext);
  void WalkHeaders(ILayer& headers, const std::string& path, IVariables& context);
  bool DetailPasses(ILayer& layer, const std::string& path);
  bool LinesPass(ILayer& layer, const std::string& detailName);
  void MapFieldsFor(ILayer& layer, const std::string& detailName);
  ComPtr<ILayer> OpenLinesWithRestrictions(ILayer& layer, const std::string& detailName);
  bool HasMappedFields(ILayer& lines);
  void EndRun();

  int32_t mode_ = 0;
  ComPtr<IVariables> filterValues_;
  std::vector<THeaderField> headerFields_;
  ComPtr<ILayer> sources_;
  bool mapped_ = false;
  bool running_ = false;
};

}  // namespace mv
