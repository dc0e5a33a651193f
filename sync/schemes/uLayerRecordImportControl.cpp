/*
 * Counts how often each natural key turns up among imported layer records, in a table that the
 * caller's cache object holds. The controllers keep no state of their own: each one finds the
 * table again through kNatKeysCachePath, so one cache object stands for one count. The table must
 * be created before the first record is counted. Counting builds the record's key text, from the
 * topmost header down to the record itself, and then raises the matching row or adds a new one.
 */
#include "sync/schemes/uLayerRecordImportControl.h"

#include <memory>

#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kCache = "Кэш";

// The key table the cache holds; null when the path holds none.
TStaticSet* CachedTable(const Variant& cache) {
  return DataSetOfValue(GetValueByPath(cache, kNatKeysCachePath));
}

// Reads the layer's current record, so the caller must have positioned it. With the store list "A,
// B" and the values 5 and x, it appends "5(A),x(B);" to the key; Trim is what allows the blank
// after the comma.
void AppendOwnKey(ILayer& layer, std::string& key) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  const std::string columns = description->GetNaturalKeyStoreList();
  // A blank list must stop here: a key without fields would not tell records apart, and back() on
  // an empty string is undefined.
  if (Trim(columns).empty())
    throw EBaseException("TLayerRecordImportControl",
                         "TLayerRecordImportControl.GetNatKey: в слое " + description->Get_Alias() +
                             " не указан натуральный ключ!",
                         "GetNatKey");
  TStaticSet& data = *layer.GetData();
  std::string own;
  for (const std::string& item : SplitText(columns, ',')) {
    const std::string column = Trim(item);
    own += data.FieldByName(column).AsString() + "(" + column + "),";
  }
  own.back() = ';';
  key += own;
}

}  // namespace

std::string LayerRecordNatKey(ILayer& layer) {
  std::string key;
  if (ComPtr<ILayer> header = layer.GetCaption()) {
    // The guard must exist before LocateForDetail moves the header, and must outlive the recursive
    // call, which reads the header's current record. Each level of headers adds its own guard, and
    // a header key "7(N);" followed by a detail key "2(L);" gives "7(N);2(L);".
    const TPositionGuard keep(*header->GetData(), true);
    header->LocateForDetail(&layer);
    key = LayerRecordNatKey(*header);
  }
  AppendOwnKey(layer, key);
  return key;
}

void TLayerRecordImportControlCreateNatKeys::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kCache});
  auto table = std::make_unique<TStaticSet>();
  table->AddField("NAT_KEY", FieldType::String, kNatKeySize, true);
  table->AddField("COUNT", FieldType::Integer, 0, true);
  table->Open();
  SetValueByPath(params->Get_Value(kCache), kNatKeysCachePath,
                 Variant(GetOwningDataSetAdapter(GetProjectServer().Get(), std::move(table))));
}

void TLayerRecordImportControlDeleteNatKeys::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kCache});
  const Variant cache = params->Get_Value(kCache);
  TStaticSet* table = CachedTable(cache);
  if (!table) return;
  // The pointer is borrowed from the adapter in the cache, so closing comes first; once the path
  // is Null the table may be gone.
  table->Close();
  SetValueByPath(cache, kNatKeysCachePath, Variant::Null());
}

void TLayerRecordImportControlGetNatKeys::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kCache});
  const Variant table = GetValueByPath(params->Get_Value(kCache), kNatKeysCachePath);
  // The cached value itself is handed out, with DataSetOfValue serving only as the test. A value
  // that is no dataset becomes a nil interface.
  params->Set_Value("ДанныеНатКлючей", DataSetOfValue(table) ? table : Variant(ComPtr<IUnknown>()));
}

void TLayerRecordImportControl::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", kCache});
  TStaticSet* table = CachedTable(params->Get_Value(kCache));
  if (!table)
    throw EBaseException(ClassName(), ClassName() + ".Perform: В кэше отсутвуют данные натуральных ключей!",
                         "Perform");
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) throw EBaseException(ClassName(), "Параметр \"Слой\" не содержит слоя", "Perform");
  const std::string key = LayerRecordNatKey(*layer);
  // The field follows the table's current record, so this one reference serves both the row found
  // by Locate and the row added by Append.
  TField& count = table->FieldByName("COUNT");
  if (table->Locate("NAT_KEY", Variant(key))) {
    table->Edit();
    count.SetAsInteger(count.AsInteger() + 1);
    table->Post();
    return;
  }
  // The new row stays pending until Post, which is why a key that fails to fit has to be cancelled
  // before the error leaves.
  table->Append();
  try {
    table->FieldByName("NAT_KEY").SetAsString(key);
  } catch (const std::exception& e) {
    // A cut key would count different records as one: the record is refused by name instead.
    table->Cancel();
    throw EBaseException(ClassName(),
                         "Натуральный ключ записи слоя " + layer->GetDescription()->Get_Alias() + " " + key +
                             " не помещается в таблицу ключей: " + e.what(),
                         "Perform");
  }
  count.SetAsInteger(1);
  table->Post();
}

void RegisterLayerRecordImportControl() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.КонтрольИмпортаЗаписейСлоев.СоздатьДанныеНатКлючей",
                                MakeCom<TLayerRecordImportControlCreateNatKeys>());
  registrator->RegisterInstance("Платформа.КонтрольИмпортаЗаписейСлоев.УничтожитьДанныеНатКлючей",
                                MakeCom<TLayerRecordImportControlDeleteNatKeys>());
  registrator->RegisterInstance("Платформа.КонтрольИмпортаЗаписейСлоев.ПолучитьДанныеНатКлючей",
                                MakeCom<TLayerRecordImportControlGetNatKeys>());
  registrator->RegisterInstance("Платформа.КонтрольИмпортаЗаписейСлоев", MakeCom<TLayerRecordImportControl>());
}

}  // namespace mv
