/*
 * Presents a layer's description and its field rows to automation callers. Calls arrive through
 * the member tables and either go straight to the engine object or pass through GetParam and
 * SetParam, which treat a few names specially and take the rest as dataset fields. Reads and
 * writes of Params apply to the row the dataset currently stands on, so a caller positions the
 * fields cursor with Find, First, Next or Prior beforehand. Writes run inside EditRow. Derived
 * descriptions are wrapped in new adapters with the same owner.
 */
#include "com/uLayerDescriptionAdapters.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

using Args = TAutomationArgs;

constexpr const char* kDescriptionSender = "TLayerDescriptionAdapter";
constexpr const char* kFieldsSender = "TLayerFieldsDescriptionAdapter";
// Field flag: the field's type is an applied type.
constexpr int32_t kAppliedTypeFlag = 1;

// Changes the current row of a description's dataset; a failed change leaves the row as it was.
template <class Write>
void EditRow(IGroupDataSet& rows, Write write) {
  // Stays outside the try: if Edit itself throws, no edit has been opened here and there is
  // nothing to cancel.
  rows.Edit();
  try {
    write();
    rows.Post();
  } catch (...) {
    // Reached when either the write or Post throws. Cancel drops the pending change, then the
    // original exception goes on to the caller.
    rows.Cancel();
    throw;
  }
}

}  // namespace

TLayerDescriptionAdapter::TLayerDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerDescription> description)
    : ComImplements(owner), description_(std::move(description)) {
  // Checks the member because the parameter is already moved from; the other methods use
  // description_ without testing it.
  if (!description_) throw EIllegalArgumentException(kDescriptionSender, "Не задано описание слоя", "Create");
}

const TAutomationTable<TLayerDescriptionAdapter>& TLayerDescriptionAdapter::AutomationMembers() {
  using A = TLayerDescriptionAdapter;
  static const auto table =
      TAutomationTable<A>("ILayerDescription")
          .Member("Manager", &A::ManagerMember)
          .Member("Fields", [](A& a, Args) { return MakeFieldsDescriptionAdapter(a.Owner(), a.description_->Fields()); })
          .Member("Params", [](A& a, Args args) { return a.GetParam(args[0].AsString()); })
          .Put("Params", [](A& a, Args args) { a.SetParam(args[0].AsString(), args[1]); })
          .Member("Pump", [](A& a, Args args) { a.Pump(args[0]); })
          .Member("Data",
                  [](A& a, Args) {
                    return GetDataSetAdapter(nullptr, a.description_->Data(), ComPtr<IUnknown>(a.description_));
                  })
          .Member("Clone",
                  [](A& a, Args) { return MakeLayerDescriptionAdapter(a.Owner(), a.description_->CloneDescription()); })
          .Member("ResetNaturalKey", [](A& a, Args) { a.description_->ResetNaturalKey(); })
          .Member("GetNaturalKeyStoreList",
                  [](A& a, Args args) {
                    // True selects the extended list, false the plain one.
                    return args[0].AsBool() ? a.description_->GetExtendedNaturalKeyStoreList()
                                            : a.description_->GetNaturalKeyStoreList();
                  })
          .Member("GetNaturalKeyList", [](A& a, Args) { return a.description_->GetNaturalKeyList(false); })
          .Member("IsDefineNaturalKey", [](A& a, Args) { return a.description_->IsDefineNaturalKey(); });
  return table;
}

// Two names, compared without regard to case, are answered by the description's own getters; any
// other name is looked up as a field of the current row.
Variant TLayerDescriptionAdapter::GetParam(const std::string& name) {
  if (SameText(name, "TableName_")) return Variant(description_->GetTableName());
  if (SameText(name, "DBName")) return Variant(description_->GetDatabaseName());
  return description_->FieldByName(name).Value();
}

void TLayerDescriptionAdapter::SetParam(const std::string& name, const Variant& value) {
  // The field lookup happens inside the edit, so an exception for an unknown name also cancels the
  // edit.
  EditRow(*description_, [&] { description_->FieldByName(name).SetValue(value); });
}

void TLayerDescriptionAdapter::Pump(const Variant& source) {
  // The argument is an automation object, while the engine's Pump needs the engine description
  // behind it. Null here means the object is not a layer description, and nothing is pumped.
  ComPtr<ILayerDescription> from = EngineDescriptionOf(source.IfUnknown());
  if (!from) throw EBaseException(kDescriptionSender, "Переданный объект не является описанием слоя", "Pump");
  description_->Pump(from.Get());
}

