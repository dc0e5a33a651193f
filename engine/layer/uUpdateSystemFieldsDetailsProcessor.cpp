/*
 * Carries a header's changed field values into rows of its details and runs update queries for
 * those already saved. A run collects the query's parameters whose new and previous values differ,
 * and ends at once without any. It then walks either the layer's own rows or the details of the
 * header record, recursing into deeper details and writing the values in memory. The IDs and row
 * versions gathered on the way feed the modify queries, which are generated once, after the walk.
 */
#include "engine/layer/uUpdateSystemFieldsDetailsProcessor.h"

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/layer/uOwnDetailFields.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uDataSetStatements.h"

namespace mv {

namespace {

// Values are compared as text, and null is told apart from an empty string: null to "" is a
// change, null to null is not.
bool Differs(IQueryParam& param, RecBuf data, RecBuf oldData) {
  const bool null = param.IsNull(data);
  if (null != param.IsNull(oldData)) return true;
  return !null && param.AsString(data) != param.AsString(oldData);
}

// The detail fields of `layer` of the kind, in description order.
std::vector<std::string> DetailsOfKind(ILayer& layer, int32_t kind) {
  std::vector<std::string> names;
  for (TOwnDetailField& detail : OwnDetailFields(*layer.GetDescription()->Fields()))
    if (detail.kind == kind) names.push_back(std::move(detail.name));
  return names;
}

// Shows every row of the data for the time of the walk.
class TAllRows {
 public:
  // Without the reset, rows hidden by a filter or range would miss the new values; the destructor
  // gives the earlier view back.
  explicit TAllRows(TStaticSet& data) : data_(data) {
    data.PushView();
    data.ResetView(ViewReset::Filter | ViewReset::Range);
  }
  ~TAllRows() { data_.PopView(); }

 private:
  TStaticSet& data_;
};

}  // namespace

// One run of the processor: the changed parameters, and the rows listed for the cascade.
class TUpdateSystemFieldsDetailsProcessor::TWalk {
 public:
  TWalk(TUpdateSystemFieldsDetailsProcessor& owner, IUpdateQuery* query, RecBuf data, RecBuf oldData)
      : owner_(owner), query_(query), data_(data), oldData_(oldData) {
    // A query that does not offer its fields leaves the list empty, and Run then does nothing.
    if (auto fields = QueryAs<ITableRecordFieldsUpdateQuery>(query))
      for (int32_t i = 0; i < fields->GetFields()->Count(); ++i)
        if (auto param = QueryAs<IQueryParam>(fields->GetFields()->Value(i).Get()); param && Differs(*param, data, oldData))
          changed_.push_back(param);
    ILayer& layer = owner.layer_;
    // Row versions are listed and raised only while this property is empty and the starting
    // layer's data has the field; the choice holds for the whole run.
    versions_ = SystemProperties().Get("Платформа.ОтключитьКонтрольАктуальностиДанных").empty() &&
                layer.GetData()->FindField("RVersion");
  }

  void Run() {
    if (changed_.empty()) return;
    ILayer& layer = owner_.layer_;
    // Details are opened for the current record, so the cursor must first stand on the header's
    // row; if its ID is not found, nothing is walked.
    if (owner_.ownRows_) WalkOwnRows(layer);
    else if (layer.GetData()->Locate("ID", layer.GetData()->FindSector("ID").AsVariant(data_))) WalkDetails(layer);
    if (!ids_.empty()) RunCascade(layer);
  }

 private:
  void WalkOwnRows(ILayer& layer) {
    TStaticSet& rows = *layer.GetData();
    TAllRows all(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const bool pending = rows.GetUpdateStatus() != UpdateStatus::Unmodified;
      // A row with changes of its own takes the values but is not listed for the cascade, and its
      // details are not walked from here.
      if (pending) {
        WriteChanged(layer, rows);
        continue;
      }
      if (rows.FieldByName("ID").IsNull()) continue;
      WriteChanged(layer, rows);
      List(rows);
      WalkDetails(layer);
    }
  }

  // The details of the layer's current record.
  void WalkDetails(ILayer& layer) {
    // The first loop's details take the values, the second's only pass the walk on. With own rows
    // skipped these are Embedded and OwnQueries; otherwise OwnQueries and SavedByHeader.
    const bool skip = layer.GetSkipOwnRows();
    for (const std::string& name : DetailsOfKind(layer, skip ? DetailKind::Embedded : DetailKind::OwnQueries)) {
      ComPtr<ILayer> detail = DetailOf(layer, name);
      if (!detail) continue;
      if (!owner_.cachedDetails_ && !SameText(detail->GetDescription()->GetTableName(), layer.GetDescription()->GetTableName())) {
        // The cascade is generated for one layer, so IDs of another table must not join its list.
        // The new processor gathers its own and walks the deeper details itself, hence the
        // continue.
        MakeCom<TUpdateSystemFieldsDetailsProcessor>(*detail, false, true)->ProcessQuery(query_, data_, oldData_);
        continue;
      }
      WalkDetailRows(*detail);
    }
    for (const std::string& name : DetailsOfKind(layer, skip ? DetailKind::OwnQueries : DetailKind::SavedByHeader)) {
      ComPtr<ILayer> detail = DetailOf(layer, name);
      if (!detail) continue;
      TStaticSet& rows = *detail->GetData();
      TAllRows all(rows);
      for (rows.First(); !rows.Eof(); rows.Next()) WalkDetails(*detail);
    }
  }

