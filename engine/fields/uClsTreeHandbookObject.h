#pragma once
// The linked-field handler "ClsTree": a handbook over the budget-classification tree (or another
// layer the field's formula names) that acts only through its tree dialog. It offers the tree
// records open at the reference date, bound to the owner record's personal account and allowed
// by the user's rights and the owner's "ФильтрацияСправочника", and copies the chosen record's
// level values into the owner record. It never fills or checks the owner's fields by itself.
//
// The formula "@<alias>;<mapping>" gives the source and a comma list "owner field=handbook
// field"; for the tree, the handbook field "ЛицевойСчет" names the owner's account field and
// pairs over excluded (hidden) tree fields are ignored.
//
// Threads: the owner layer's. Errors: "Поле с именем <f> не найдено в слое <alias>", "Поле с
// именем <f> не найдено в справочнике бюджетной классификации" from Bind; the rights services'
// errors of HandbookRightsFilter; "TLayerHandbookObject.ShowHandbookForMultiselect: внутренняя
// ошибка: не удалось найти в кэше запись с ID=<id>" for a chosen record the handbook lost; a
// missing tree form raises EClassNotSupported.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/fields/uClsTreeAccountFilters.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

struct ILayerFieldsDescription;
struct ILayersEntityManager;

class TClsTreeHandbookObject : public ComImplements<TLayerDataLinkedInfo, IClsTreeHandbookObject> {
 public:
  // IClsTreeHandbookObject
  void Bind(ILayer* owner, const std::string& source, const std::string& mapping) override;
  ComPtr<ILayer> GetHandbookLayer() override;
  // Lets the tree layer go, with the account filters and the rights filter read for it.
  void ReleaseHandbook() override;
  void ShowHandbookForMultiselect(TStaticSet& data, const std::string& fieldName, ComPtr<IList>& chosen,
                                  IParamValues* options, bool multiSelect) override;
  void AutoFill(IUnknown* entity) override;

  // ILinkedFieldHandler: the dialog with a single choice. The handler neither fills nor
  // recalculates fields on its own.
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
  void FillCurrentRecord(TStaticSet&) override {}
  void FillDataSet(TStaticSet&) override {}
  void FieldChanged(TStaticSet&, const std::string&) override {}

  // The levels as the tree form gets them, one item per level joined by ";".
  const std::string& CodeFields() const { return codeFields_; }
  const std::string& NameFields() const { return nameFields_; }
  const std::string& Masks() const { return masks_; }
  const std::string& AccountField() const { return accountField_; }
  // Fills `copy` (a layer of the handbook's alias) with the records the dialog offers and puts it
  // on the owner's current choice.
  void FillCopy(ILayer& copy);
  // The rights filter on the handbook, in tree-record terms; computed once.
  std::string RightsFilter();

 protected:
  bool IsMainFieldReadOnly() override { return true; }

 private:
  bool IsTree() const;
  void LinkMapping(const std::string& mapping, ILayerFieldsDescription& ownerFields,
                   ILayerFieldsDescription& handbookFields, const std::vector<std::string>& excluded);
  void DescribeLevels(ILayerFieldsDescription& handbookFields);
  ComPtr<ILayersEntityManager> EntityManager();
  std::string DateFilter(TStaticSet& handbook);
  std::string AccountFilter();
  std::string UserFilter(ILayer& handbook);
  ComPtr<ILayer> NewCopy();
  TClsTreeAccountFilters& AccountFilters();

  ILayer* owner_ = nullptr;  // not counted: the owner keeps its handlers
  std::string alias_;
  std::string accountField_;
  ComPtr<ILayerStub> stub_;
  ComPtr<IHandbookFieldsInfo> fieldsInfo_;
  std::optional<std::string> rightsFilter_;
  std::optional<TClsTreeAccountFilters> accountFilters_;
  std::string codeFields_, nameFields_, masks_;
};

// Makes "TClsTreeHandbookObject" known to the linked-field handler factories.
void RegisterClsTreeHandbookObject();

}  // namespace mv
