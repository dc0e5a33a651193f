/*
 * Checks the layer fields bound to applied types: whether their columns can store the type,
 * whether their values fit the mask and whether natural keys are up to date. One controller finds
 * the types, settles the options and walks the layer descriptions, handing each type of each layer
 * to CheckLayer; the other gives CheckLayer the caller's own data. CheckLayer looks at columns
 * first, then reads the values in one pass. Corrections go into the open data or, after the pass,
 * out as SQL. A correcting run over layers sits in one update bracket that is kept only when
 * everything returned normally.
 */
#include "devtools/checks/uAppTypeChecks.h"

#include <algorithm>
#include <map>
#include <set>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uBlockDescriptorFields.h"
#include "devtools/designer/uDesignerFieldRules.h"
#include "devtools/designer/uLayerDataTransfer.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uNaturalKeyRecalculation.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uGridSelectionItf.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCrLf = "\r\n";

// The name finds the field in open data; the column is what SQL and the column check use. The
// column may be a comma-separated list, and it is empty when the caller's own data is checked.
struct TCheckedField {
  std::string name;
  std::string column;
};

// One description row of a type. The mask is used only when the base type is 22.
struct TTypeRow {
  int baseType = 0;
  std::string mask;
};

using TColumnCache = std::map<std::string, std::optional<std::vector<TTableColumn>>, TextLessNoCase>;

int32_t IntParam(IParamValues& params, std::string_view name, int32_t byDefault) {
  return params.HasValue(name) ? OptionalIntParam(params, name, byDefault) : byDefault;
}

// The dialog's numbers count when above 0 (or, for the three flags so marked, when not 0).
bool Counts(IVariables& answers, std::string_view name, bool nonZero = false) {
  if (!answers.Has(name)) return false;
  const Variant value = answers.Get(name);
  if (value.IsNull()) return false;
  const double number = value.AsDouble();
  // With nonZero a negative number counts too. The maximum length needs this: -3 asks for the
  // first three characters and would be dropped by the comparison with 0.
  return nonZero ? number != 0 : number > 0;
}

// An absent answer and a null both give 0; negative numbers pass unchanged.
int32_t DialogInt(IVariables& answers, std::string_view name) {
  return answers.Has(name) && !answers.Get(name).IsNull() ? answers.Get(name).AsInt32() : 0;
}

ComPtr<ILayer> OpenLayer(ILayersManager& manager, const std::string& alias, uint8_t options, IVariables* context) {
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(alias), options);
  layer->Open(context, false);
  return layer;
}

// Builds the pair of variables by which a layer is restricted on opening: the value under the
// field's name and the operator under the same name with a suffix. With "in" the value is a list,
// such as "30,31" for ParentId.
ComPtr<IVariables> Restriction(const std::string& field, const std::string& value, const std::string& op) {
  auto context = MakeCom<TVariables>();
  context->Set("$Layer." + field, Variant(value));
  context->Set("$Layer." + field + ".Ограничение", Variant(op));
  return context;
}

// "BLOB1" passes, while "BLOB" and "BLOBDATA" do not. The size test comes first because it keeps
// column[4] within the text.
bool IsBlobColumnList(const std::string& column) {
  return column.size() > 4 && SameText(column.substr(0, 4), "BLOB") && column[4] >= '0' && column[4] <= '9';
}

// The system property that switches reference checks off while values are corrected by SQL,
// cleared however the check ends.
class TReferenceControlOff {
 public:
  explicit TReferenceControlOff(bool on) : on_(on) {
    if (on_) SystemProperties().Set(kNoReferenceControlProperty, "1");
  }
  // The property is cleared, not set back to an earlier value, so the lifetimes of two such
  // objects must not overlap.
  ~TReferenceControlOff() {
    if (on_) SystemProperties().Set(kNoReferenceControlProperty, "");
  }
  // A copy would clear the property at its own end while the first object still relies on it.
  TReferenceControlOff(const TReferenceControlOff&) = delete;
  TReferenceControlOff& operator=(const TReferenceControlOff&) = delete;

 private:
  bool on_;
};

// The rules of one type for one run: the effective minimum and the classifier mask come from the
// type's description rows unless the run set the lengths itself.
TMaskRules MaskRulesOf(const TAppTypeCheckOptions& options, const std::vector<TTypeRow>& rows) {
  TMaskRules rules;
  rules.conversionType = options.conversionType;
  rules.maximum = options.maximum;
  // Makes a mask of the given length to go with the minimum: 3 gives ">aaa". A minimum of 0 or
  // less leaves the mask as it was.
  auto setMinimum = [&rules](int minimum) {
    rules.minimum = minimum;
    if (minimum > 0) rules.classifierMask = ">" + std::string(static_cast<size_t>(minimum), 'a');
  };
  // Applied before the rows are read, so that the run's minimum also holds when there are none, as
  // in the check of a caller's data.
  if ((options.conversionType == 2 || rules.classifierMask.empty()) && options.minimum > 0) setMinimum(options.minimum);
  for (const TTypeRow& row : rows) {
    // Type 3 has no minimum whatever the rows say. A row's own mask is consulted only when the run
    // set no minimum and the type is neither 2 nor 3.
    if (options.conversionType == 3) {
      rules.minimum = 0;
    } else if (options.minimum != 0 || options.conversionType == 2) {
      setMinimum(options.minimum);
    } else if (row.baseType == 22 && !row.mask.empty()) {
      const int length = ClassifierMaskLength(row.mask);
      // The longest mask wins: lengths 3 and 5 give a minimum of 5 and the second mask. Of equal
      // lengths the first row's mask stays.
      if (length > rules.minimum) {
        rules.minimum = length;
        rules.classifierMask = row.mask;
      }
    }
  }
  return rules;
}

