#pragma once
// The referential-integrity check of a saving layer: a record that other layers refer to (link
// queries, uReferringLinks.h) may not be deleted, nor may the values those layers copied from it
// change, unless its fields ask for a cascade. Then, with the user's consent (uCascadeState.h),
// the referring records are changed in the same transaction: the new value written into them
// (on deletion their field's default value), the field cleared, the records deleted, or the
// references left as they are.
//
// Cascade bits of FieldFlags of a referred field (the first found wins):
//   on modification 0x10 write, 0x20 clear, 0x400 leave, 0x40 delete;
//   on deletion     0x80 write, 0x100 clear, 0x1000 leave, 0x200 delete;
//   0x800 / 0x2000: do not propagate the cascade into the referring layer;
//   0x4000 / 0x8000: do not mark every field of the referring layer for a further cascade.
//
// The check is switched off for the whole system by a non-empty system property
// "Платформа.ОтключитьКонтрольСсылочнойЦелостности". Everything runs on the committing thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/dataaccess/uReferringLinks.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

struct ILayerFieldsDescription;

// Attaches one TRunCheckConstraintQuery per link pointing at the layer to its main statement
// "Основной" (its "МожноВыполнятьЗапрос", and "ПослеВыполненияЗапроса" when a cascade may be
// asked for), unless the system property switches the check off. Modify: CheckCanExecute is
// set when a link exists; delete: CheckCanExecute tells whether one exists. The confirmation
// table and the general flags are the layer's cascade options (uCascadeOptions.h) as they are
// when the statement is built.
void AttachReferenceChecks(ILayer& layer, IUpdateQuery& mainQuery, ReferenceCheckMode mode);

// The option value of a referred field for the mode: its cascade action (1 to 4, or 0) or-ed
// with the modifiers 0x100 (no propagation) and 0x200 (no marking of every field).
int32_t CascadeOptionOf(int32_t fieldFlags, ReferenceCheckMode mode);

// One link's check, run for every record of the statement it is attached to.
//
// Before the statement ("МожноВыполнятьЗапрос": "Данные", "СтарыеДанные"; optional
// "ВернутьСписокСсылок" to get the referring IDs in "СписокСсылок", "ИгнорироватьСсылки" to raise
// nothing): on modification only when a linked value changed; runs the link query for the
// record's old values and, when referring rows exist, prepares a cascade or raises
// "Нарушение ссылочной целостности: в слое "<referring>" присутствуют ссылки на удаляемую из слоя
// "<saving>" запись:" (on modification "...на старые значения текущей записи слоя "<saving>":")
// followed by the values and "ID записей: <ids>".
// For a link over several fields, the rows earlier cascades opened in the referring layer (the
// changes cache, uCascadeChanges.h) count as referring rows too when they held the old values.
// After the statement ("ПослеВыполненияЗапроса", with "ИзмененоЗаписей"): performs the prepared
// cascade and raises "не удалось обновить ссылки. ..." when referring rows are left. The
// referring layer is opened on the entity manager cascades share (uCascadeState.h); a listener of
// "КаскадноеОбновление" may set "ВыполнятьОперацию": 0 fails the cascade, 4 keeps it from being
// committed, 1 to 3 name the action done for the listeners after it and the log.
// The lookup of referring IDs failing is an error that reaches the caller.
class TRunCheckConstraintQuery : public ComImplements<TBaseObject, IController> {
 public:
  // `confirmations`: the cascade options table of the saving layer (uCascadeOptions.h), or null;
  // read here only.
  TRunCheckConstraintQuery(ComPtr<ILinkCheckQuery> linkQuery, ReferenceCheckMode mode, int32_t generalFlags,
                           TStaticSet* confirmations, ILayer& savingLayer);
  ~TRunCheckConstraintQuery() override;
  void Execute(IParamValues* params) override;
  // Whether some referred field of the link asks for a cascade.
  bool HasOptions() const { return !options_.empty(); }
  // The FieldFlags bits the last cascade marks the details of the referring layer with (0 when
  // it does not propagate).
  int32_t PropagationMask() const { return propagationMask_; }

 private:
  struct PendingCascade;
  void CheckBefore(IParamValues* params);
  void CheckAfter(IParamValues* params);
  bool ValueChanged(const std::string& field, RecBuf data, RecBuf oldData);
  bool LinkedValueChanged(RecBuf data, RecBuf oldData);
  ComPtr<IDocCondition> RecordCondition(RecBuf oldData);
  std::vector<std::string> CachedReferringIds(RecBuf data, RecBuf oldData);
  // The IDs of the referring rows meeting `condition` (and `extra`, SQL over the referring table)
  // for the record's old values, comma-separated.
  std::string ReferringIds(IDocCondition* condition, RecBuf oldData, const std::string& extra,
                           const std::string& comment);
  [[noreturn]] void RaiseViolation(RecBuf oldData, const std::string& ids);
  // Whether the save may go on instead of raising (a prepared cascade is kept for the record).
  bool DecideCascade(RecBuf data, RecBuf oldData, const std::string& ids);
  std::string ReferringFieldOf(const std::string& referenceField, const std::string& referred);
  bool PrepareCascade(std::unique_ptr<PendingCascade> cascade);
  bool PerformCascade(PendingCascade& cascade);
  std::string NewValueOf(const PendingCascade& cascade, const std::string& referred,
                         ILayerFieldsDescription& referringFields, const std::string& referringField);
  void ChangeReferringRows(PendingCascade& cascade, ILayer& referring, std::vector<std::string>& changed,
                           std::vector<std::string>& skipped);
  bool ReferencesLeft(PendingCascade& cascade, const std::vector<std::string>& skipped);
  void RestoreCondition();

  ComPtr<ILinkCheckQuery> linkQuery_;
  ComPtr<IDocCondition> baseCondition_;
  ComPtr<IDocCondition> effectiveCondition_;
  ComPtr<IInterfaceMap> fieldNames_;
  ComPtr<IInterfaceMap> nullConstraints_;
  ComPtr<IInterfaceMap> equalConstraints_;
  ComPtr<IVariables> refFieldNames_;
  ComPtr<IVariables> linkMap_;
  ReferenceCheckMode mode_;
  std::string refLayerName_;
  std::string refLayerAlias_;
  std::string referringTable_;
  ILayer& savingLayer_;  // the layer owns the statement that owns this check
  int32_t generalFlags_;
  int32_t propagationMask_ = 0;
  std::map<std::string, int32_t, std::less<>> options_;       // referred field -> option value
  std::map<std::string, int32_t, std::less<>> confirmation_;  // referred field -> confirmation bits
  std::map<RecBuf, std::unique_ptr<PendingCascade>> pending_;
};

}  // namespace mv
