/*
 * Lets a user pick a referenced record in a modal dialog and fills the fields linked to it from
 * the database. SetContext must come first, because it obtains the modal-form service that the
 * dialog path uses. That path sets parameters, creates and shows the form, then writes the chosen
 * key into the main field. Linked values are read by two routes: BeginLookup, LookupLinkValue and
 * EndLookup serve a single value through the query held in lookup_, while FillAllRecords serves a
 * whole dataset in batches.
 */
#include "metaeditors/documents/uLinkedFields.h"

#include "metaeditors/documents/uModalFormSetParamEvent.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uSetScopes.h"

namespace mv::documents {

namespace {

constexpr const char* kRefSender = "TLinkedFieldInfoRef";

}  // namespace

// --- TLinkedFieldInfoModal ---

void TLinkedFieldInfoModal::SetContext(ComPtr<IUnknown> context) {
  // The base class takes the context first; a context without IModalFormX then raises here, before
  // a dialog is attempted.
  TDocLinkedFieldInfo::SetContext(context);
  modalForms_ = QueryAs<IModalFormX>(context);
  if (!modalForms_)
    throw EBaseException("TLinkedFieldInfoModal", "Не удается получить интерфейс модальной формы IModalFormX", "SetContext");
}

bool TLinkedFieldInfoModal::FireModalFormSetParamEvent(const std::string& fieldName) {
  // Without scripts the service is not asked for anything.
  if (!scripts_) return false;
  // The result tells ShowHandbookForReference whether to take over restrictions. The form object
  // is passed along, so the event has to be fired after CreateForm.
  return FireSetParamEvent(scripts_.Get(), fieldName, QueryAs<ISetParams>(modalForms_).Get(),
                           modalForms_ ? modalForms_->FormObject().Get() : nullptr);
}

void TLinkedFieldInfoModal::DeactivateModalForm() {
  if (ComPtr<IAxObject> service = QueryAs<IAxObject>(modalForms_)) service->DoAction(kActionDeactivate, Variant());
}

// --- TLinkedFieldInfoRef ---

ComPtr<ISetParams> TLinkedFieldInfoRef::RequireSetParams(const std::string& message) const {
  ComPtr<ISetParams> params = QueryAs<ISetParams>(ModalForms());
  if (!params) throw EBaseException(kRefSender, message, "ShowHandbookForReference");
  return params;
}

void TLinkedFieldInfoRef::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) {
  // With index -1 the key comes from the "ID" field of data set 0.
  ShowHandbookForReference(data, fieldName, grid, "ID", -1);
}

void TLinkedFieldInfoRef::ShowHandbookForReference(TStaticSet& data, const std::string& fieldName, IUnknown* grid,
                                                   const std::string& keyField, int32_t index) {
  // Declared before the deactivation guard, so it is destroyed after it: the modal form is
  // deactivated first and the focus guard ends last.
  TFocusGuard focus(Context().Get());
  // A destructor does the deactivation, so it also happens on cancel, on the early returns and
  // when an exception passes through.
  struct TDeactivate {
    TLinkedFieldInfoRef& owner;
    ~TDeactivate() {
      if (owner.RemoteWorkplace()) owner.DeactivateModalForm();
    }
  } deactivate{*this};
  if (!ModalForms())
    throw EBaseException(kRefSender, "Не удается получить интерфейс модальной формы IModalFormX", "ShowHandbookForReference");
  ComPtr<ISetParams> params =
      RequireSetParams("TLinkedFieldInfoRef.ShowHandbookForReference: не могу получить интерфейс модальной формы ISetParams");
  // The service is shared between calls, so values from an earlier dialog are cleared before the
  // new ones are set.
  params->ClearParams();
  SetFormParams(data, *params);
  ModalForms()->CreateForm(GetFormClassID());
  ModalForms()->SetCaption(GetCaption());
  if (FireModalFormSetParamEvent(fieldName)) ModalForms()->TakeOverRestrictions();
  if (ModalForms()->ShowModal() != kModalOk) return;

  ComPtr<IScriptFormData> form = QueryAs<IScriptFormData>(ModalForms()->FormObject());
  if (!form) return;
  const int32_t count = form->DataCount();
  // A dialog of any data set (index -1) needs one at least; one of a given set exactly that many.
  if (index == -1 ? count < 1 : count != index + 1) return;
  TStaticSet* first = form->Data(0);
  TStaticSet* chosen = form->Data(index + 1);
  if (!first || !chosen || first->RecordCount() == 0 || chosen->RecordCount() == 0) return;
  const std::string key = chosen->FieldByName(keyField).AsString();
  // Editing starts only after every check has passed, so a cancelled or empty choice leaves the
  // record untouched.
  EnsureEditing(data);
  // A grid that offers IGridViewText receives the key as typed input; otherwise the text goes
  // straight into the field.
  if (ComPtr<IGridViewText> view = QueryAs<IGridViewText>(grid))
    view->SetViewText(GetMainFieldName(), key);
  else
    data.FieldByName(GetMainFieldName()).SetText(key);
}