// Raises on settings that contradict each other and, for type 2, fills in the parsed format.
// CheckLayer calls it before it touches columns or data, so bad settings change nothing in that
// layer.
void ValidateRules(TMaskRules& rules, const std::string& format) {
  const int maximum = rules.MaximumLength();
  // A maximum of 0 means no limit and takes no part in the comparisons.
  if (maximum > 0 && rules.minimum > maximum)
    throw EBaseException("TCheckAppTypeFieldController",
                         "Минимальная (или рассчитанная по контексту) длина маски больше максимальной заданной");
  if (rules.conversionType != 2) return;
  if (format.empty()) throw EBaseException("TCheckAppTypeFieldController", "Не задана строка форматирования маски");
  rules.format = ParseMaskFormat(format);
  // The number of elements is compared with both limits: "3,'-',2,1" has four, so a minimum of 5
  // raises, and so does a maximum of 3.
  const int elements = static_cast<int>(rules.format.elements.size());
  if (elements == 0) throw EBaseException("TCheckAppTypeFieldController", "Строка форматирования пуста");
  if (rules.minimum > 0 && elements < rules.minimum)
    throw EBaseException("TCheckAppTypeFieldController", "Строка форматирования меньше минимальной длины маски");
  if (maximum > 0 && elements > maximum)
    throw EBaseException("TCheckAppTypeFieldController", "Строка форматирования больше максимальной длины маски");
}

// The storage a type demands of its columns: 3 text, 2 number, 0 none.
int DemandedKind(const std::vector<TTypeRow>& rows) {
  // Text wins over number in whatever order the rows come: base types 5 and then a string type
  // give 3, and so does the reverse. A result of 0 makes CheckLayer skip the column check.
  int kind = 0;
  for (const TTypeRow& row : rows) {
    if (IsStringFieldType(row.baseType)) kind = 3;
    else if ((row.baseType == 2 || row.baseType == 4 || row.baseType == 5) && kind != 3) kind = 2;
  }
  return kind;
}

// Closes a bracket of the query manager: kept when the work in it succeeded, undone otherwise.
class TUpdatesBracket {
 public:
  // A null manager is allowed and makes the whole object idle; a run that only checks uses it so.
  explicit TUpdatesBracket(IQueryManager* queries) : queries_(queries) {
    if (queries_) queries_->BeginUpdates();
  }
  ~TUpdatesBracket() {
    if (!queries_) return;
    // The destructor may run while another exception is on its way, and one escaping from here
    // would end the program.
    try {
      // The error has to be marked before the bracket is closed, as the mark is what turns the
      // closing into an undo.
      queries_->SetUpdateError(true);
      queries_->EndUpdates();
    } catch (...) {
      // Undone either way; the failure that brought us here is the one reported.
    }
  }
  // Raises when the bracket could not be kept.
  void Keep() {
    // The pointer is given up before closing, so the destructor does not end the bracket a second
    // time, even if EndUpdates fails or raises.
    IQueryManager* queries = std::exchange(queries_, nullptr);
    if (queries && !queries->EndUpdates())
      throw EBaseException("TCheckAppTypeFieldController", "Исправления не сохранены: транзакция отменена");
  }
  // Two objects on one bracket would each try to end it.
  TUpdatesBracket(const TUpdatesBracket&) = delete;
  TUpdatesBracket& operator=(const TUpdatesBracket&) = delete;

 private:
  IQueryManager* queries_;
};

}  // namespace

std::vector<std::string> CheckedMaskCorrectionStatements(IQueryManager& queries, const TMaskRules& rules,
                                                         const TMaskSqlTarget& target) {
  // The table and column names become part of the statement text, so they are first held against
  // the columns the table really has.
  const std::vector<TTableColumn> columns = RequireTableColumns(queries, target.table);
  RequireColumn(columns, target.table, target.column);
  return MaskCorrectionStatements(rules, target);
}

// What one CheckLayer call needs to know about one type in one layer. For a caller's own data only
// the options and the field names are filled in, and the manager, layer and cache stay null.
struct TCheckAppTypeFieldController::TLayerCheck {
  ComPtr<ILayersManager> manager;
  // Borrowed: CheckLayers holds the owning pointer for as long as the check runs.
  ILayer* layer = nullptr;
  std::string alias;
  std::string table;
  int32_t layerID = 0;
  std::vector<TCheckedField> fields;
  std::vector<TTypeRow> typeRows;
  std::string typeAlias;
  TAppTypeCheckOptions options;
  // -1 and 0 stand for all versions, -2 for the current one; another value is the version's
  // number. ValuesContext turns it into restrictions.
  int32_t versionNumber = 0;
  // Shared by the layers of a run and keyed by table name without regard to case, so layers stored
  // in one table read its columns once.
  TColumnCache* columnCache = nullptr;
  std::string lengthFunction = "char_length";
  std::string recommendedColumn;  // the type's preferred column for a moved field
};

