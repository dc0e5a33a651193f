#include "engine/manager/uMetadataCache.h"

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr int kNameSize = 1024;  // characters
constexpr LocateOptions kAnyCase{.caseInsensitive = true};
}  // namespace

TMetadataCache::TMetadataCache() {
  columns_.AddField("Table", FieldType::String, kNameSize);
  columns_.AddField("Field", FieldType::String, kNameSize);
  columns_.SetOptions(columns_.Options() & ~SetOptions::CachedUpdates);
  columns_.Open();
  columns_.SetIndexFieldNames("Table;Field");
}

bool TMetadataCache::FieldExists(const std::string& fieldName, const std::string& tableName) {
  return columns_.Locate("Table;Field", Variant::MakeArray({Variant(tableName), Variant(fieldName)}), kAnyCase);
}

void TMetadataCache::LoadTable(const std::string& tableName, IQueryManager* manager) {
  if (columns_.Locate("Table", Variant(tableName), kAnyCase)) return;
  // The name comes from metadata: it is checked and quoted, never pasted as it is.
  const std::string sql = "/*Checking fields in DB*/ SELECT * FROM " + QuoteIdentifier(tableName) + " WHERE 2=1";
  TStaticSet probe;
  manager->FetchInto(sql, {}, probe);
  for (int i = 0; i < probe.FieldCount(); ++i) {
    columns_.Append();
    columns_.FieldByName("Table").SetAsString(tableName);
    columns_.FieldByName("Field").SetAsString(probe.Fields(i).FieldName());
    columns_.Post();
  }
}

std::string TMetadataCache::FilterFieldList(const std::string& tableName, const std::string& fieldList,
                                            IQueryManager* manager) {
  LoadTable(tableName, manager);
  std::string result;
  for (const std::string& item : SplitText(fieldList, ',')) {
    const std::string name = Trim(item);
    if (name.empty()) continue;
    if (FieldExists(name, tableName)) {
      result += name + ",";
    } else {
      // A column the table lacks is read as a typed null under its own name; the name is
      // metadata pasted into SQL, so it must be a plain identifier.
      QuoteIdentifier(name);
      result += "cast(null as varchar(32)) " + name + ",";
    }
  }
  if (!result.empty()) result.pop_back();
  return result;
}

}  // namespace mv
