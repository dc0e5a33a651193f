/*
 * Resolves the applied type a field refers to into one detail for a context, and swaps that
 * detail's values into field descriptions or marks them applied again. Types come from a table
 * read at the first request, with a separate read for an ID the table cannot give. The detail
 * found for a context and alias is remembered, and both the property queries and the substitution
 * go through GetFieldTypeFromCache. Substituting and undoing agree through a flag bit on the
 * field. Clear drops the table and the details together, so the next request reads anew.
 */
#include "engine/manager/uAppliedTypesCache.h"

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayersManager";
constexpr int32_t kAppliedFieldType = 21;
constexpr int32_t kAppliedTypeSubstituted = 1;  // bit of "FieldFlags"

// Reads `type` (its rows of `typeID`, -1 for all) with the query manager attached for the read.
void ReadType(ILayerAppliedType& type, const ComPtr<IQueryManager>& manager, int32_t typeID) {
  TQueryManagerLease lease(type.Data(), manager);
  type.Open(typeID);
}

std::string ContextText(const std::string& context) { return context.empty() ? "по умолчанию(\"\")" : context; }
}  // namespace

ILayerAppliedType& TAppliedTypesCache::Table() {
  if (!table_) {
    // The read goes into a local pointer first: if it raises, table_ stays empty and the next call
    // tries again instead of using a half-read table.
    auto table = MakeCom<TLayerAppliedType>();
    ReadType(*table, queryManager_(), -1);
    table_ = table;
  }
  return *table_;
}

ComPtr<ILayerAppliedType> TAppliedTypesCache::TypeOf(int32_t typeID) {
  try {
    // A failed construction is the signal that the table has no such type. The type read
    // separately below is not added to the table, so a later call for the same ID reads it again.
    return MakeCom<TLayerAppliedType>(Table(), typeID);
  } catch (const EBaseException&) {
    // Not in the table read at first (added since, or without details): read it by itself.
    auto type = MakeCom<TLayerAppliedType>();
    ReadType(*type, queryManager_(), typeID);
    return type;
  }
}

ComPtr<ILayerAppliedTypeDetail> TAppliedTypesCache::Lookup(ILayerAppliedType& type, const std::string& context) {
  const std::string key = context + "|" + type.Get_Alias();
  auto found = details_.find(key);
  // A null detail is stored as well, so a context without one is not searched again until Clear.
  // Context "A" and alias "B" share the entry "A|B".
  if (found == details_.end()) found = details_.emplace(key, type.FindDetailByContext(context)).first;
  return found->second;
}

ComPtr<ILayerAppliedTypeDetail> TAppliedTypesCache::GetFieldTypeFromCache(int32_t typeID, const std::string& context) {
  ComPtr<ILayerAppliedType> type = TypeOf(typeID);
  const std::string effective = context == "-1" ? GetContextSetting() : context;
  ComPtr<ILayerAppliedTypeDetail> detail = Lookup(*type, effective);
  // The test is on the argument, not on the resolved context. If the user's setting is "X" and the
  // type has no detail for it, "-1" raises, while an explicit "X" still falls back to the empty
  // context.
  if (!detail && context != "-1") detail = Lookup(*type, "");
  if (!detail)
    throw EBaseException(kSender,
                         "TLayersManager.GetFieldTypeFromCache: Не удалось найти контекст прикладного типа \"" +
                             type->Get_Alias() + "\", контекст - " + ContextText(effective),
                         "GetFieldTypeFromCache");
  return detail;
}

Variant TAppliedTypesCache::GetAppliedTypeProperty(int32_t typeID, const std::string& name) {
  // The detail is fetched before the name is looked at, so a type without a usable detail raises
  // even for a name that would give Null. Names are compared case-sensitively.
  ComPtr<ILayerAppliedTypeDetail> detail = GetAppliedType(typeID);
  if (name == "ContextAlias") return Variant(detail->Get_Alias());
  if (name == "Mask") return Variant(detail->Get_Mask());
  if (name == "FieldSize") return Variant(detail->Get_FieldSize());
  if (name == "RegExp") return Variant(detail->Get_RegExp());
  if (name == "FieldType") return Variant(detail->Get_MasterFieldType());
  if (name == "Context") return Variant(detail->Get_Context());
  return Variant::Null();
}