// Chooses a new column for each named field, has the descriptions renamed and then moves the data.
// The choice is finished for all fields before the first change, so running out of columns raises
// with nothing altered by this call.
void TCheckAppTypeFieldController::MoveFieldsToSuitableColumns(const TLayerCheck& check,
                                                               const std::vector<TTableColumn>& columns, int kind,
                                                               const std::vector<std::string>& fieldNames,
                                                               IQueryManager& queries) {
  // Find moves the current row, so the search works on a copy and leaves the layer's own
  // description where it stands.
  ComPtr<ILayerFieldsDescription> fields = check.layer->GetDescription()->Fields()->CloneFields();
  // Starts with the columns that the layer's fields already name. Each chosen column is added
  // below, so that two moved fields cannot be given the same one.
  std::vector<std::string> used = ColumnsNamedBy(*fields);
  std::vector<std::string> oldMap, newMap;
  for (const std::string& name : fieldNames) {
    if (!fields->Find(name)) continue;
    TTransferField field{fields->Get_ID(), name, fields->Get_FieldRole(), kind, fields->Get_FieldSize(),
                         fields->Get_DBName()};
    const std::string column = FindSubstituteColumn(columns, field, used, check.recommendedColumn, 1);
    if (column.empty())
      throw EBaseException(ClassName(), "Нет свободных полей для переноса поля " + name + " в слое " + check.alias);
    used.push_back(column);
    // Both maps are keyed by field name and grow together, for example "Код=STRFIELD11" in the old
    // one and "Код=STRFIELD12" in the new one. The transfer needs both to know where a value comes
    // from and where it goes.
    oldMap.push_back(name + "=" + field.dbName);
    newMap.push_back(name + "=" + column);
    WriteOutputLine("Данные из поля слоя " + name + " переносятся в поле БД " + column);
  }
  if (newMap.empty()) return;
  // Filled by UpdateFieldDBNames and then handed to the transfer with the request, which is why
  // the renaming has to come first.
  TStatementQueue describe;
  const std::string report =
      UpdateFieldDBNames(*check.manager, check.alias, JoinText(newMap, ","),
                         (check.options.checks & AppTypeCheck::DescriptorExtensions) != 0, describe);
  if (!report.empty()) WriteOutputLine(report);
  TTransferRequest request;
  request.alias = check.alias;
  request.oldTable = check.table;
  request.noQuestions = true;
  request.oldMap = JoinText(oldMap, ",");
  request.newMap = JoinText(newMap, ",");
  request.queue = &describe;
  TransferLayerData(queries, nullptr, request);
  // Read by Execute, which refreshes the manager's cache once the run has been kept.
  fieldsMoved_ = true;
}

void TCheckAppTypeFieldController::ResetOutputWindow() {
  // The window is looked up once and reused. If the server offers none, the pointer stays null and
  // WriteOutputLine drops its lines, so the check also runs without a window.
  if (!output_) output_ = QueryAs<IABLOutPut>(GetProjectServer());
  if (!output_) return;
  output_->Show();
  output_->Clear();
}

void TCheckAppTypeFieldController::WriteOutputLine(const std::string& line) {
  if (output_) output_->Write(line + kCrLf);
}

namespace {

// The layer context's list of the columns its select reads.
constexpr const char* kColumnsToRead = "СписокПолейДляВыборки";

// The columns a reading pass over the checked fields needs: the ID, the version (the SQL
// correction restricts to the first one read) and the checked columns; empty, so that the layer
// reads all, when a field is not one plain column.
std::string ColumnsToRead(ILayer* layer, const std::vector<TCheckedField>& checked) {
  if (!layer) return "";
  std::string columns = "ld.ID";
  ILayerFieldsDescription& described = *layer->GetDescription()->Fields();
  // Find has placed the description on this field, so the role read next belongs to it; a field
  // with a negative role is not selected.
  if (described.Find("LayerVersion") && described.Get_FieldRole() >= 0) columns += ",ld.LayerVersion";
  for (const TCheckedField& field : checked) {
    // One unfit field gives up the whole list, since a partial list would leave that field unread.
    // Otherwise the result looks like "ld.ID,ld.LayerVersion,ld.STRFIELD11".
    if (!IsSqlName(field.column) || !described.Find(field.name) || !SameText(described.Get_DBName(), field.column))
      return "";
    columns += ",ld." + field.column;
  }
  return columns;
}

ComPtr<IVariables> ValuesContext(int32_t versionNumber) {
  auto context = MakeCom<TVariables>();
  // -1 and 0 lift the version restriction and other numbers name a version. For -2 neither
  // variable is set, which leaves the layer's choice of the current version.
  if (versionNumber == -1 || versionNumber == 0) context->Set("$Version.ВыбратьБезОграничений", Variant(1));
  else if (versionNumber != -2) context->Set("$Version.ВерсияДанных", Variant(versionNumber));
  context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
  context->Set("$BudgetRef", Variant(-1));
  return context;
}

// Tells whether the stored natural key of the current record of a layer differs from the one its
// fields give now. The record is left as it was: the key is computed into it and the stored key
// put back. A layer without a natural key has no record whose key would change.
class TNaturalKeyProbe {
 public:
  explicit TNaturalKeyProbe(ILayer& layer) : layer_(layer) {}

  // Raises when the key cannot be computed; the query is made on first need.
  bool KeyWouldChange() {
    // A flag of its own is needed because a null query is a valid result: a layer without a
    // natural key would otherwise be asked again for each record. It is set before the call, so a
    // failing creation is reported for one record and not repeated.
    if (!made_) {
      made_ = true;
      query_ = CreateNaturalKeyQuery(layer_);
    }
    if (!query_) return false;
    TStaticSet& data = *layer_.GetData();
    const RecBuf record = data.CurrentRecord();
    const TSector key = data.Relation().SectorAt(query_->GetNaturalKeySector().AsInt32());
    // The Variant keeps null apart from an empty value for putting back, while the text serves for
    // the comparison.
    const Variant stored = key.AsVariant(record);
    const std::string storedText = key.AsString(record);
    bool changed = false;
    try {
      // The same record is source and target, so the key is written over the stored one without an
      // edit of the data.
      query_->GetProcessor()->ProcessQuery(query_.Get(), record, record);
      changed = key.AsString(record) != storedText;
    } catch (...) {
      // Put back on failure as well: the caller logs the error and goes on with the next record.
      PutBack(key, record, stored);
      throw;
    }
    PutBack(key, record, stored);
    return changed;
  }