TLayerFieldsDescriptionAdapter::TLayerFieldsDescriptionAdapter(IAdapterOwner* owner,
                                                               ComPtr<ILayerFieldsDescription> fields)
    : ComImplements(owner), fields_(std::move(fields)) {
  // Guards the later unchecked uses of fields_; the parameter is empty after the move.
  if (!fields_) throw EIllegalArgumentException(kFieldsSender, "Не задано описание полей", "Create");
}

const TAutomationTable<TLayerFieldsDescriptionAdapter>& TLayerFieldsDescriptionAdapter::AutomationMembers() {
  using A = TLayerFieldsDescriptionAdapter;
  static const auto table =
      TAutomationTable<A>("ILayerFieldsDescription")
          .Member("Manager", &A::ManagerMember)
          .Member("GetLinkedFieldList",
                  [](A& a, Args) {
                    // The filter is built from the ID at the time of the call: with ID 12 it is
                    // "LinkedField = 12". The result is a separate filtered clone, so this
                    // cursor's own rows are not narrowed.
                    return a.Wrap(a.fields_->CloneFiltered("LinkedField = " + std::to_string(a.fields_->Get_ID())));
                  })
          .Member("Find", [](A& a, Args args) { return a.fields_->Find(args[0].AsString()); })
          .Member("First", [](A& a, Args) { a.fields_->First(); })
          .Member("Next", [](A& a, Args) { a.fields_->Next(); })
          .Member("Prior", [](A& a, Args) { a.fields_->Prior(); })
          .Member("Eof", [](A& a, Args) { return a.fields_->Eof(); })
          .Member("RecordCount", [](A& a, Args) { return a.fields_->RecordCount(); })
          .Member("Params", [](A& a, Args args) { return a.GetParam(args[0].AsString()); })
          .Put("Params", [](A& a, Args args) { a.SetParam(args[0].AsString(), args[1]); })
          .Member("Data",
                  [](A& a, Args) { return GetDataSetAdapter(nullptr, a.fields_->Data(), ComPtr<IUnknown>(a.fields_)); })
          .Member("Clone", [](A& a, Args args) {
            const std::string filter = args[0].AsString();
            // An empty filter takes the unfiltered clone instead of passing an empty condition to
            // CloneFiltered.
            return a.Wrap(filter.empty() ? a.fields_->CloneFields() : a.fields_->CloneFiltered(filter));
          });
  return table;
}

// Formula and AppliedTypeContextName are computed rather than read from a single column, so they
// must be caught before the field lookup.
Variant TLayerFieldsDescriptionAdapter::GetParam(const std::string& name) {
  if (SameText(name, "Formula")) return Variant(fields_->Get_Formula());
  if (SameText(name, "AppliedTypeContextName")) return AppliedTypeContextName();
  return fields_->FieldByName(name).Value();
}

void TLayerFieldsDescriptionAdapter::SetParam(const std::string& name, const Variant& value) {
  // The formula is kept in two columns; the fields description splits it.
  if (SameText(name, "Formula"))
    EditRow(*fields_, [&] { fields_->Set_Formula(value.AsString()); });
  else
    EditRow(*fields_, [&] { fields_->FieldByName(name).SetValue(value); });
}

Variant TLayerFieldsDescriptionAdapter::AppliedTypeContextName() {
  const int32_t typeID = fields_->Get_FieldTypeRef();
  // Both conditions are needed for a lookup: the flag bit must be set and the type reference
  // nonzero. Flags 5 with type 7 pass (5 & 1 = 1); flags 4, or type 0, give an empty string
  // without calling the manager.
  if ((fields_->Get_FieldFlags() & kAppliedTypeFlag) == 0 || typeID == 0) return Variant(std::string());
  // The order matters: type ID first, then the name of the wanted property. The call goes by name
  // through the layers manager's dispatch interface, and its result is returned unchanged.
  std::vector<Variant> args{Variant(typeID), Variant("ContextAlias")};
  return Owner()->LayersManDispatch()->Invoke("GetAppliedTypeProperty", DispatchKind::Method, args);
}

// Shared by GetLinkedFieldList and Clone, so that the clones they return carry the same owner as
// this adapter.
Variant TLayerFieldsDescriptionAdapter::Wrap(ComPtr<ILayerFieldsDescription> fields) const {
  return Variant(MakeFieldsDescriptionAdapter(Owner(), std::move(fields)));
}

}  // namespace mv