  ComPtr<ILayer> DetailOf(ILayer& layer, const std::string& name) {
    if (!owner_.cachedDetails_) return layer.GetDetail(name, false, false);
    // A cached detail is looked up by the record's ID; without one the answer is empty and the
    // caller passes over the detail.
    const TField* id = layer.GetData()->FindField("ID");
    return id && !id->IsNull() ? layer.GetDetailByID(id->AsInteger(), name) : ComPtr<ILayer>();
  }

  void WalkDetailRows(ILayer& detail) {
    TStaticSet& rows = *detail.GetData();
    TAllRows all(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      if (rows.GetUpdateStatus() == UpdateStatus::Deleted) continue;
      // Read before WriteChanged, since posting the values can alter the status. A row without an
      // ID is neither written nor listed, yet its details are still walked.
      const bool pending = rows.GetUpdateStatus() != UpdateStatus::Unmodified;
      const bool hasID = !rows.FieldByName("ID").IsNull();
      if (hasID) WriteChanged(detail, rows);
      if (!pending && hasID) List(rows);
      WalkDetails(detail);
    }
  }

  // The changed values written into the current row, which is posted. The row is kept as it was
  // until the header's transaction ends: undone, it gets back its values, row version and status.
  void WriteChanged(ILayer& layer, TStaticSet& rows) {
    // Must come before Edit, so that what is kept is the row ahead of the write.
    RestoreWhenRolledBack(rows, *layer.GetCustomizer()->GetLayerQueryManager(), {rows.CurrentRecord()});
    rows.Edit();
    for (const ComPtr<IQueryParam>& param : changed_) {
      // A parameter with no field of its name in this layer is passed over.
      if (TField* field = rows.FindField(param->GetName()))
        WriteFieldValue(*field, param->IsNull(data_) ? Variant::Null() : param->GetParamData(data_));
    }
    rows.Post();
  }

  // The row goes into the cascade: marked saved, its ID listed, its row version listed and raised.
  void List(TStaticSet& rows) {
    rows.SetUpdateStatus(UpdateStatus::Unmodified);
    ids_ += rows.FieldByName("ID").AsString() + ",";
    if (!versions_) return;
    TField& version = rows.FieldByName("RVersion");
    // A null version counts as 0. For a row at version 4 the list gets "4," and the row itself 5.
    const int64_t value = version.IsNull() ? 0 : version.AsInteger();
    rversions_ += std::to_string(value) + ",";
    rows.Edit();
    WriteFieldValue(version, Variant(value + 1));
    rows.Post();
    // Set again because the edit just posted would leave the row marked as changed.
    rows.SetUpdateStatus(UpdateStatus::Unmodified);
  }

  void RunCascade(ILayer& layer) {
    // Needs at least one listed ID, which Run checks. Both lists end in a comma that is cut here:
    // "7,9," becomes "7,9".
    ids_.pop_back();
    if (!rversions_.empty()) rversions_.pop_back();
    ComPtr<IList> fields = MakeCom<TArrayList>();
    ComPtr<IParamValues> values;
    // Values are handed to the generator only when the layer's own rows take part; a null one goes
    // in as an empty string.
    if (owner_.ownRows_) values = MakeCom<TParamValues>();
    for (const ComPtr<IQueryParam>& param : changed_) {
      fields->Add(param);
      if (values) values->Set_AsString(param->GetName(), param->IsNull(data_) ? std::string() : param->AsString(data_));
    }
    ComPtr<IList> queries = GenerateModifySystemFieldsQuery(&layer, fields.Get(), values.Get(), rversions_, ids_);
    for (int32_t i = 0; queries && i < queries->Size(); ++i) {
      // Each generated query runs through its own processor, with the header's records as data,
      // and only if it says it can execute for them.
      ComPtr<IUpdateQuery> query = queries->Get(i).As<IUpdateQuery>();
      if (query && query->CanExecute(data_, oldData_)) query->GetProcessor()->ProcessQuery(query.Get(), data_, oldData_);
    }
  }

  TUpdateSystemFieldsDetailsProcessor& owner_;
  IUpdateQuery* query_;
  RecBuf data_, oldData_;
  std::vector<ComPtr<IQueryParam>> changed_;
  bool versions_ = false;
  std::string ids_, rversions_;
};

bool TUpdateSystemFieldsDetailsProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) {
  // The walk's state lives for this one call, so no IDs or changed parameters carry over to the
  // next.
  TWalk(*this, query, data, oldData).Run();
  return true;
}

}  // namespace mv