 private:
  static void PutBack(const TSector& key, RecBuf record, const Variant& stored) {
    // Null is restored by clearing, so that it does not turn into a value.
    if (stored.IsNull()) key.Clear(record);
    else key.SetVariant(record, stored);
  }

  ILayer& layer_;
  bool made_ = false;
  ComPtr<ICalculateNauralKeyQuery> query_;
};

}  // namespace

void TCheckAppTypeFieldController::UpdateNaturalKeys(ILayer& layer, IVariables* context, const std::string& alias,
                                                     int64_t records, bool correct) {
  WriteOutputLine("Натуральный ключ требуется обновить в " + std::to_string(records) + " записях слоя");
  // The number of outdated keys is reported in each case; only a correcting run goes on to renew
  // them.
  if (!correct) return;
  WriteOutputLine("Запуск обновления натуральных ключей в слое " + alias);
  // Corrections by SQL changed the stored values behind the open data: the keys are computed from
  // what is stored now.
  layer.Open(context, false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(&layer));
  // A record whose key cannot be computed must not keep the remaining ones from being updated.
  params->Set_AsBoolean("ОстановитьсяНаОшибке", false);
  if (output_) params->Set_AsItf("ОкноЛога", output_);
  CreateController("Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя")->Execute(params.Get());
  WriteOutputLine("Обновление натуральных ключей завершено");
}

// Checks one type in one layer, or the mask alone in a caller's data. Settings are validated
// first, then columns are examined and moved if asked, and then the values are read in a single
// pass that also counts outdated natural keys. SQL corrections follow the pass, and the key update
// comes last so that it works on corrected values.
void TCheckAppTypeFieldController::CheckLayer(const TLayerCheck& check, TStaticSet* callerData) {
  const TAppTypeCheckOptions& options = check.options;
  const bool maskCheck = options.checks & AppTypeCheck::Mask;
  TMaskRules rules = maskCheck ? MaskRulesOf(options, check.typeRows) : TMaskRules{};
  const int kind = (options.checks & AppTypeCheck::Columns) ? DemandedKind(check.typeRows) : 0;
  if (maskCheck) ValidateRules(rules, options.format);

  if (kind != 0 && check.layer) {
    ComPtr<IQueryManager> queries = check.layer->GetCustomizer()->GetLayerQueryManager();
    // A table that could not be read is cached too, as an empty entry, so it is not tried again
    // for the next layer.
    auto cached = check.columnCache->find(check.table);
    if (cached == check.columnCache->end())
      cached = check.columnCache->emplace(check.table, ReadTableColumns(*queries, check.table)).first;
    if (!cached->second) {
      WriteOutputLine("Не удалось открыть таблицу " + check.table + "!");
      // Ends the whole check of this type in this layer, values and keys included.
      return;
    }
    std::vector<std::string> unsuitable;
    for (const TCheckedField& field : check.fields) {
      // A field spread over several columns has no single column whose type could be compared.
      if (IsBlobColumnList(field.column) || field.column.find(',') != std::string::npos) continue;
      const TTableColumn* column = FindColumn(*cached->second, field.column);
      if (!column) {
        WriteOutputLine("Поле " + field.column + " не найдено в таблице " + check.table);
      } else if (!IsColumnCompatible(*column, kind, 0)) {
        // Only an existing column of the wrong kind puts the field on the list to be moved; a
        // missing column is merely reported.
        WriteOutputLine("Поле " + field.column + " не подходит для хранения значений прикладного типа " +
                        check.typeAlias);
        unsuitable.push_back(field.name);
      }
    }
    if (options.correct && !unsuitable.empty())
      MoveFieldsToSuitableColumns(check, *cached->second, kind, unsuitable, *queries);
  }

  const bool sqlCorrection = options.correct && options.directSql && !callerData;
  // Stays in force until the function returns, so it covers the natural key update as well as the
  // statements.
  TReferenceControlOff referenceControlOff(sqlCorrection);
  const bool checkKeys = (options.checks & AppTypeCheck::NaturalKeys) != 0;
  // With no value rule to apply and no keys to check, the layer's data is not opened at all.
  if (!(maskCheck && rules.ChecksValues()) && !checkKeys) return;

  ComPtr<ILayer> dataLayer;
  ComPtr<IVariables> context = ValuesContext(check.versionNumber);
  TStaticSet* data = callerData;
  // A caller's data is corrected in place even though its options say correct is false; that
  // option governs only layers opened here.
  const bool correctInPlace = callerData != nullptr || (options.correct && !options.directSql);
  if (!data || options.correct) {
    // A pass that only reads needs the checked columns, not the layer's system columns.
    const std::string columns = correctInPlace || checkKeys ? "" : ColumnsToRead(check.layer, check.fields);
    if (!columns.empty()) context->Set(kColumnsToRead, Variant(columns));
    try {
      dataLayer = OpenLayer(*check.manager, check.alias, 225, context.Get());
      data = dataLayer->GetData();
    } catch (const std::exception&) {
      // A layer that cannot be opened is reported and passed over, so the rest of the run
      // continues.
      WriteOutputLine("Ошибка при открытии данных слоя " + check.alias + "!");
      return;
    }
  }

  std::vector<TField*> fields;
  for (const TCheckedField& field : check.fields) fields.push_back(&data->FieldByName(field.name));
  // Kept per field rather than per record, since an SQL correction works on a whole column and is
  // needed only where a bad value was seen.
  std::vector<bool> bad(fields.size(), false);
  int64_t badValues = 0;
  bool corrected = false;
  std::optional<int32_t> firstVersion;
  std::optional<TNaturalKeyProbe> keys;
  // The probe needs a layer, so a caller's data gets none.
  if (checkKeys && dataLayer) keys.emplace(*dataLayer);
  int64_t keysToUpdate = 0;
  {
    // The inner block ends the guard before the key update below opens the layer's data anew.
    TPositionGuard position(*data, true);
    for (data->First(); !data->Eof(); data->Next()) {
      if (!firstVersion)
        if (const TField* version = data->FindField("LayerVersion"); version && !version->IsNull())
          firstVersion = static_cast<int32_t>(version->AsInteger());
      // A record whose checked fields are all null is not probed for its key.
      bool valueRead = false;
      for (size_t i = 0; i < fields.size(); ++i) {
        // Null is no bad value: it is neither counted nor padded.
        if (fields[i]->IsNull()) continue;
        valueRead = true;
        const std::string value = fields[i]->AsString();
        const int faults = maskCheck ? ClassifyMaskValue(rules, value) : 0;
        if (faults == 0) continue;
        ++badValues;
        bad[i] = true;
        if (!correctInPlace) continue;
        // Each value is posted at once, so the key probe further down computes from the corrected
        // fields.
        data->Edit();
        fields[i]->SetAsString(CorrectMaskValue(rules, faults, value));
        data->Post();
        corrected = true;
      }
      if (!valueRead || !keys) continue;
      try {
        if (keys->KeyWouldChange()) ++keysToUpdate;
      } catch (const std::exception& e) {
        // A key that cannot be computed costs one line in the output, and the pass goes on.
        WriteOutputLine(NaturalKeyErrorText(*dataLayer, e.what()));
      }
    }
  }
  if (badValues > 0) {
    std::vector<std::string> badNames;
    for (size_t i = 0; i < fields.size(); ++i)
      if (bad[i]) badNames.push_back(check.fields[i].name);
    WriteOutputLine("Значения не соответствуют маске в " + std::to_string(badValues) + " записях слоя (поля " +
                    JoinText(badNames, ",") + ")");
  }
  if (badValues > 0 && sqlCorrection) {
    ComPtr<IQueryManager> queries = check.layer->GetCustomizer()->GetLayerQueryManager();
    queries->ResetParams();
    // Lies inside the bracket that Execute opened. An exception undoes this one first and then the
    // outer one on its way up.
    TUpdatesBracket bracket(queries.Get());
    try {
      for (size_t i = 0; i < fields.size(); ++i) {
        if (!bad[i]) continue;
        TMaskSqlTarget target{check.table, check.fields[i].column, check.layerID, std::nullopt, check.lengthFunction};
        // The version is taken from the data read, because for the current version (-2) the check
        // does not know its number. When all versions are checked, or no record had a version, the
        // statement is not restricted.
        if (check.versionNumber != -1 && check.versionNumber != 0) target.layerVersion = firstVersion;
        for (const std::string& statement : CheckedMaskCorrectionStatements(*queries, rules, target))
          queries->ExecQuery(statement);
      }
    } catch (const std::exception& e) {
      // The message is written here, where the layer is known from the lines before it, and the
      // exception still travels on to undo the run.
      WriteOutputLine(e.what());
      throw;
    }
    bracket.Keep();
  }
  // Only a layer opened here is committed; a caller's data keeps its posted changes for the caller
  // to deal with.
  if (corrected && options.correct && dataLayer) dataLayer->CommitUpdates(false);
  // A count above 0 implies that dataLayer is set, since the probe exists only together with it.
  if (keysToUpdate > 0) UpdateNaturalKeys(*dataLayer, context.Get(), check.alias, keysToUpdate, options.correct);
}