void TLinkedFieldInfoRef::BeginLookup(const std::string& mainValue) {
  if (!Queries()) return;
  SetLookupFlag(true);
  lookup_ = std::make_unique<TStaticSet>();
  lookup_->SetQueryManager(Queries());
  // An empty value, or one that yields no IDs, is replaced by -1, so PrepareQuery always gets at
  // least one ID and the lookup still opens.
  const std::vector<int64_t> ids = mainValue.empty() ? std::vector<int64_t>{-1} : CheckedIds({mainValue}, kRefSender);
  PrepareQuery(*lookup_, ids.empty() ? std::vector<int64_t>{-1} : ids);
  lookup_->Open();
}

void TLinkedFieldInfoRef::EndLookup() {
  lookup_.reset();
  SetLookupFlag(false);
}

void TLinkedFieldInfoRef::LookupLinkValue(const std::string& sourceName, const std::string&, std::string& value,
                                          bool& found, TStaticSet&) {
  found = false;
  if (!lookup_ || lookup_->IsEmpty()) return;
  TField* field = lookup_->FindField(sourceName);
  if (!field) return;
  // Only the first record counts. Without an open lookup, a record or the named field, found stays
  // false and value is not changed.
  lookup_->First();
  value = field->AsString();
  found = true;
}

void TLinkedFieldInfoRef::FillAllRecords(TStaticSet& data) {
  TField* main = MainField(data);
  if (!Queries() || !main || data.IsEmpty()) return;
  TSetControlsOff controlsOff(data);
  const std::string name = main->FieldName();
  TStaticSet distinct;
  distinct.AddField(name, main->DataType(), main->Size());
  distinct.Open();
  // Collapses the main field to its distinct values, so a reference repeated in many rows is
  // queried once.
  distinct.GroupData(&data, "insert=True;default=False;Keys=" + name + ";" + name + "=" + name);

  std::vector<std::string> texts;
  TField& value = distinct.FieldByName(name);
  for (distinct.First(); !distinct.Eof(); distinct.Next())
    if (!value.IsNull()) texts.push_back(value.AsString());
  const std::vector<int64_t> ids = CheckedIds(texts, kRefSender);
  if (ids.empty()) return;

  TStaticSet found;
  // Each query gets at most kIdBatch IDs. If that were 2, five IDs would be asked as positions
  // 0-1, 2-3 and 4, the min call cutting the last batch short.
  for (size_t start = 0; start < ids.size(); start += kIdBatch) {
    TStaticSet query;
    query.SetQueryManager(Queries());
    PrepareQuery(query, std::vector<int64_t>(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                             ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kIdBatch))));
    query.Open();
    // The result set takes its fields from the first opened query, and later batches are added to
    // the same structure.
    if (!found.Active()) {
      found.AssignFields(query);
      found.Open();
    }
    found.PumpData(query, UpdateStatus::Unmodified);
  }
  // Inserting is off, so the found records only fill rows that are already in data and add none.
  data.GroupData(&found, "insert=false;default=false;" + GetPumpOptions("ID"));
}

}  // namespace mv::documents
