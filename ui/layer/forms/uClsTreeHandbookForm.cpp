#include "ui/layer/forms/uClsTreeHandbookForm.h"

#include "platform/belmaro/uText.h"
#include "ui/layer/forms/uHandbookTree.h"

namespace mv {

void TClsTreeForm::SetCodeFields(const std::string& codeFields, const std::string& nameFields, const std::string& mask) {
  codeFields_ = codeFields;
  nameFields_ = nameFields;
  mask_ = mask;
}

std::string TClsTreeForm::GetTreeFieldName(ILayer& layer) {
  return layer.GetData() && layer.GetData()->FindField("_Name") ? "ID" : std::string();
}

void TClsTreeForm::BuildTree() {
  tree_ = std::make_unique<THandbookTree>(*this, "ID");
  tree_->Build(
      [this](TCoolGridColumn& column, TField& node) {
        return std::make_unique<TTreeMakerByManyFields>(column, mask_, nameFields_, codeFields_, node);
      },
      codeFields_);
  HookCodeColumns();
}

// The edit button of a code column acts on the layer's record that holds the node's code: the
// tree shows a copy, whose records the column's own handler does not know.
void TClsTreeForm::HookCodeColumns() {
  for (const std::string& name : SplitText(codeFields_, ';')) {
    TCoolGridColumn* column = fView->cgLayerView->ColumnByFieldName(Trim(name));
    if (!column || !column->editButton) continue;
    auto own = column->editButton;
    column->editButton = [this, own, field = Trim(name)](TCoolGridColumn& clicked) {
      if (!TreeMode() || !tree_) return own(clicked);
      TStaticSet& layerData = *Layer()->GetData();
      TPositionGuard position(layerData, true);
      if (layerData.Locate(field, tree_->Data().FieldByName(field).Value())) own(clicked);
    };
  }
}

}  // namespace mv