// Gathers the options from the parameters and, unless these already order a correction, from the
// dialog, whose answers then take precedence. False means that the user backed out and nothing is
// to be checked.
bool TCheckAppTypeFieldController::SettleOptions(IParamValues& params, TAppTypeCheckOptions& options) {
  options.conversionType = IntParam(params, "ТипПреобразованияМаски", 0);
  options.minimum = IntParam(params, "МинДлинаМаски", 0);
  options.maximum = IntParam(params, "МаксДлинаМаски", 0);
  if (params.HasValue("ФорматПреобразованияМаски")) options.format = params.Get_AsString("ФорматПреобразованияМаски");
  if (params.HasValue("Сборка")) options.versionSelection = params.Get_AsInteger("Сборка");
  // Bit 1 also searches nested assemblies, bit 2 limits the check to layers found in the assembly.
  if (params.HasValue("ВклПодчиненные") && params.Get_AsFloat("ВклПодчиненные") > 0) options.assemblyOptions |= 1;
  if (params.HasValue("ТолькоИзСборки") && params.Get_AsFloat("ТолькоИзСборки") > 0) options.assemblyOptions |= 2;
  const bool naturalKeys = params.HasValue("ПроверитьНК") && params.Get_AsBoolean("ПроверитьНК");

  if (params.HasValue("ВнестиИсправления") && params.Get_AsBoolean("ВнестиИсправления")) {
    options.checks = IntParam(params, "Проверять", 3);
    if (naturalKeys) options.checks |= AppTypeCheck::NaturalKeys;
    options.correct = true;
    // A run ordered by parameters ends here, so it shows neither the dialog nor the warning about
    // data loss.
    return true;
  }
  auto answers = MakeCom<TVariables>();
  answers->Clear();
  ExecABL(kAppTypeDialogBranch, kAppTypeDialogScript, {Variant(ComPtr<IVariables>(answers))}, false);
  // The script fills the variables it was handed. If this answer is missing, the dialog is taken
  // as cancelled.
  if (!answers->Has("ПровМаска")) return false;
  options.checks = 0;
  if (Counts(*answers, "ПровМаска")) options.checks |= AppTypeCheck::Mask;
  if (Counts(*answers, "ПровПоля")) options.checks |= AppTypeCheck::Columns;
  // A request made by parameter survives the dialog, although the other checks are set anew from
  // the answers.
  if (naturalKeys || Counts(*answers, "ПроверитьНК", true)) options.checks |= AppTypeCheck::NaturalKeys;
  if (Counts(*answers, "ПровПоляДескр", true)) options.checks |= AppTypeCheck::DescriptorExtensions;
  options.assemblyOptions = 0;
  if (answers->Has("Сборка")) {
    options.versionSelection = DialogInt(*answers, "Сборка");
    if (Counts(*answers, "ВклПодчиненные")) options.assemblyOptions |= 1;
    if (Counts(*answers, "ТолькоИзСборки")) options.assemblyOptions |= 2;
  } else {
    // Without an assembly the choice is between all versions (-1) and the current one (-2).
    options.versionSelection = Counts(*answers, "ВсеВерсии") ? -1 : -2;
  }
  options.directSql = Counts(*answers, "ОтклКонтр");
  if (Counts(*answers, "Исправить")) options.correct = true;
  // An answer that does not count leaves the value from the parameters in place, here and in the
  // next two lines.
  if (Counts(*answers, "МаскаТип")) options.conversionType = DialogInt(*answers, "МаскаТип");
  if (Counts(*answers, "МаскаМинДлина")) options.minimum = DialogInt(*answers, "МаскаМинДлина");
  if (Counts(*answers, "МаскаМаксДлина", true)) options.maximum = DialogInt(*answers, "МаскаМаксДлина");
  if (options.conversionType == 2) {
    // For type 2 the dialog's format replaces one given by parameter, even when the answer is
    // empty, which then raises.
    options.format = answers->Has("МаскаПреобразование") ? answers->Get("МаскаПреобразование").AsString() : "";
    if (options.format.empty()) throw EBaseException(ClassName(), ClassName() + ": Не задан шаблон для преобразования маски");
  }
  // Asked only when masks are to be corrected, since that overwrites stored values.
  if (options.correct && (options.checks & AppTypeCheck::Mask)) {
    const TDialogButton answer = GetDialogService()->Ask(TDialogRequest{
        "Предупреждение",
        "При неправильно заданной маске или настройке прикладных типов данная операция может привести к потере данных. "
        "Продолжить?",
        TDialogIcon::Warning, dbYes | dbNo});
    if (answer != dbYes) return false;
  }
  return true;
}

