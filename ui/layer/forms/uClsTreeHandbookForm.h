#pragma once
// TfClsTreeHandbookForm: the handbook form of the budget-classification tree (the object
// factory's class "TfClsTreeHandbookForm", answering IClsTreeHandbookForm). Its tree is built
// from one code field per level (SetLevels), the levels' names in "_Name"; it offers the tree
// for a copy that has the field "_Name" (the tree is keyed by "ID"). Otherwise it behaves as the
// handbook form (uLayerHandbookForm.h). While the tree shows, the edit button of a code column
// acts on the layer's record of the node's code. Threads: the GUI thread; the show is modal.

#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

namespace mv {

// The handbook form whose tree is built from several code fields.
class TClsTreeForm : public TfLayerHandbookForm {
 public:
  void SetCodeFields(const std::string& codeFields, const std::string& nameFields, const std::string& mask);

 protected:
  std::string GetTreeFieldName(ILayer& layer) override;
  void BuildTree() override;

 private:
  void HookCodeColumns();
  std::string codeFields_, nameFields_, mask_;
};

class TfClsTreeHandbookForm : public ComImplements<TBaseObject, IClsTreeHandbookForm> {
 public:
  TfClsTreeHandbookForm() : form_(MakeCom<TClsTreeForm>()) {}

  void SetLevels(const std::string& codeFields, const std::string& nameFields, const std::string& masks) override {
    form_->SetCodeFields(codeFields, nameFields, masks);
  }
  void SetMultiCheckVisible(bool visible) override { form_->SetMultiCheckVisible(visible); }
  void SetMultiSelect(bool on) override { form_->SetMultiCheck(on); }
  bool GetMultiSelect() override { return form_->GetMultiCheck(); }
  void SetRefresh(std::function<void()> refresh) override { form_->SetRefresh(std::move(refresh)); }
  int32_t ShowHandbook(ILayer* copy, IParamValues* options) override { return form_->ShowHandbook(copy, options); }

  TClsTreeForm& Form() { return *form_; }

 private:
  ComPtr<TClsTreeForm> form_;
};

}  // namespace mv
