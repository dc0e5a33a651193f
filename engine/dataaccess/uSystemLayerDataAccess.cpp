/*
 * Serves the rows of system layers from one shared dataset, cache_, in which LayerRef tells the
 * layers apart. The first opening computes the column list and creates the cache; each opening
 * then narrows the cache to its layer, queries the table if that range is empty, copies the range
 * into the caller's dataset and loads the layer's extensions. ClearCache drops the cache and the
 * column list together, so the next opening builds both anew.
 */
#include "engine/dataaccess/uSystemLayerDataAccess.h"

#include <set>

#include "engine/dataaccess/uSqlNames.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayerExtensions.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kLayerRef = "LAYERREF";

// The columns of every system layer kept in `table`.
constexpr const char* kColumnsQuery =
    "select distinct dbname from LayerFields where recordindex in (select ID from Layers where layertype between "
    "99000000 and 99999999 and TableName = ?) and fieldrole in (0,1,2)";

}  // namespace

void TSystemLayerDataAccess::OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest&) {
  if (!description)
    throw EIllegalArgumentException("TSystemLayerDataAccess", "TLayerDataAccess.OpenData: нет описания слоя", "OpenData");
  OpenSystemLayerData(*description, data);
}

void TSystemLayerDataAccess::ClearCache() {
  cache_.reset();
  columns_.clear();
}

void TSystemLayerDataAccess::CreateCache(const TSelectSource& layer) {
  TStaticSet names;
  GetQueryManager()->FetchInto(kColumnsQuery, {Variant(layer.tableName)}, names);
  // The layer's own columns of role 0 (the system columns of the table), then those of every
  // system layer of the table.
  std::set<std::string> columns{kLayerRef};
  // Upper-casing before the insert merges spellings such as "Name" and "NAME", and the set's
  // sorting makes the list independent of the order in which the fields come. Each name is checked
  // here because it goes into the statement text.
  const auto addColumns = [&columns](const std::string& commaList) {
    for (const std::string& column : SplitText(commaList, ','))
      if (!Trim(column).empty()) columns.insert(CheckSqlName(UpperCase(Trim(column)), "column"));
  };
  for (const TSelectField& field : layer.fields)
    if (field.fieldRole == 0) addColumns(field.dbName.empty() ? field.fieldName : field.dbName);
  for (names.First(); !names.Eof(); names.Next()) addColumns(names.Fields(0).AsString());
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ",") + column;
  if (ComPtr<IMetadataCache> metadata = GetCurrentMetadataCache())
    list = metadata->FilterFieldList(layer.tableName, list, GetQueryManager().Get());
  // LoadRows builds its select from columns_, so the list must be stored first. The load for
  // LayerRef -1 gives the cache its columns; the rows of the opened layers are added by
  // OpenSystemLayerData.
  columns_ = list;
  cache_ = LoadRows(layer, -1);
  cache_->SetIndexFieldNames(kLayerRef);
}

std::unique_ptr<TStaticSet> TSystemLayerDataAccess::LoadRows(const TSelectSource& layer, int32_t layerRef) {
  const std::string sql = "/*Загрузка системного слоя " + layer.alias + "*/\r\nselect --+ FIRST_ROWS \r\n" + columns_ +
                          "\r\nfrom " + CheckSqlTableName(layer.tableName) + "\r\nwhere LayerRef = ?";
  auto rows = std::make_unique<TStaticSet>();
  GetQueryManager()->FetchInto(sql, {Variant(layerRef)}, *rows);
  return rows;
}

void TSystemLayerDataAccess::OpenSystemLayerData(ILayerDescription& description, TStaticSet& data) {
  if (!GetQueryManager())
    throw EBaseException("TLayerDataAccess", "TLayerDataAccess.OpenData: объект не соединён с базой данных",
                         "OpenData");
  const TSelectSource layer = SelectSourceOf(description);
  if (!cache_) CreateCache(layer);
  if (GetCurrentMetadataCache()) ValidateLayerFieldsAgainstTable(description, GetQueryManager().Get(), true);
  cache_->SetScope({Variant(layer.id)});
  try {
    // An empty range is taken to mean that the layer has not been read yet, so a layer without
    // rows in the table is queried at each opening.
    if (cache_->RecordCount() == 0) {
      std::unique_ptr<TStaticSet> rows = LoadRows(layer, layer.id);
      cache_->GroupData(rows.get(), "keys=*;insert=true;default=true");
    }
    data.Close();
    data.Open();
    data.GroupData(cache_.get(), "keys=*;$updatestatus=0;" + BuildFieldMapping(layer, false, nullptr));
  } catch (...) {
    // The range has to be lifted on failure too, or the shared cache would stay narrowed to this
    // layer.
    cache_->CancelRange();
    throw;
  }
  cache_->CancelRange();
  // The extensions read through the layer dataset: it gets our query manager for the call.
  ComPtr<IQueryManager> previous = data.QueryManager();
  data.SetQueryManager(GetQueryManager());
  try {
    LoadLayerExtensions(LayerExtensionKind::SystemData, data, layer.alias, false);
  } catch (...) {
    // The dataset belongs to the caller, so its own query manager is put back on failure as well.
    data.SetQueryManager(previous);
    throw;
  }
  data.SetQueryManager(previous);
}

}  // namespace mv