namespace {

bool AssemblyHoldsLayer(IAssemblyDef& assembly, const std::string& alias, bool subordinates, int depth) {
  // Assemblies nest by rows of the metadata; a cycle there must not hang the check.
  if (depth > 64) return false;
  ComPtr<IList> versions = assembly.GetVersions();
  // The assembly's own versions are searched before its children, so a direct hit needs no
  // descent. The starting assembly has depth 0, which makes 65 levels at most.
  for (int32_t i = 0; i < versions->Size(); ++i)
    if (auto entry = QueryAs<IVersionInAssemblyDef>(versions->Get(i)))
      if (ComPtr<IVersionDef> version = entry->Get_Version(); version && SameText(version->Get_LayerAlias(), alias))
        return true;
  if (!subordinates) return false;
  ComPtr<IList> children = assembly.GetSubAssemblies();
  for (int32_t i = 0; i < children->Size(); ++i)
    if (auto row = QueryAs<IAssemblyTreeEntity>(children->Get(i)))
      if (ComPtr<IAssemblyDef> child = row->Get_Child(); child && AssemblyHoldsLayer(*child, alias, true, depth + 1))
        return true;
  return false;
}

// The run's versions helper, made on first need (nothing when none can be made).
class TRunVersions {
 public:
  IVersionsHelper* Helper() {
    // Remembers the attempt and not just the result, so a helper that cannot be made is not tried
    // again for each layer.
    if (!tried_) {
      tried_ = true;
      try {
        helper_ = CreateVersionsHelper();
      } catch (const std::exception&) {
        helper_.Reset();
      }
    }
    return helper_.Get();
  }
  bool HasVersionInAssembly(const TAppTypeCheckOptions& options, bool versioned, const std::string& alias) {
    const int32_t selection = options.versionSelection;
    // 0, -1 and -2 are version choices and not assembly numbers, so they must not reach
    // FindAssembly.
    if (selection == 0 || selection == -1 || selection == -2 || !versioned || !Helper()) return false;
    ComPtr<IAssemblyDef> assembly = Helper()->FindAssembly(selection);
    return assembly && AssemblyHoldsLayer(*assembly, alias, options.assemblyOptions & 1, 0);
  }
  int32_t VersionNumber(const TAppTypeCheckOptions& options, bool versioned, const std::string& alias) {
    const int32_t selection = options.versionSelection;
    // A layer without versions gets -1, which ValuesContext turns into reading without a version
    // restriction.
    if (!versioned) return -1;
    if (selection == 0 || selection == -1 || selection == -2) return selection;
    // With no helper the assembly cannot be resolved, and the current version is checked instead.
    if (!Helper()) return -2;
    return Helper()->GetVersionFromAssembly(alias, selection);
  }

 private:
  bool tried_ = false;
  ComPtr<IVersionsHelper> helper_;
};

std::string VersionText(const TAppTypeCheckOptions& options, bool versioned, bool inAssembly, int32_t number) {
  const int32_t selection = options.versionSelection;
  if (selection == -2) return std::string(kCrLf) + "(текущая версия)";
  // An assembly was chosen. If it does not hold the layer, the text says that the current version
  // is checked.
  if (selection != 0 && selection != -1)
    return inAssembly ? std::string(kCrLf) + "(версия " + std::to_string(number) + ")"
                      : std::string(kCrLf) + "(текущая версия)";
  return versioned ? std::string(kCrLf) + "(все версии)" : std::string();
}

}  // namespace

