/*
 * Lets scripts drive a layer buffer by member name. Each entry of the member table unpacks its
 * variant arguments, fills in defaults for optional ones and forwards to the one buffer the object
 * owns; the longer conversions sit in private methods and in helpers above the class code.
 * Adapters for the dataset and the two field lists are made on first request and kept, so repeated
 * reads give a script the same object. The engine reaches the same buffer through GroupFromBuffer
 * and the accessors in the header, so both sides see each other's changes.
 */
#include "sync/automation/uLayerBufferDisp.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

using Args = TAutomationArgs;

constexpr const char* kFieldValuesForm =
    "TLayerBuffer::CreateRecord: в FieldValues ожидается либо IVariables, либо вариантный массив с поочередными "
    "именем/значением";

// A missing, null or empty argument becomes an empty string, so script callers may leave it out;
// other values are converted to text.
std::string OptionalText(const Variant& value) { return value.IsMissing() || value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// FieldValues of CreateRecord: a variables or parameters collection, or an array of alternating
// names and values.
TLayerBuffer::TFieldValues FieldValuesOf(const Variant& value) {
  // The forms are tried in turn: variables, then parameters, then an array. Pairs keep the order
  // of their source, and a repeated name is passed on as it stands.
  TLayerBuffer::TFieldValues pairs;
  if (auto variables = QueryAs<IVariables>(value.IfUnknown())) {
    for (int32_t i = 0; i < variables->Count(); ++i) pairs.emplace_back(variables->NameAt(i), variables->ValueAt(i));
    return pairs;
  }
  // The collection scripts make (CreateVariables) serves the same purpose.
  if (auto params = QueryAs<IParamValues>(value.IfUnknown())) {
    for (const std::string& name : params->Names()) pairs.emplace_back(name, params->Get_Value(name));
    return pairs;
  }
  // IsArray is tested first, so Array() is not called on another kind of value. Four items such as
  // "Код", 5, "Имя", "А" give two pairs, three items raise the error, and an empty array gives no
  // pairs.
  if (!value.IsArray() || value.Array().Count() % 2 != 0) throw EBaseException("TLayerBuffer", kFieldValuesForm, "CreateRecord");
  const std::vector<Variant>& items = value.Array().Items();
  for (size_t i = 0; i < items.size(); i += 2) pairs.emplace_back(items[i].AsString(), items[i + 1]);
  return pairs;
}

}  // namespace

TLayerBufferDisp::TLayerBufferDisp(ILayer& layer, int32_t mode) : buffer_(layer, mode) {}

const TAutomationTable<TLayerBufferDisp>& TLayerBufferDisp::AutomationMembers() {
  using D = TLayerBufferDisp;
  // Built once, on the first call, and shared by all instances. That works because the lambdas
  // capture nothing and get their object as the argument d.
  static const auto table =
      TAutomationTable<D>("ILayerBuffer")
          .Member("GetKeys", [](D& d, Args) { return d.buffer_.GetKeys(); })
          .Member("GetKeyValues", [](D& d, Args a) { return d.buffer_.GetKeyValues(a[0].AsBoolOr(false)); })
          .Member("LocateByKeys", [](D& d, Args a) { return d.buffer_.LocateByKeys(a[0]); })
          .Member("RecordCount", [](D& d, Args) { return int32_t{d.buffer_.RecordCount()}; })
          .Member("Attribute", [](D& d, Args a) { return d.buffer_.Attribute(a[0].AsString()); })
          .Put("Attribute", [](D& d, Args a) { d.buffer_.SetAttribute(a[0].AsString(), a[1]); })
          .Member("Data", [](D& d, Args) { return d.Data(); })
          .Member("ClearFields",
                  [](D& d, Args a) { d.buffer_.ClearFields(a[0].AsString(), a[1].AsBoolOr(false), a[2].AsInt32Or(2)); })
          .Member("SystemFields",
                  [](D& d, Args) {
                    // Made on the first read and kept in the object; UpdatableFields below does
                    // the same with its own adapter.
                    if (!d.systemFields_) d.systemFields_ = GetStringsAdapter(d.buffer_.SystemFields());
                    return d.systemFields_;
                  })
          .Member("UpdatableFields",
                  [](D& d, Args) {
                    if (!d.updatableFields_) d.updatableFields_ = GetStringsAdapter(d.buffer_.UpdatableFields());
                    return d.updatableFields_;
                  })
          .Member("SystemFields_Remove", [](D& d, Args a) { d.buffer_.RemoveSystemFields(a[0].AsString()); })
          .Member("AppendData",
                  [](D& d, Args a) {
                    // The argument has to be an adapter over a dataset; a null result is turned
                    // into an error here, before the dereference below.
                    TStaticSet* source = DataSetOfAdapter(a[0].IfUnknown());
                    if (!source) throw EBaseException("TLayerBuffer", "AppendData: в Data ожидается набор данных", "AppendData");
                    // Only the lowest bit of the second argument counts: 1 and 3 switch the option
                    // on, 0 and 2 leave it off, as does the default.
                    d.buffer_.AppendData(*source, (a[1].AsInt32Or(0) & 1) != 0);
                  })
          .Member("CreateRecord", [](D& d, Args a) { return d.CreateRecord(a[0], a[1].AsInt32Or(0)); })
          .Member("RemoveRecord", [](D& d, Args) { d.buffer_.RemoveRecord(); })
          .Member("GroupDataInternal",
                  [](D& d, Args a) { d.buffer_.GroupDataInternal(OptionalText(a[0]), !a[1].IsMissing() && a[1].AsBoolOr(false)); })
          .Member("CheckForDuplicates", [](D& d, Args a) { return d.CheckForDuplicates(a[0].AsInt32Or(0), a[1]); })
          .Member("GroupData", [](D& d, Args a) {
            d.buffer_.GroupData(GetDataSetFromIUnknown(a[0].IfUnknown()), OptionalText(a[1]));
          });
  return table;
}

// The buffer takes the target by reference, so a null pointer has to be stopped here.
void TLayerBufferDisp::GroupFromBuffer(ILayer* target, int32_t flags) {
  if (!target) throw EIllegalArgumentException("TLayerBuffer", "Не задан слой-приёмник", "GroupDataFromBuffer");
  buffer_.GroupDataFromBuffer(*target, flags);
}

ComPtr<IDispatch> TLayerBufferDisp::Data() {
  if (!data_) data_ = GetDataSetAdapterByHandle(buffer_.DataSet());
  return data_;
}

bool TLayerBufferDisp::CreateRecord(const Variant& fieldValues, int32_t alwaysCreate) {
  return buffer_.CreateRecord(FieldValuesOf(fieldValues), alwaysCreate);
}

// Without a surplus set the script gets an empty Variant. Otherwise ownership of the set moves
// into the adapter, so the rows live as long as the script holds the result, independently of this
// buffer.
Variant TLayerBufferDisp::CheckForDuplicates(int32_t action, const Variant& mapping) {
  std::unique_ptr<TStaticSet> surplus = buffer_.CheckForDuplicates(action, OptionalText(mapping));
  if (!surplus) return Variant();
  return Variant(GetOwningDataSetAdapter(nullptr, std::move(surplus)));
}

}  // namespace mv
