/*
 * Runs one modal choice from the handbook. Show makes a separate copy layer, fills it with the
 * offered records, prepares its columns, lets listeners of the owner layer adjust the dialog, and
 * then turns the user's choice into entities of the handbook layer. Refill repeats the filling
 * while the dialog is in use, on the form's request or a listener's. The form's state is kept in
 * formState_ between calls, and the handler's dialog-shown switch is restored however Show ends.
 */
#include "engine/fields/uHandbookDialog.h"

#include <string>

#include "engine/fields/uHandbookAutoFill.h"
#include "engine/fields/uHandbookFill.h"
#include "engine/fields/uHandbookSelection.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerHandbookObject";
constexpr const char* kBeforeShowEvent = "ПередПоказомСправочника";
constexpr int32_t kModalOK = 1;

}  // namespace

// Also serves as the check for an owner layer: without an owner or its manager it throws, so Show
// can use the owner afterwards without testing it.
ComPtr<ILayer> THandbookDialog::CreateCopy() {
  ComPtr<ILayer> owner = handler_.GetOwnerLayer();
  auto manager = QueryAs<ILayersManager>(owner ? owner->GetManager().Get() : nullptr);
  if (!manager) throw EBaseException(kSender, "Менеджер слоев не определен", "ShowHandbookForMultiselect");
  ComPtr<ILayer> copy = manager->CreateLayer(Variant(handler_.GetHandbookAlias()));
  AddSelectionColumn(*copy);
  copy->OpenEmpty();
  return copy;
}

// The copy is emptied first because the fill appends rows; otherwise each refresh would double
// them. Releasing the handbook before the fill makes FillLayerFromHandbook ask the handler for its
// layer again.
void THandbookDialog::Refill(ILayer& copy) {
  copy.OpenEmpty();
  HandbookObjectOf(handler_).ReleaseHandbook();
  FillLayerFromHandbook(handler_, copy);
}

// Columns the owner has fixed through the mapping are of no use in the dialog: they are hidden,
// and so are the key fields that belong to the same reference.
void THandbookDialog::HideMappedColumns(ILayer& copy) {
  auto description = copy.GetDescription();
  ComPtr<ILayerFieldsDescription> fields = description ? description->Fields() : nullptr;
  if (!fields) return;
  ComPtr<IList> handbookFields = handler_.GetMappedFields();
  ComPtr<IList> rows = fields->GetFieldList();
  for (int32_t i = 0; i < handbookFields->Size(); ++i) {
    auto field = QueryAs<IHandbookField>(handbookFields->Get(i).Get());
    // A mapped column whose owner value is null fixes nothing, so it stays visible.
    if (!field || !field->LayerField() || field->LayerField()->IsNull()) continue;
    int32_t linkedField = 0;
    for (int32_t r = 0; r < rows->Size(); ++r)
      if (auto row = QueryAs<ILayerFieldDescription>(rows->Get(r).Get());
          row && SameText(row->Get_FieldName(), field->HandbookFieldName())) {
        row->SetHidden(true);
        linkedField = row->Get_LinkedField();
      }
    // Zero means that no row matched or that the row belongs to no reference, so there are no
    // companion rows to hide.
    if (linkedField <= 0) continue;
    for (int32_t r = 0; r < rows->Size(); ++r)
      if (auto row = QueryAs<ILayerFieldDescription>(rows->Get(r).Get());
          row && row->Get_LinkedField() == linkedField && row->Get_FieldRole() == 4 && !row->IsHidden())
        row->SetHiddenMark(true);
  }
}

ComPtr<IList> THandbookDialog::Show(IParamValues* options, bool multi) {
  ComPtr<ILayer> copy = CreateCopy();
  FillLayerFromHandbook(handler_, *copy);
  auto form = CreateObjectAs<IHandbookForm>(kHandbookFormName);
  if (!form) throw EClassNotSupported(kHandbookFormName);
  ComPtr<ILayer> owner = handler_.GetOwnerLayer();
  const std::string mainField = MainFieldOf(handler_);
  form->SetOwner(owner.Get(), mainField);
  handler_.SetDialogShown(true);
  // The destructor does the closing work, so it also runs when the form, a listener or the
  // collecting throws. `form` is declared earlier and is therefore still alive when its state is
  // read here.
  struct TDialogEnd {
    THandbookDialog& dialog;
    IHandbookForm& form;
    ~TDialogEnd() {
      dialog.formState_ = form.GetState();
      dialog.handler_.SetDialogShown(false);
    }
  } end{*this, *form};
  form->SetMultiCheckVisible(multi);
  // The lambda holds its own reference to the copy, so the layer lives as long as the form keeps
  // the callback.
  form->SetRefresh([this, copy] { Refill(*copy); });
  // Before the first dialog has ended there is no saved state, and the form is given nil.
  form->SetState(formState_.Get());

  auto chosen = MakeCom<TArrayList>();
  if (auto customizer = copy->GetCustomizer()) customizer->SetEditMode(0);
  HideMappedColumns(*copy);
  if (auto description = copy->GetDescription(); description && description->Fields())
    MarkClsFieldsWithVisibleParts(description->Fields().Get());
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(copy)));
  params->Set_AsString("ИмяГлавногоПоля", mainField);
  params->Set_Value("MultiSelect", Variant(multi));
  // Listeners may change the parameters, so "MultiSelect" and "Обновить" are read back only after
  // the event. The copy is already filled at this point; a listener that alters what the handbook
  // offers has to set "Обновить" to have it refilled.
  owner->Get_ConnectionPoints()->FireEvent(kBeforeShowEvent, params.Get());
  form->SetMultiCheck(params->Get_Value("MultiSelect").AsBool());
  if (params->HasValue("Обновить") && params->Get_Value("Обновить").AsBool()) Refill(*copy);

  if (form->ShowHandbook(copy.Get(), options) != kModalOK || copy->GetData()->IsEmpty()) return chosen;
  // The handbook layer is fetched from the handler at this point and not kept from earlier, since
  // a Refill may have released the previous one. The multiple mode comes from the form, whose
  // check may differ from `multi` by now.
  CollectChosen(*copy, *HandbookObjectOf(handler_).GetHandbookLayer(), form->GetMultiCheck(), *chosen,
                [this](IEntity& entity) { HandbookAutoFill(handler_, entity); });
  return chosen;
}

}  // namespace mv