namespace {

// The column the type prefers for a field that has to move; empty when the types layer has no
// such field or the type names none.
std::string RecommendedColumn(ILayer& types, int32_t typeID) {
  TStaticSet& rows = *types.GetData();
  const TField* column = rows.FindField("РекомендуемоеПоле");
  // Locate moves the current row of the types layer. This disturbs nobody, as Execute has finished
  // its own loop over it before the layers are walked.
  if (!column || !rows.Locate("ID", Variant(typeID))) return {};
  return Trim(column->AsString());
}

}  // namespace

// Walks the layer descriptions and runs CheckLayer for each requested type that a layer's fields
// use. A layer that cannot be created or customized is reported and skipped, whereas an exception
// from CheckLayer leaves the loop and undoes a correcting run.
void TCheckAppTypeFieldController::CheckLayers(const std::string& typeIDs, const std::vector<int32_t>& ids,
                                               ILayer& typeList, ILayer& typeRows, const std::string& aliases,
                                               const TAppTypeCheckOptions& options, IParamValues& params) {
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  ComPtr<ILayer> descriptions;
  if (params.HasValue("АлиасСлоя")) {
    const std::string layers = params.Get_AsString("АлиасСлоя");
    descriptions = OpenLayer(*manager, "Платформа.Слои.ОписанияСлоев", 1, Restriction("АлиасСлоя", layers, "in").Get());
    if (descriptions->GetData()->IsEmpty()) throw EBaseException(ClassName(), "Не найдено описание слоя " + layers);
  } else {
    descriptions = OpenLayer(*manager, "Платформа.Слои.ОписанияСлоев", 1, nullptr);
  }
  ResetOutputWindow();
  WriteOutputLine("Начало проверки прикладного типа " + aliases + kCrLf + kCrLf);

  // The function that counts characters has another name on database type 1; the name goes into
  // the correction statements.
  const std::string lengthFunction = manager->GetDBType(nullptr) == 1 ? "length" : "char_length";
  const std::set<int32_t> typeIDSet(ids.begin(), ids.end());
  TColumnCache columns;
  TRunVersions versions;
  TStaticSet& rows = *descriptions->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string alias = rows.FieldByName("АлиасСлоя").AsString();
    // Metadata layers are checked only when named.
    if (!params.HasValue("АлиасСлоя") && alias.rfind("Платформа.", 0) == 0) continue;
    // Tested on the description row first, which spares creating layers kept in other tables. The
    // created layer's own table name is tested again below.
    if (!IsTableOfLayerDataClass(rows.FieldByName("ТаблицаБД").AsString())) continue;
    ComPtr<ILayer> layer;
    try {
      layer = manager->CreateLayerEx(Variant(alias), 65);
    } catch (const std::exception&) {
      WriteOutputLine("Ошибка при создании слоя " + alias);
      continue;
    }
    ComPtr<ILayerDescription> description = layer->GetDescription();
    if (!IsTableOfLayerDataClass(description->GetTableName())) continue;

    // The fields bound to the types, by type.
    std::map<int32_t, std::vector<TCheckedField>> fieldsByType;
    ComPtr<ILayerFieldsDescription> fieldRows = description->Fields()->CloneFields();
    for (fieldRows->First(); !fieldRows->Eof(); fieldRows->Next()) {
      const int32_t role = fieldRows->Get_FieldRole();
      // Fields in other roles are left out even when they are bound to a requested type.
      if ((role == 0 || role == 1 || role == 2) && typeIDSet.count(fieldRows->Get_FieldTypeRef()))
        fieldsByType[fieldRows->Get_FieldTypeRef()].push_back({fieldRows->Get_FieldName(), fieldRows->Get_DBName()});
    }
    if (fieldsByType.empty()) continue;

    const bool versioned = description->Get_UseVersions() != 0;
    const bool inAssembly = versions.HasVersionInAssembly(options, versioned, alias);
    // Execute clears this bit when no assembly is chosen, as inAssembly is then false for each
    // layer and all would be skipped.
    if ((options.assemblyOptions & 2) && !inAssembly) continue;
    const int32_t number = versions.VersionNumber(options, versioned, alias);
    WriteOutputLine(std::string(kCrLf) + "Проверка слоя " + alias + VersionText(options, versioned, inAssembly, number));
    try {
      manager->ApplyAppliedTypes(*description, "-1");
      layer->Customize(0);
    } catch (const std::exception& e) {
      ShowWarning("PerformCustomizeLayer: ошибка при настройке слоя " + alias + kCrLf + e.what(), ClassName());
      continue;
    }
    for (int32_t id : ids) {
      auto bound = fieldsByType.find(id);
      if (bound == fieldsByType.end()) continue;
      TLayerCheck check;
      check.manager = manager;
      check.layer = layer.Get();
      check.alias = alias;
      check.table = description->GetTableName();
      check.layerID = layer->GetLayerID();
      check.fields = bound->second;
      check.options = options;
      check.versionNumber = number;
      check.columnCache = &columns;
      check.lengthFunction = lengthFunction;
      TStaticSet& types = *typeRows.GetData();
      for (types.First(); !types.Eof(); types.Next()) {
        // The rows of all requested types were opened together, so those of this type are picked
        // out here.
        if (types.FieldByName("ParentId").AsInteger() != id) continue;
        check.typeRows.push_back({static_cast<int>(types.FieldByName("БазовыйТип").AsInteger()),
                                  types.FieldByName("Маска").AsString()});
      }
      check.typeAlias = aliases;
      check.recommendedColumn = RecommendedColumn(typeList, id);
      // A type without description rows demands nothing of its fields, so there is nothing to
      // compare.
      if (!check.typeRows.empty()) CheckLayer(check, nullptr);
    }
  }
  WriteOutputLine(std::string(kCrLf) + kCrLf + "Проверка прикладных типов завершена.");
}

