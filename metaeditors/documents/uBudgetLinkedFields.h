#pragma once
// Linked-field kinds of the budget documents over the host's servers (their namesakes of the
// engine, engine/fields/uOrgClsLinkedFields.h, work over the handbook collection instead):
//   "Organization"  TOrgLinkedFieldInfo: the main field is an organisation's ID; its attributes
//                   and those of the account the "AccRef" link names come from IOrgData; typing
//                   the INN (and KPP) finds the organisation.
//   "Cls"           TClsLinkedFieldInfo: the main field is a code of the classifier "ClsName"
//                   (the budget-classification table below); its record comes from the
//                   classifier service, whose dialog chooses one.
//   "FacialAcc"     TFacialLinkedFieldInfo: the personal-account classifier (41), its dialog
//                   restricted by the user's rights limits; the "FacialCode" column opens it too.
//   "BudTree"       TBudTreeLinkedFieldInfo: the budget-classification tree dialog fills one code
//                   per classification field.
// A host without the server a kind needs: the organisation kind raises
// "Справочник организаций недоступен: рабочее место не предоставляет IOrgData" when it must look
// an organisation up; the classifier kinds find nothing and show no dialog; the budget tree
// raises "Не могу получить интерфейс дерева бюджетной классификации IHandbook" in SetContext.
// Errors of the organisation kind: "TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле
// ИНН", "Организация с указанными атрибутами не существует", "Ошибка. Значение отсутствует в
// справочнике", "Сектор "%s" не найден в справочнике организаций".
// Threads: the host's GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/documents/uDocLinkedFieldInfo.h"
#include "metaeditors/documents/uHostInterfaces.h"

namespace mv::documents {

inline constexpr int32_t kFacialAccClassifier = 41;
inline constexpr int32_t kClsDialogOption = 256;

// The classifier number of a budget classification ("KFSR" 2, ... "Region" 12), without regard
// to case; 0 for a name not in the table.
int32_t BudgetClassifierId(const std::string& name);
// The name of a classifier number; "" for one not in the table.
std::string BudgetClassifierName(int32_t id);

class TOrgLinkedFieldInfo : public TDocLinkedFieldInfo {
 public:
  void SetContext(ComPtr<IUnknown> context) override;

 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  // The account's attributes are looked up by the account the "AccRef" link holds, not by the
  // organisation.
  std::string LookupKey(TStaticSet& data, const std::string& sourceName) override;

 private:
  IOrgData& Organizations() const;
  ComPtr<IOrgData> organizations_;
};

class TClsLinkedFieldInfo : public TDocLinkedFieldInfo {
 public:
  void SetContext(ComPtr<IUnknown> context) override;
  void ReadXmlElement(const TXmlNode& element) override;
  // "ClsName": the classifier by its budget-classification name.
  void SetParam(const std::string& name, const Variant& value) override;
  bool MainHasHandbook() override { return true; }
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
  int32_t ClassifierId() const { return classifierId_; }

  // The record column of a link's source.
  virtual std::string GetSectorName(const std::string& sourceName) { return sourceName; }
  // The filter of the dialog.
  virtual std::string GetRestriction() { return {}; }

 protected:
  void BeginLookup(const std::string& mainValue) override;
  void EndLookup() override;
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  const ComPtr<IRightLimits>& RightLimits() const { return rightLimits_; }
  int32_t classifierId_ = 0;

 private:
  ComPtr<IClsSelect> clsSelect_;
  ComPtr<IRightLimits> rightLimits_;
  std::unique_ptr<TStaticSet> selected_;
};

class TFacialLinkedFieldInfo : public TClsLinkedFieldInfo {
 public:
  TFacialLinkedFieldInfo() { classifierId_ = kFacialAccClassifier; }
  void SetParam(const std::string&, const Variant&) override {}
  // Only the "FacialCode" column has a handbook (the same dialog), whatever its flags.
  bool LinkHasHandbook(const TFieldLinkInfo& link) override;
  // "(1 = 1)" and the rights-limit condition on "Id" when limits apply.
  std::string GetRestriction() override;
};

class TBudTreeLinkedFieldInfo : public TDocLinkedFieldInfo {
 public:
  void SetContext(ComPtr<IUnknown> context) override;
  bool MainHasHandbook() override { return true; }
  bool LinkHasHandbook(const TFieldLinkInfo&) override { return false; }
  // The classifications of the tree, upper-cased, comma-separated.
  std::string GetLinkKinds(TStaticSet& data) override;
  // The tree dialog on `data` (the grid's active data set); the chosen codes go into the
  // classification fields.
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;

 private:
  ComPtr<IHandbook> tree_;
  std::string names_;
};

}  // namespace mv::documents
