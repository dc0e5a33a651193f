#pragma once
// "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою" (TApplyExtensionsToLayerController):
// merges the extensions that block descriptors bring into the records of an opened metadata
// layer, so that a metadata editor shows the effective metadata rather than the base rows. The
// customized entity manager connects it to the layers it makes (uLayersEntityManager.h).
//
// Parameters: "Слой" (required), the opened metadata layer; "ОтметитьИзменения" (false by
// default): merged records get 1 in "Extensions_RecordModified" (the field is added when the data
// has none, keeping every record and the filter text). No result; the layer's data changes.
//
// What is merged, by the layer's alias (any letter case):
//   - any layer named in the handbook "Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник":
//     its system-data extensions (LoadLayerExtensions);
//   - "Платформа.Слои.ОписанияСлоев": the effective description of every extended layer shown;
//   - "Платформа.Слои.ОписанияПолей": the fields the extensions added or changed, also into the
//     source layer of the linked field "ГлавноеПоле" unless bit 0 of the layer's options is set;
//   - "Платформа.Компоненты.ОписаниеПодключенийОбработчиков", "...ОписаниеПодключенийАспектов",
//     "...ОписаниеНастроекСвойств": the handler connections, aspect connections and property
//     values that component extensions add to the owning component (found through the layer's
//     caption; without one, to every component the extensions name). Handler connections of one
//     owner, natural key and priority are then renumbered above the owner's highest priority, and
//     natural keys are recalculated.
// A layer is extended when "Платформа.ДескрипторыБлоков.РасширенияСлоев" names it, or when a
// component extension of its name is connected to a layer-setter (field-setter) controller.
// Any other layer is left unchanged.
//
// State: the metadata layers it reads are kept between calls until Refresh (IRefreshable), so
// extension metadata changed meanwhile is seen after a refresh.
//
// Errors: a missing "Слой" (CheckRequiredParams). A layer that cannot be created or merged in the
// layer or field descriptions is shown as the warning "Ошибка при создании слоя: <alias>" CRLF
// <message> and skipped; a metadata layer that cannot be created while looking for component
// owners is skipped. Other errors propagate. Component names reach filters only as literals.

#include <functional>
#include <optional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TApplyExtensionsToLayerController : public ComImplements<TBaseObject, IController, IRefreshable> {
 public:
  void Execute(IParamValues* params) override;
  void Refresh() override;

 private:
  // The setter connections of one kind: the controllers' names, the layer when built.
  struct TSetterConnections {
    const char* first;
    const char* second;
    bool built = false;
    ComPtr<ILayer> layer;  // empty when no setter controller exists
  };

  ILayersManager& Manager();
  ComPtr<ILayer> OpenKept(const char* alias);
  ILayer& LayerDescriptions();
  ILayer& ComponentExtensions();
  ILayer* LayerExtensions();
  ILayer* Connections(TSetterConnections& setters);
  bool IsExtended(const std::string& alias, TSetterConnections& setters);
  // Runs `merge` for each layer the kept descriptions list that the target shows (its IDs
  // gathered by `idRule`) and that is extended; a failure is shown as a warning and skipped.
  void ForEachExtendedLayer(TStaticSet& target, const char* idRule, TSetterConnections& setters,
                            const std::function<void(const std::string&)>& merge);

  void ApplySystemData(ILayer& target, bool mark);
  void MergeLayerDescriptions(ILayer& target, bool mark);
  void MergeFieldDescriptions(ILayer& target, bool mark);
  void MergeComponents(ILayer& target, const std::string& detailName, bool mark);

  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layerDescriptions_;
  ComPtr<ILayer> componentExtensions_;
  std::optional<ComPtr<ILayer>> layerExtensions_;  // empty inside when that layer does not exist
  TSetterConnections layerSetters_{"Платформа.Слои.ЗадатьОписаниеСлоя", "Платформа.Слои.ИзменитьПараметрыСлоя", false, {}};
  TSetterConnections fieldSetters_{"Платформа.Слои.ЗадатьОписаниеПоля", "Платформа.Слои.ИзменитьАтрибутыКолонки", false, {}};
};

// Gives `data` the integer field "Extensions_RecordModified" when it has none: the records are
// kept (as unmodified ones), and so are the filter text and switch.
void AddRecordModifiedField(TStaticSet& data);

// Handler connections (in `target`) of one owner ("ИДЗаголовка"), natural key and priority
// ("ПриоритетПодключения") beyond the first are moved above the owner's highest priority, one
// after another; when any moved, "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя" runs
// with "Слой" = the layer.
void RenumberConnectionPriorities(ILayer& target);

}  // namespace mv