namespace {

// The types of the rows marked in the grid of applied types, each in double quotes, and how many
// marks there are; the current row's type alone when none is marked.
std::string SelectedTypeAliases(IGridSelection& grid, int& expected) {
  const int32_t marked = grid.SelectionCount();
  std::vector<std::string> aliases;
  grid.ForSelection([&](TStaticSet& rows) { aliases.push_back(rows.FieldByName("АлиасТипа").AsString()); });
  // The expected count stays as the caller set it, at 1 for the current row.
  if (marked == 0) return aliases.empty() ? std::string() : aliases.front();
  expected = marked;
  // The quotes keep each alias a separate item in the comma-separated list that the "in"
  // restriction receives.
  for (std::string& alias : aliases) alias = "\"" + alias + "\"";
  return JoinText(aliases, ",");
}

}  // namespace

void TCheckAppTypeFieldController::Execute(IParamValues* params) {
  std::string aliases = params->HasValue("АлиасПриклТипа") ? params->Get_AsString("АлиасПриклТипа") : "";
  // An alias given by parameter has to lead to exactly one type; a list that finds two raises
  // below.
  int expected = 1;
  if (aliases.empty()) {
    CheckRequiredParams(GetInternalObjectName(), params, {"Грид"});
    auto grid = QueryAs<IGridSelection>(params->Get_AsItf("Грид"));
    if (!grid) return;
    aliases = SelectedTypeAliases(*grid, expected);
  }
  if (Trim(aliases).empty()) {
    ShowWarning(GetInternalObjectName() + ": не задан алиас прикладного типа", ClassName());
    return;
  }
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  ComPtr<ILayer> types = OpenLayer(*manager, kAppTypesLayer, 1, Restriction("АлиасТипа", aliases, "in").Get());
  TStaticSet& typeData = *types->GetData();
  // A count that differs in either direction stops the run before the dialog appears, so a
  // mistyped alias is not silently passed over.
  if (typeData.RecordCount() != expected)
    throw EBaseException(ClassName(), "Найдены не все прикладные типы из: " + aliases);
  std::vector<int32_t> ids;
  std::vector<std::string> idTexts;
  for (typeData.First(); !typeData.Eof(); typeData.Next()) {
    ids.push_back(static_cast<int32_t>(typeData.FieldByName("ID").AsInteger()));
    idTexts.push_back(std::to_string(ids.back()));
  }
  const std::string typeIDs = JoinText(idTexts, ",");
  ComPtr<ILayer> typeRows = OpenLayer(*manager, kAppTypeRowsLayer, 1, Restriction("ParentId", typeIDs, "in").Get());
  // Without description rows there is no rule to check, and the user is not asked anything.
  if (typeRows->GetData()->IsEmpty()) return;

  TAppTypeCheckOptions options;
  if (!SettleOptions(*params, options)) return;
  // These choices name no assembly. Left set, the bit that limits the check to an assembly would
  // make CheckLayers skip every layer.
  if (options.versionSelection == -1 || options.versionSelection == -2) options.assemblyOptions = 0;

  // A correcting run is one transaction: a failure anywhere leaves the data as it was.
  ComPtr<IQueryManager> queries = options.correct ? manager->GetQueryManager() : nullptr;
  // Cleared for each run, since the controller may be executed again.
  fieldsMoved_ = false;
  TUpdatesBracket run(queries.Get());
  CheckLayers(typeIDs, ids, *types, *typeRows, aliases, options, *params);
  // Reached only when no layer raised; otherwise the bracket's destructor undoes the run. The
  // cache is refreshed after this, when the new columns are settled.
  run.Keep();
  // The descriptions read from now on must see the moved fields' new columns.
  if (fieldsMoved_) manager->RefreshCache();
}

// Applies a mask to data the caller holds open, with no layer, dialog or SQL involved. The
// settings come from the parameters alone, and bad values are rewritten in place.
void TCheckFieldMaskInDataController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Данные", "Поле"});
  const std::vector<std::string> names = ReadCommaList(Trim(params->Get_AsString("Поле")));
  if (names.empty()) throw EBaseException(ClassName(), ClassName() + ": Не заданы поля для преобразования");
  auto data = QueryAs<IStaticSet>(params->Get_Value("Данные").IfUnknown());
  if (!data) throw EBaseException(ClassName(), ClassName() + ": Не заданы данные для преобразования");
  TAppTypeCheckOptions options;
  options.checks = AppTypeCheck::Mask;
  options.correct = false;
  options.directSql = false;
  if (params->HasValue("ФорматПреобразованияМаски")) options.format = Trim(params->Get_AsString("ФорматПреобразованияМаски"));
  auto length = [params](std::string_view name) {
    // An empty text counts as 0, the same as a missing parameter.
    return params->HasValue(name) && !params->Get_AsString(name).empty() ? params->Get_AsInteger(name) : 0;
  };
  options.minimum = length("МинДлинаМаски");
  options.maximum = length("МаксДлинаМаски");
  // With neither a format nor a length there is nothing to apply, and the data stays untouched.
  if (options.format.empty() && options.minimum == 0 && options.maximum == 0) return;
  if (!options.format.empty()) {
    options.conversionType = 2;
  } else if (options.minimum < 0) {
    // A negative minimum asks for zeros on the right: -5 becomes type 1 with a minimum of 5, and
    // "12" turns into "12000". This sign has no such meaning when a format is given.
    options.conversionType = 1;
    options.minimum = -options.minimum;
  }
  TLayerCheck check;
  check.options = options;
  for (const std::string& name : names) check.fields.push_back({name, ""});
  // The manager, layer and column cache are null here. CheckLayer does not reach for them because
  // only the mask check is on and correct is false, so both must stay that way.
  CheckLayer(check, &data->DataSet());
}

}  // namespace mv