int32_t TAppliedTypesCache::GetAppliedTypeIDByName(const std::string& alias) {
  ILayerAppliedType& table = Table();
  // Get_ID reads the row Locate stopped on, so the order matters; the cursor moved here is that of
  // the shared table.
  return table.Locate("Alias", Variant(alias)) ? table.Get_ID() : 0;
}

void TAppliedTypesCache::ChangeAppliedTypesInDescriptor(ILayerFieldsDescription& fields, const std::string& layerAlias,
                                                        const std::string& context) {
  if (fields.Get_FieldType() != kAppliedFieldType) return;
  try {
    // The lookup comes before Edit, so a missing detail raises before any column of the row is
    // changed.
    ComPtr<ILayerAppliedTypeDetail> detail = GetFieldTypeFromCache(fields.Get_FieldTypeRef(), context);
    fields.Edit();
    fields.Set_FieldType(detail->Get_MasterFieldType());
    // Mask and size of the field itself win: a size of 50 stays 50 when the detail says 20, and
    // only 0 takes the 20. Type and regular expression are overwritten regardless.
    if (fields.Get_Mask().empty()) fields.Set_Mask(detail->Get_Mask());
    if (fields.Get_FieldSize() == 0) fields.Set_FieldSize(detail->Get_FieldSize());
    fields.Set_RegExpress(detail->Get_RegExp());
    // Once the type is replaced, this bit is what lets UndoAppliedTypes recognise the field.
    fields.Set_FieldFlags(fields.Get_FieldFlags() | kAppliedTypeSubstituted);
    fields.Post();
  } catch (const std::exception& e) {
    // The unfinished edit is dropped before the message is built from the row.
    fields.Cancel();
    const std::string layer =
        layerAlias.empty() ? "ИД=" + TextOf(fields.FindField("RecordIndex")) : layerAlias;
    throw EBaseException(kSender,
                         "TLayersManager.ChangeAppliedTypesInDescriptor: Ошибка во время подмены прикладных типов в "
                         "дескрипторе.\r\nСлой: " +
                             layer + ", поле: " + fields.Get_FieldName() + "\r\n" + e.what(),
                         "ChangeAppliedTypesInDescriptor");
  }
}

void TAppliedTypesCache::ApplyAppliedTypes(ILayerDescription& description, const std::string& context) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  const std::string alias = description.Get_Alias();
  // The walk moves the description's cursor. A field that raises ends it, and the fields before it
  // stay substituted.
  for (fields->First(); !fields->Eof(); fields->Next()) ChangeAppliedTypesInDescriptor(*fields, alias, context);
}

namespace {
void MergeRow(TStaticSet& source, TStaticSet& target) {
  // Matching ignores case, so a field already in the target is overwritten rather than added
  // twice. Values are copied by column name, and source columns the target lacks are skipped.
  if (target.Locate("FieldName", source.FieldByName("FieldName").Value(), LocateOptions{.caseInsensitive = true}))
    target.Edit();
  else
    target.Append();
  for (int i = 0; i < source.FieldCount(); ++i)
    if (TField* column = target.FindField(source.Fields(i).FieldName())) column->SetValue(source.Fields(i).Value());
  target.Post();
}
}  // namespace

int32_t UndoAppliedTypes(ILayerFieldsDescription& fields, ILayerFieldsDescription& stored, TStaticSet* target) {
  TStaticSet& data = fields.Data();
  // The columns must be in place before the target is opened.
  if (target && target->FieldCount() == 0) target->AssignFields(data);
  if (target && !target->Active()) target->Open();
  int32_t count = 0;
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (fields.Get_FieldType() != kAppliedFieldType && !(fields.Get_FieldFlags() & kAppliedTypeSubstituted)) continue;
    ++count;
    // The merge has to precede the edit: the target keeps the substituted values that the lines
    // below remove.
    if (target) MergeRow(data, *target);
    fields.Edit();
    fields.Set_FieldType(kAppliedFieldType);
    fields.Set_FieldFlags(fields.Get_FieldFlags() & ~kAppliedTypeSubstituted);
    // A field absent from the stored description keeps its present mask and size; only its type
    // and flag are turned back.
    if (stored.Find(fields.Get_FieldName())) {
      fields.Set_Mask(stored.Get_Mask());
      fields.Set_FieldSize(stored.Get_FieldSize());
    }
    fields.Post();
  }
  return count;
}

void TAppliedTypesCache::Clear() {
  table_.Reset();
  details_.clear();
}

}  // namespace mv
