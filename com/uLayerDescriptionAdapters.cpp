#include "com/uLayerDescriptionAdapters.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

using Args = std::span<Variant>;

constexpr const char* kDescriptionSender = "TLayerDescriptionAdapter";
constexpr const char* kFieldsSender = "TLayerFieldsDescriptionAdapter";
// Field flag: the field's type is an applied type.
constexpr int32_t kAppliedTypeFlag = 1;

// Changes the current row of a description's dataset; a failed change leaves the row as it was.
template <class Write>
void EditRow(IGroupDataSet& rows, Write write) {
  rows.Edit();
  try {
    write();
    rows.Post();
  } catch (...) {
    rows.Cancel();
    throw;
  }
}

}  // namespace

TLayerDescriptionAdapter::TLayerDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerDescription> description)
    : ComImplements(owner), description_(std::move(description)) {
  if (!description_) throw EIllegalArgumentException(kDescriptionSender, "Не задано описание слоя", "Create");
}

const TDispatchTable<TLayerDescriptionAdapter>& TLayerDescriptionAdapter::DispatchMembers() {
  using A = TLayerDescriptionAdapter;
  static const auto table =
      TDispatchTable<A>()
          .Property("Manager", 0, &A::ManagerMember)
          .Property("Fields", 0,
                    [](A& a, Args) { return Variant(MakeFieldsDescriptionAdapter(a.Owner(), a.description_->Fields())); })
          .Property(
              "Params", 1, [](A& a, Args args) { return a.GetParam(args[0].AsString()); },
              [](A& a, Args index, const Variant& value) { a.SetParam(index[0].AsString(), value); })
          .Method("Pump", 1, 1,
                  [](A& a, Args args) {
                    a.Pump(args[0]);
                    return Variant();
                  })
          .Property("Data", 0,
                    [](A& a, Args) {
                      return Variant(GetDataSetAdapter(nullptr, a.description_->Data(), ComPtr<IUnknown>(a.description_)));
                    })
          .Method("Clone", 0, 0,
                  [](A& a, Args) { return Variant(MakeLayerDescriptionAdapter(a.Owner(), a.description_->CloneDescription())); })
          .Method("ResetNaturalKey", 0, 0,
                  [](A& a, Args) {
                    a.description_->ResetNaturalKey();
                    return Variant();
                  })
          .Method("GetNaturalKeyStoreList", 0, 1,
                  [](A& a, Args args) {
                    const bool withCaptionContext = !args.empty() && !args[0].IsMissing() && args[0].AsBoolOr(false);
                    return Variant(withCaptionContext ? a.description_->GetExtendedNaturalKeyStoreList()
                                                      : a.description_->GetNaturalKeyStoreList());
                  })
          .Method("GetNaturalKeyList", 0, 0, [](A& a, Args) { return Variant(a.description_->GetNaturalKeyList(false)); })
          .Method("IsDefineNaturalKey", 0, 0, [](A& a, Args) { return Variant(a.description_->IsDefineNaturalKey()); });
  return table;
}

Variant TLayerDescriptionAdapter::GetParam(const std::string& name) {
  if (SameText(name, "TableName_")) return Variant(description_->GetTableName());
  if (SameText(name, "DBName")) return Variant(description_->GetDatabaseName());
  return description_->FieldByName(name).Value();
}

void TLayerDescriptionAdapter::SetParam(const std::string& name, const Variant& value) {
  EditRow(*description_, [&] { description_->FieldByName(name).SetValue(value); });
}

void TLayerDescriptionAdapter::Pump(const Variant& source) {
  ComPtr<ILayerDescription> from = EngineDescriptionOf(source.IfUnknown());
  if (!from) throw EBaseException(kDescriptionSender, "Переданный объект не является описанием слоя", "Pump");
  description_->Pump(from.Get());
}

TLayerFieldsDescriptionAdapter::TLayerFieldsDescriptionAdapter(IAdapterOwner* owner,
                                                               ComPtr<ILayerFieldsDescription> fields)
    : ComImplements(owner), fields_(std::move(fields)) {
  if (!fields_) throw EIllegalArgumentException(kFieldsSender, "Не задано описание полей", "Create");
}

const TDispatchTable<TLayerFieldsDescriptionAdapter>& TLayerFieldsDescriptionAdapter::DispatchMembers() {
  using A = TLayerFieldsDescriptionAdapter;
  static const auto table =
      TDispatchTable<A>()
          .Property("Manager", 0, &A::ManagerMember)
          .Method("GetLinkedFieldList", 0, 0,
                  [](A& a, Args) {
                    return a.Wrap(a.fields_->CloneFiltered("LinkedField = " + std::to_string(a.fields_->Get_ID())));
                  })
          .Method("Find", 1, 1, [](A& a, Args args) { return Variant(a.fields_->Find(args[0].AsString())); })
          .Method("First", 0, 0,
                  [](A& a, Args) {
                    a.fields_->First();
                    return Variant();
                  })
          .Method("Next", 0, 0,
                  [](A& a, Args) {
                    a.fields_->Next();
                    return Variant();
                  })
          .Method("Prior", 0, 0,
                  [](A& a, Args) {
                    a.fields_->Prior();
                    return Variant();
                  })
          .Method("Eof", 0, 0, [](A& a, Args) { return Variant(a.fields_->Eof()); })
          .Property("RecordCount", 0, [](A& a, Args) { return Variant(a.fields_->RecordCount()); })
          .Property(
              "Params", 1, [](A& a, Args args) { return a.GetParam(args[0].AsString()); },
              [](A& a, Args index, const Variant& value) { a.SetParam(index[0].AsString(), value); })
          .Property("Data", 0,
                    [](A& a, Args) {
                      return Variant(GetDataSetAdapter(nullptr, a.fields_->Data(), ComPtr<IUnknown>(a.fields_)));
                    })
          .Method("Clone", 0, 1, [](A& a, Args args) {
            const std::string filter = args.empty() || args[0].IsMissing() ? std::string() : args[0].AsString();
            return a.Wrap(filter.empty() ? a.fields_->CloneFields() : a.fields_->CloneFiltered(filter));
          });
  return table;
}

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
  if ((fields_->Get_FieldFlags() & kAppliedTypeFlag) == 0 || typeID == 0) return Variant(std::string());
  std::vector<Variant> args{Variant(typeID), Variant("ContextAlias")};
  return Owner()->LayersManDispatch()->Invoke("GetAppliedTypeProperty", DispatchKind::Method, args);
}

Variant TLayerFieldsDescriptionAdapter::Wrap(ComPtr<ILayerFieldsDescription> fields) const {
  return Variant(MakeFieldsDescriptionAdapter(Owner(), std::move(fields)));
}

}  // namespace mv
