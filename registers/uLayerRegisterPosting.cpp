// Posting documents into the register (TLayerRegister::ImportData, uLayerRegister.h): the
// difference each document makes, computed over whole row sets by grouping merges, is merged into
// the register's data.

#include <cmath>
#include <ctime>
#include <functional>

#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uSetScopes.h"
#include "registers/uLayerRegister.h"

namespace mv {

namespace {

// Turns the rows of an accounting layer into signed movements and merges them into the register's
// data, where new rows add their sums and withdrawn ones subtract them. ImportData chooses the
// path by import type. A recount reloads the balances first, while ordinary types go through
// PostScheme, which settles each document's type and states in ResolveDocument, walks to the
// detail rows in PostSource, builds grouping rules in PostOperations and hands them to DeltaStep.
// Events fired along the way may change the type, date, states, mapping, keys and filter, so these
// are read back after each event. The steps share the scratch sets in workSets_, which live until
// ImportData returns, and processedDocuments_, which records the documents already posted.
constexpr const char* kSender = "TLayer_Register";
constexpr const char* kDocumentStates = "Платформа.Состояния.СостоянияДокументов";
// Bounds the climb through owning layers in HeaderAlreadyPosted, so a chain that loops back on
// itself still ends after 64 steps.
constexpr int kMaxHeaderDepth = 64;

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The local calendar day counts here, so the default accounting date changes at local midnight
  // and not at UTC midnight.
  localtime_r(&now, &local);
  return local;
}

std::string TodayText() {
  const std::tm now = Now();
  char text[16];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return text;
}

std::string TodayCode() {
  const std::tm now = Now();
  // Each part gets its own decimal places: 5 March 2024 is 20240000 + 300 + 5 = 20240305, the form
  // DateCode returns as well.
  return std::to_string((now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday);
}

// An accounting date "YYYY.MM.DD" as yyyymmdd.
std::string DateCode(const std::string& text) {
  const std::string date = Trim(text);
  // Reads a run of digits by direct indexing and gives -1 at the first other character, which the
  // range checks below then reject.
  auto digits = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (date[i] < '0' || date[i] > '9') return -1;
      value = value * 10 + (date[i] - '0');
    }
    return value;
  };
  // The shape is tested before digits is called, because digits does not check the length itself.
  // A text of another shape gets -1 for all three parts and ends in the exception.
  const bool shaped = date.size() == 10 && date[4] == '.' && date[7] == '.';
  const int year = shaped ? digits(0, 4) : -1, month = shaped ? digits(5, 2) : -1, day = shaped ? digits(8, 2) : -1;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31)
    throw EBaseException(kSender, "Учётный регистр: неверная учётная дата \"" + text + "\" (ожидается ГГГГ.ММ.ДД)",
                         "ImportData");
  // "2024.03.05" becomes 2024 * 10000 + 3 * 100 + 5, that is "20240305".
  return std::to_string(year * 10000 + month * 100 + day);
}

// Commas outside quoted texts become ";" (all but one in the last position), so that an
// assignment list reads as grouping items.
std::string Semicolons(const std::string& text) {
  std::string out = text;
  // Holds the quote character that opened the current text, or 0 outside one. Only the same
  // character closes it, so A="x,'y",B=1 becomes A="x,'y";B=1, with the comma inside the quotes
  // kept.
  char quote = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',' && i + 1 < out.size()) {
      out[i] = ';';
    }
  }
  return out;
}

// Builds one summing assignment per field. For the fields A and B the sign "-" gives
// A=sum(-A),B=sum(-B), and an empty sign gives the plain sums; no fields give an empty rule.
std::string SumRule(const std::vector<std::string>& sums, const char* sign) {
  std::string rule;
  for (const std::string& sum : sums) rule += (rule.empty() ? "" : ",") + sum + "=sum(" + sign + sum + ")";
  return rule;
}

std::string AliasOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

// A layer without an ID field yields an empty text, so its key in processedDocuments_ is the alias
// and a comma alone.
std::string CurrentID(ILayer& layer) {
  TField* id = layer.GetData()->FindField("ID");
  return id ? id->AsString() : std::string();
}

// A parameter that no handler has set counts as a "no".
bool Answered(IParamValues& params, const char* name) {
  return params.HasValue(name) && params.Get_Value(name).AsBool();
}

// Appends the row's values (its old ones when asked) by field position; an inserted row has no
// old values and is skipped then.
void CopyRow(TStaticSet& from, TStaticSet& to, bool oldValues) {
  const UpdateStatus status = from.GetUpdateStatus();
  if (oldValues && status == UpdateStatus::Inserted) return;
  // An unmodified row has no separate loaded values, so its current values stand in for the old
  // ones.
  const bool loaded = oldValues && status != UpdateStatus::Unmodified;
  to.Append();
  // Fields are matched by position, so the target must begin with the source's fields in the same
  // order. Fields that AddMissingKeyFields appended at the end lie beyond the source's count and
  // stay empty.
  for (int i = 0; i < from.FieldCount() && i < to.FieldCount(); ++i) {
    TField& source = from.Fields(i);
    if (source.IsCalculated()) continue;
    to.Fields(i).SetValue(loaded ? source.OldValue() : source.Value());
  }
  to.Post();
}

}  // namespace

// What ResolveDocument decides for one document. The type is 0 for nothing to do, 2 to post, 3 to
// take back and post again, 5 to take back, or the caller's import type when the row's status and
// states do not settle it. The names are register states, not document states.
struct TLayerRegister::DocumentResolution {
  int32_t type = 0;
  std::string date;
  std::string newName;
  std::string oldName;
};

// --- the posting call -------------------------------------------------------------------------

bool TLayerRegister::ImportData(ILayer* layer, int32_t importType) {
  if (!layer) throw EIllegalArgumentException(kSender, "Учётный регистр: не задан слой для импорта", "ImportData");
  // Type 7 posts nothing and fires no event. It only sets the flag on the register.
  if (importType == 7) {
    flags_ |= kFullRewrite;
    return true;
  }
  if (!processedDocuments_) processedDocuments_ = std::make_unique<std::set<std::string>>();
  auto self = ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this));
  auto start = MakeCom<TParamValues>();
  start->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
  start->Set_Value("Регистр", Variant(self));
  start->Set_AsInteger("ТипИмпорта", importType);
  // The computed answer is only a default: a handler may overwrite it before it is read back
  // below, and so let a detail layer post although its header is covered, or stop one that would
  // post.
  start->Set_AsBoolean("ЗаголовокОбработан", HeaderAlreadyPosted(*layer));
  start->Set_AsString("АлиасСхемы", AliasOf(*layer));
  FireEvent("НачалоИмпорта", start.Get());
  if (Answered(*start, "ИмпортВыполнен") || Answered(*start, "ЗаголовокОбработан")) return false;
  // Read after the event, so a handler can direct the layer to the import scheme of another alias.
  const std::string schemeAlias = start->Get_AsString("АлиасСхемы");

  // A posting that fails leaves the register's data as it was before the call.
  TStaticSet& data = *internal_->GetData();
  TStaticSet before;
  OpenScratchLike(before, data);
  {
    // The filter is lifted and the view guarded so that the copy also takes rows the caller's
    // current view hides. Otherwise a rollback, which clears the data first, would lose them.
    TViewGuard view(data);
    data.SetFiltered(false);
    PumpChanges(before, data);
  }
  const uint32_t flagsBefore = flags_;
  // Empties the work sets on every way out, including the early return and an exception.
  // References handed out by WorkSet must not be kept beyond this call.
  struct FreeWorkSets {
    std::map<std::string, std::unique_ptr<TStaticSet>>& sets;
    ~FreeWorkSets() { sets.clear(); }
  } freeWorkSets{workSets_};
  try {
    if (importType == 6) {
      // The whole balance is reversed once per register object, however many layers follow with
      // type 6. The flag is set after the reversal has succeeded, and the rollback below restores
      // it, so a failed call is followed by a fresh reversal.
      if (!(flags_ & kBalanceReversed)) {
        ReverseWholeBalance();
        flags_ |= kBalanceReversed;
      }
      // With the old balance taken back, the layer is posted as a plain type 2 import. The closing
      // event reports 2 as well.
      importType = 2;
    }
    if (importType == 4) {
      Recount(*layer);
      CollapseDataToDifferences();
    } else {
      // Type 1 posts changes, so a layer with nothing pending ends here without the closing event.
      if (importType == 1 && !layer->GetUpdatesPending()) return false;
      PostScheme(*layer, importType, schemeAlias);
    }
  } catch (...) {
    TViewGuard view(data);
    data.SetFiltered(false);
    data.Clear();
    PumpChanges(data, before);
    flags_ = flagsBefore;
    throw;
  }
  // Taken before the closing event, so changes made by its handlers do not alter the returned
  // answer.
  const bool pending = internal_->GetUpdatesPending();
  auto end = MakeCom<TParamValues>();
  end->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
  end->Set_Value("Регистр", Variant(self));
  end->Set_AsInteger("ТипИмпорта", importType);
  FireEvent("ОкончаниеИмпорта", end.Get());
  return pending;
}

bool TLayerRegister::HeaderAlreadyPosted(ILayer& layer) {
  ComPtr<ILayer> header = layer.GetCaption();
  for (int depth = 0; header && depth < kMaxHeaderDepth; ++depth, header = header->GetCaption()) {
    const std::string alias = AliasOf(*header);
    // The key has the same form as the one PostScheme inserts, alias, comma and ID. Both places
    // must change together.
    if (processedDocuments_->contains(alias + "," + CurrentID(*header))) return true;
    // An owner whose own alias has an import scheme also counts, even when it has not been posted
    // yet, because its posting covers its details and a separate import of them would count the
    // same rows twice.
    ComPtr<IList> schemes = definition_->GetImportSchemes(alias);
    for (int32_t i = 0; i < schemes->Size(); ++i)
      if (SameText(QueryAs<ILayerRegisterImportDef>(schemes->Get(i))->GetLayerAlias(), alias)) return true;
  }
  return false;
}

void TLayerRegister::GetCurrentData(IVariables* context, int32_t importType) {
  ComPtr<IVariables> query = context ? ComPtr<IVariables>(context) : CoVariables::Create();
  std::string grouping = AllDimensionFields() + ",BudgetRef";
  // Types 4 and 6 keep document states in separate balance rows. Other types, such as the 5 used
  // by ReverseWholeBalance, get one row for all states of a combination.
  if (importType == 4 || importType == 6) grouping += ",DocStateRef";
  query->Set("$GroupBy.Fields", Variant(grouping));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Регистр", Variant(ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this))));
  params->Set_Value("Контекст", Variant(query));
  params->Set_AsInteger("ТипИмпорта", importType);
  FireEvent("ПолучитьТекущиеДанные", params.Get());
  // A handler that has supplied the data itself answers this parameter, and the opening is
  // skipped.
  if (!Answered(*params, "НеОткрыватьДанные")) Open(query.Get(), true);
}

// --- recount and reversal ---------------------------------------------------------------------

void TLayerRegister::Recount(ILayer& layer) {
  TStaticSet& data = *internal_->GetData();
  data.Clear();
  // The context goes into a new set of variables, because GetCurrentData writes its grouping into
  // the query it is given.
  ComPtr<IVariables> query = CoVariables::Create();
  query->Assign(context_.Get());
  GetCurrentData(query.Get(), 4);
  flags_ &= ~kExtraGrouping;
  const std::vector<std::string> sums = SumFields();
  // The sums are zeroed by editing the loaded rows, so the loaded balance remains as the old
  // value. With a balance of 100 and a layer that now posts 130, the row goes from 100 to 0 to
  // 130, and CollapseDataToDifferences later turns it into a movement of 30.
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    for (const std::string& sum : sums) data.FieldByName(sum).SetAsFloat(0);
    data.Post();
  }
  // A layer with the register's own alias already holds register rows, so it goes straight to
  // DeltaStep without an import scheme. Another layer goes through a nested ImportData, which
  // fires its own events and clears the work sets on return.
  if (SameText(AliasOf(layer), definition_->GetAlias())) {
    const std::string rule = "REG_DATE=" + TodayCode() + ";";
    DeltaStep(*layer.GetData(), false, AllDimensionFields() + ",DocStateRef,BudgetRef", rule, rule, 2);
  } else {
    ImportData(&layer, 2);
  }
  // Balance rows the layer did not touch are dropped: the changed ones are kept aside, the data
  // emptied (without deletions) and the changed ones put back with their changes.
  TStaticSet changed;
  OpenScratchLike(changed, data);
  {
    TViewGuard view(data);
    data.SetFiltered(false);
    data.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted);
    PumpChanges(changed, data);
  }
  data.Clear();
  PumpChanges(data, changed);
}

void TLayerRegister::ReverseWholeBalance() {
  // The balance is loaded into a second register object, so it does not mix with the movements
  // already collected in this one.
  ComPtr<TLayerRegister> balance = Create(definition_, 0);
  ComPtr<IVariables> query = CoVariables::Create();
  query->Assign(context_.Get());
  balance->GetCurrentData(query.Get(), 5);
  TStaticSet& rows = *balance->GetData();
  if (rows.IsEmpty()) return;
  const std::string rule = "REG_DATE=" + TodayCode();
  // Type 5 sends the loaded rows to the negative side of DeltaStep: a balance of 100 becomes a
  // movement of -100 dated today.
  DeltaStep(rows, false, "*", rule, rule, 5);
}

// Recounted balances become movements of their differences; a new combination keeps its values.
void TLayerRegister::CollapseDataToDifferences() {
  TStaticSet& data = *internal_->GetData();
  TStaticSet differences;
  OpenScratchLike(differences, data);
  const std::vector<std::string> sums = SumFields();
  for (data.First(); !data.Eof(); data.Next())
    WriteRow(differences, sums, data.GetUpdateStatus() != UpdateStatus::Inserted);
  // Clearing waits until the loop has read every row's status. The differences return as inserted
  // rows, which are saved whole, so no second difference is taken from them.
  data.Clear();
  data.PumpData(differences, UpdateStatus::Inserted);
  DropIndexLayer();
}

// --- documents --------------------------------------------------------------------------------

void TLayerRegister::PostScheme(ILayer& layer, int32_t importType, const std::string& schemeAlias) {
  // Exactly one scheme must fit. None or several is an error, because the code has no rule for
  // choosing between them.
  ComPtr<IList> schemes = definition_->GetImportSchemes(schemeAlias);
  if (schemes->Size() == 0)
    throw EBaseException(kSender, "Учётный регистр: нет схемы импорта, соответствующей данному слою", "ImportData");
  if (schemes->Size() > 1)
    throw EBaseException(kSender, "Учётный регистр: Более одной схемы импорта соответствует данному слою",
                         "ImportData");
  ComPtr<ILayerRegisterImportDef> scheme = QueryAs<ILayerRegisterImportDef>(schemes->Get(0));
  const std::string alias = AliasOf(layer);
  auto self = ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this));
  TStaticSet& rows = *layer.GetData();
  TSetUpdateBracket updating(rows);
  rows.SetFiltered(false);
  TViewGuard view(rows);
  // Deleted rows have to be visible here, as their earlier movements must be taken back.
  rows.SetUpdateRecordTypes(UpdateKinds::All);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Types 2, 3 and 5 take every row. For the other types an unmodified header is still taken if
    // one of its details has changed.
    const bool taken = rows.GetUpdateStatus() != UpdateStatus::Unmodified || importType == 2 || importType == 3 ||
                       importType == 5 || layer.HasChangedDetails("", -1);
    if (!taken) continue;
    const DocumentResolution resolution = ResolveDocument(layer, importType, *scheme);
    auto document = MakeCom<TParamValues>();
    document->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    document->Set_Value("Регистр", Variant(self));
    document->Set_AsInteger("ТребуетсяИмпорт", resolution.type);
    document->Set_AsString("ИмяСостояния", resolution.newName);
    document->Set_AsString("ИмяСостоянияПредыдущее", resolution.oldName);
    document->Set_AsString("УчетнаяДата", resolution.date);
    document->Set_AsString("Маппинг", scheme->GetMapping());
    FireEvent("НачалоИмпортаДокумента", document.Get());
    // The type, states, date and mapping come from the event's parameters and not from the
    // resolution, so that a handler's changes count. A document it handles itself, or sets to 0,
    // is skipped and not recorded as processed.
    const int32_t type = document->Get_AsInteger("ТребуетсяИмпорт");
    if (Answered(*document, "ИмпортВыполнен") || type == 0) continue;
    const std::string newName = document->Get_AsString("ИмяСостояния");
    const std::string oldName = document->Get_AsString("ИмяСостоянияПредыдущее");
    const std::string date = document->Get_AsString("УчетнаяДата");
    // Constants are replaced for each document anew, while its row is the current one.
    const std::string mapping = layer.ReplaceConstsInText(document->Get_AsString("Маппинг"));
    const int32_t newCode = newName.empty() ? 0 : definition_->GetStateCode(newName);
    const int32_t oldCode = oldName.empty() ? 0 : definition_->GetStateCode(oldName);
    ComPtr<IList> details = scheme->GetDetails();
    if (details->Size() == 0)
      throw EBaseException(kSender, "Учётный регистр: Не задано операций для импорта данных по слою " + alias,
                           "ImportData");
    for (int32_t i = 0; i < details->Size(); ++i) {
      auto detail = QueryAs<ILayerRegisterImportDetail>(details->Get(i));
      PostSource(layer, detail->GetName(), *detail, type, date, mapping, {}, newCode, oldCode);
    }
    // Recorded once all details have been posted, so that a later import of one of this document's
    // detail layers is refused by HeaderAlreadyPosted.
    processedDocuments_->insert(alias + "," + CurrentID(layer));
    auto finished = MakeCom<TParamValues>();
    finished->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    finished->Set_Value("Регистр", Variant(self));
    finished->Set_AsInteger("ТипИмпорта", type);
    finished->Set_AsString("ИмяСостояния", newName);
    FireEvent("ОкончаниеИмпортаДокумента", finished.Get());
  }
}

TLayerRegister::DocumentResolution TLayerRegister::ResolveDocument(ILayer& layer, int32_t importType,
                                                                   ILayerRegisterImportDef& scheme) {
  TStaticSet& rows = *layer.GetData();
  const UpdateStatus status = rows.GetUpdateStatus();
  DocumentResolution result{importType, TodayText(), {}, {}};
  TField* state = rows.FindField("DocStateRef");
  const int32_t current = state ? state->Value().AsInt32Or(0) : 0;
  const bool hasLoaded = status == UpdateStatus::Modified || status == UpdateStatus::Deleted;
  // Only a modified or deleted row has a separate loaded state. For other rows both states are the
  // current one, and without a state field both are 0.
  const int32_t loaded = state && hasLoaded ? state->OldValue().AsInt32Or(0) : current;
  auto names = MakeCom<TParamValues>();
  names->Set_Value("Регистр", Variant(ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this))));
  names->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  names->Set_AsString("СхемаИмпорта", scheme.GetLayerAlias());
  names->Set_AsString("ИмяСтарое", DocumentStateName(loaded));
  names->Set_AsString("Имя", DocumentStateName(current));
  FireEvent("ПолучитьИмяСостояния", names.Get());
  std::string oldName = names->Get_AsString("ИмяСтарое");
  std::string newName = names->Get_AsString("Имя");
  // If the document's state has not changed, a handler that supplied just the current name has in
  // effect supplied both.
  if (current == loaded && oldName.empty()) oldName = newName;

  // Here u stands for the old state and v for the new one, 0 meaning a state that makes no
  // movements. Without a state map both stay 1, so every state posts and the row's status alone
  // decides.
  int32_t u = 1, v = 1;
  ComPtr<IStringKeyMap> map = scheme.GetStateMap();
  if (map->Size() > 0) {
    // A name the map lacks, or one whose value is empty or not a number, gives 0 and is treated as
    // a state without movements.
    auto code = [&](const std::string& name) {
      if (!map->ContainsKey(name)) return 0;
      auto value = QueryAs<IValueBox>(map->Get(name));
      const std::string text = value ? Trim(value->Value().AsString()) : std::string();
      return text.empty() ? 0 : Variant(text).AsInt32Or(0);
    };
    u = code(oldName);
    v = code(newName);
  }
  if (u == 0 && v == 0) result.type = 0;
  // A deleted document has only its old state to take back, which import type 2 does not do.
  if (status == UpdateStatus::Deleted) {
    v = u;
    result.type = u != 0 && importType != 2 ? 5 : 0;
  } else if (status == UpdateStatus::Inserted) {
    // An inserted document has no earlier movements, so there is nothing for import type 5 to take
    // back.
    u = v;
    result.type = v != 0 && importType != 5 ? 2 : 0;
  } else if (v != u) {
    // From u=1 to v=0 the document is taken back (5), from 0 to 1 it is posted (2), and from 1 to
    // 2 it is taken back under the old state and posted under the new one (3).
    result.type = v == 0 ? 5 : u == 0 ? 2 : 3;
    // An import that only posts does not carry out a pure withdrawal, and one that only withdraws
    // does not carry out a pure posting.
    if ((importType == 2 && v == 0) || (importType == 5 && u == 0)) result.type = 0;
  }
  result.newName = definition_->GetStateName(v);
  result.oldName = definition_->GetStateName(u);
  return result;
}

std::string TLayerRegister::DocumentStateName(int32_t code) {
  if (auto known = stateNames_.find(code); known != stateNames_.end()) return known->second;
  std::string name;
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (manager && manager->GetLayerID(kDocumentStates, false) != -1) {
    ComPtr<ILayer> states = manager->CreateLayerEx(Variant(kDocumentStates), 1);
    ComPtr<IVariables> query = CoVariables::Create();
    query->Set("$Layer.ИД", Variant(code));
    states->Open(query.Get(), false);
    TStaticSet& rows = *states->GetData();
    if (!rows.IsEmpty()) {
      rows.First();
      name = rows.FieldByName("Название").AsString();
    }
  }
  // An empty name is remembered too, so an unknown code or an absent state layer is looked up
  // once.
  stateNames_[code] = name;
  return name;
}

// --- sources and operations -------------------------------------------------------------------

void TLayerRegister::PostSource(ILayer& layer, const std::string& path, ILayerRegisterImportDetail& detail,
                                int32_t type, std::string date, std::string mapping, std::string constants,
                                int32_t newCode, int32_t oldCode) {
  // An empty path means the rows of this very layer: either the detail is the header itself, or
  // the recursion has reached the last layer of its path.
  if (path.empty()) {
    PostOperations(layer, detail, type, date, mapping, constants, newCode, oldCode);
    return;
  }
  // The path is taken one layer at a time: "A.B" gives first "A" and rest "B", and a path without
  // a dot gives an empty rest.
  const size_t dot = path.find('.');
  const std::string first = path.substr(0, dot);
  const std::string rest = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  ComPtr<ILayer> source = layer.GetDetail(first, false, false);
  if (!source) return;
  auto self = ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this));
  TStaticSet& rows = *source->GetData();
  TPositionGuard position(rows);
  // The event is fired for the last layer of the path only. Type, date, mapping and new state are
  // passed by value, so a handler's changes hold for this source and not for its siblings.
  if (rest.empty()) {
    auto before = MakeCom<TParamValues>();
    before->Set_Value("Слой", Variant(source));
    before->Set_Value("Регистр", Variant(self));
    before->Set_AsString("Детализация", detail.GetName());
    before->Set_AsInteger("ТребуетсяИмпорт", type);
    before->Set_AsString("УчетнаяДата", date);
    before->Set_AsString("Маппинг", mapping);
    FireEvent("ДоИмпортаИсточника", before.Get());
    type = before->Get_AsInteger("ТребуетсяИмпорт");
    if (Answered(*before, "ИмпортВыполнен") || type == 0) return;
    date = before->Get_AsString("УчетнаяДата");
    mapping = before->Get_AsString("Маппинг");
    if (before->HasValue("ИмяСостояния")) newCode = definition_->GetStateCode(before->Get_AsString("ИмяСостояния"));
  }
  if (!mapping.empty()) {
    // Items reading a field of this layer are frozen to the current row's values.
    TStaticSet& owner = *layer.GetData();
    std::vector<std::string> items = SplitQuotedList(mapping, ',');
    // Going backwards keeps the indexes of unread items valid after an erase. If the owner's field
    // Dept holds 12, the mapping D=Dept,X=Y leaves X=Y and adds D="12" to the constants. Since
    // this happens at each level, a name found in an outer layer wins over the same name further
    // down.
    for (size_t i = items.size(); i-- > 0;) {
      const size_t equals = items[i].find('=');
      if (equals == std::string::npos) continue;
      TField* field = owner.FindField(Trim(items[i].substr(equals + 1)));
      if (!field) continue;
      constants += (constants.empty() ? "" : ",") + Trim(items[i].substr(0, equals)) + "=\"" + field->AsString() + "\"";
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    mapping = JoinText(items, ",");
  }
  if (!rest.empty()) {
    // Each row in turn becomes the current one, so the next level opens that row's details and
    // freezes that row's values.
    for (rows.First(); !rows.Eof(); rows.Next())
      PostSource(*source, rest, detail, type, date, mapping, constants, newCode, oldCode);
    return;
  }
  PostSource(*source, {}, detail, type, date, mapping, constants, newCode, oldCode);
  auto after = MakeCom<TParamValues>();
  after->Set_Value("Слой", Variant(source));
  after->Set_Value("Регистр", Variant(self));
  after->Set_AsString("Детализация", detail.GetName());
  FireEvent("ПослеИмпортаИсточника", after.Get());
}

void TLayerRegister::PostOperations(ILayer& layer, ILayerRegisterImportDetail& detail, int32_t type, std::string date,
                                    const std::string& mapping, const std::string& constants, int32_t newCode,
                                    int32_t oldCode) {
  // For the header only the current document is posted, and for a detail all its visible rows.
  const bool header = detail.GetName().empty();
  auto self = ComPtr<ILayerRegister>(static_cast<ILayerRegister*>(this));
  TStaticSet& rows = *layer.GetData();
  const TBookmark position = rows.GetBookmark();
  // The filter goes off first, because the remembered row might be hidden by it.
  auto restore = [&] {
    rows.SetFiltered(false);
    if (rows.BookmarkValid(position)) rows.GotoBookmark(position);
  };
  ComPtr<IList> operations = detail.GetOperations();
  for (int32_t i = 0; i < operations->Size(); ++i) {
    auto operation = QueryAs<ILayerRegisterImportOperation>(operations->Get(i));
    const std::string id = CurrentID(layer);
    auto before = MakeCom<TParamValues>();
    before->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    before->Set_Value("Регистр", Variant(self));
    before->Set_AsInteger("ТипИмпорта", type);
    before->Set_AsString("Детализация", detail.GetName());
    before->Set_AsInteger("Операция", operation->GetNumber());
    before->Set_AsString("Фильтр", operation->GetFilter());
    before->Set_AsString("УчетнаяДата", date);
    before->Set_AsString("Маппинг", operation->GetMapping());
    before->Set_AsString("Ключи", operation->GetKeys());
    FireEvent("ДоОперацииИмпорта", before.Get());
    // Handlers may have moved or filtered the rows, so the position is put back before the
    // operation's own filter is applied.
    restore();
    // A date or state given for one operation stays in force for the later ones, while mapping,
    // keys and filter are taken afresh from each operation.
    date = before->Get_AsString("УчетнаяДата");
    const std::string operationMapping = before->Get_AsString("Маппинг");
    const std::string keys = before->Get_AsString("Ключи");
    const std::string filter = before->Get_AsString("Фильтр");
    if (before->HasValue("ИмяСостояния")) newCode = definition_->GetStateCode(before->Get_AsString("ИмяСостояния"));
    // Runs at the end of each pass and also on an exception, so the filter does not reach the next
    // operation. The closing event still sees the filtered rows.
    struct Restore {
      std::function<void()> run;
      ~Restore() { run(); }
    } restoreAfter{restore};
    if (!Trim(filter).empty()) {
      rows.SetFilter(layer.ReplaceConstsInText(filter));
      rows.SetFiltered(true);
    }
    // A header row that fails the filter stops being the current one, which the changed ID shows.
    // Comparing it with the ID read before the filter keeps another document from being posted in
    // its place.
    const bool post = header ? CurrentID(layer) == id : !rows.IsEmpty();
    if (post) {
      std::string expanded = Trim(ExpandKeys(keys));
      // Without keys all fields group. Otherwise state, budget, date and the delta field are
      // added, so that movements differing in one of them are not merged.
      expanded = expanded.empty() ? "*" : expanded + ",DocStateRef,BudgetRef," + kRegisterDeltaField + ",REG_DATE";
      const std::string regDate = DateCode(date);
      // The finished rule lists constants, then the source mapping, then the operation's mapping,
      // for example D="12";X=Y;A=Q; with each part closed by a semicolon.
      std::string assign = Semicolons(layer.ReplaceConstsInText(operationMapping)) + ";";
      if (!mapping.empty()) assign = Semicolons(mapping) + ";" + assign;
      if (!constants.empty()) assign = Semicolons(constants) + ";" + assign;
      // The two rules differ in the state alone: withdrawn amounts are booked under the state they
      // were posted in, new ones under the new state.
      const std::string oldRule = assign + "DocStateRef=" + std::to_string(oldCode) + ";REG_DATE=" + regDate + ";";
      const std::string newRule = assign + "DocStateRef=" + std::to_string(newCode) + ";REG_DATE=" + regDate + ";";
      DeltaStep(rows, header, expanded, newRule, oldRule, type);
    }
    auto after = MakeCom<TParamValues>();
    after->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    after->Set_Value("Регистр", Variant(self));
    after->Set_AsString("Детализация", detail.GetName());
    after->Set_AsInteger("Операция", operation->GetNumber());
    FireEvent("ПослеОперацииИмпорта", after.Get());
  }
}

std::string TLayerRegister::ExpandKeys(const std::string& keys) {
  std::string expanded = keys;
  ComPtr<IList> list = definition_->GetDimensions();
  std::vector<std::string> names;
  for (int32_t i = 0; i < list->Size(); ++i) names.push_back(QueryAs<ILayerRegisterDimension>(list->Get(i))->GetName());
  // The star is first written out as one entry per dimension, and the loop below then replaces
  // each entry by that dimension's field names.
  if (FindText(expanded, "$Register.Dim.*") != std::string::npos) {
    std::vector<std::string> all;
    for (const std::string& name : names) all.push_back("$Register.Dim." + name);
    ReplaceTextAll(expanded, "$Register.Dim.*", JoinText(all, ","));
  }
  // Longer names first, so that a name that begins another one does not replace part of it.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& name : names)
    if (FindText(expanded, "$Register.Dim." + name) != std::string::npos)
      ReplaceTextAll(expanded, "$Register.Dim." + name, definition_->GetDimensionFields(name, false));
  return expanded;
}

TStaticSet& TLayerRegister::WorkSet(const std::string& name, const TStaticSet& fieldsOf) {
  std::unique_ptr<TStaticSet>& set = workSets_[name];
  // A set takes its fields from the first caller of its name and is merely emptied on later calls,
  // including any key fields added since. The pointer keeps the set in place while the map grows,
  // so earlier references stay valid.
  if (!set) {
    set = std::make_unique<TStaticSet>();
    OpenScratchLike(*set, fieldsOf);
  }
  set->Clear();
  return *set;
}

// --- the delta step ---------------------------------------------------------------------------

namespace {

// Appends to the (empty) source-shaped set, as empty fields typed as the register's, the key
// fields it lacks, so that the grouping finds every key in its source.
void AddMissingKeyFields(TStaticSet& rows, const std::string& keys, const TStaticSet& registerData) {
  if (keys == "*") return;
  std::vector<const TField*> missing;
  // A key that the register's data lacks as well is passed over, since there is no type to give
  // it.
  for (const std::string& key : SplitText(keys, ','))
    if (const TField* field = registerData.FindField(Trim(key)); field && !rows.FindField(Trim(key)))
      missing.push_back(field);
  if (missing.empty()) return;
  rows.Close();
  for (const TField* field : missing) rows.AddField(field->FieldName(), field->DataType(), field->Size());
  rows.Open();
}

}  // namespace

void TLayerRegister::DeltaStep(TStaticSet& source, bool currentRowOnly, const std::string& keys,
                               const std::string& newRule, const std::string& oldRule, int32_t type) {
  const std::string alias = definition_->GetAlias();
  TStaticSet& data = *internal_->GetData();
  // Work-set names carry the source's identity so that nested sources do not share sets.
  const std::string sourceName = "#" + std::to_string(reinterpret_cast<uintptr_t>(&source));
  TStaticSet& positive = WorkSet(sourceName, source);
  TStaticSet& negative = WorkSet(sourceName + "(Neg)", source);
  TStaticSet& self = WorkSet(alias + "(Self)", data);
  TStaticSet& diff0 = WorkSet(alias + "(Diff0)", data);
  TStaticSet& diff1 = WorkSet(alias + "(Diff1)", data);
  TStaticSet* changed = type == 1 ? &WorkSet(sourceName + "(Diff)", source) : nullptr;
  // A key the source rows lack (a document without a budget) is empty in them, not an error.
  for (TStaticSet* rows : {&positive, &negative, changed})
    if (rows) AddMissingKeyFields(*rows, keys, data);

  // Sorts a row by type and status. Type 3 puts a modified row on both sides, its old values as
  // negative and its new ones as positive. Type 1 does the same but collects the old values in the
  // separate changed set, which is grouped by other keys, and skips unmodified rows.
  auto take = [&] {
    const UpdateStatus u = source.GetUpdateStatus();
    if ((type == 5 && u != UpdateStatus::Inserted) || (type == 1 && u == UpdateStatus::Deleted) ||
        (type == 3 && u != UpdateStatus::Inserted))
      CopyRow(source, negative, true);
    if (((type == 2 || type == 3) && u != UpdateStatus::Deleted) || (type == 1 && u == UpdateStatus::Inserted)) {
      CopyRow(source, positive, false);
    } else if (type == 1 && u == UpdateStatus::Modified) {
      CopyRow(source, *changed, true);
      CopyRow(source, positive, false);
    }
  };
  if (currentRowOnly) {
    if (!source.IsEmpty()) take();
  } else {
    TPositionGuard position(source);
    for (source.First(); !source.Eof(); source.Next()) take();
  }

  const std::vector<std::string> sums = SumFields();
  const std::string plus = SumRule(sums, ""), minus = SumRule(sums, "-");
  const std::string delta = std::string(kRegisterDeltaField) + "=0";
  if (!positive.IsEmpty())
    self.GroupData(&positive, "keys=" + keys + ";insert=true;default=true;" + newRule + ";" + delta + ";" + plus);
  // Three passes: old rows are mapped to register fields under the old rule, their sums change
  // sign, and the result is added to the movements. An old 100 against a new 130 already in self
  // leaves 30, and two equal amounts leave 0.
  auto negate = [&](TStaticSet& rows, const std::string& selfKeys) {
    // Type 1 can run this twice, for deleted and for modified rows. Rows left over from the first
    // run would be subtracted again.
    diff0.Clear();
    diff1.Clear();
    diff0.GroupData(&rows, "keys=*;insert=true;default=true;" + oldRule);
    diff1.GroupData(&diff0, "keys=*;insert=true;" + minus);
    self.GroupData(&diff1, "keys=" + selfKeys + ";insert=true;default=true;" + plus + ";" + delta);
  };
  if (!negative.IsEmpty()) negate(negative, keys);
  if (changed && !changed->IsEmpty())
    negate(*changed, "ID,DocStateRef,REG_DATE," + AllDimensionFields());

  if (!sums.empty() && !self.IsEmpty()) {
    std::vector<TField*> sumFields;
    for (const std::string& sum : sums)
      if (TField* field = self.FindField(sum)) sumFields.push_back(field);
    // A merged row whose every sum is below a hundredth makes no movement.
    self.First();
    while (!self.Eof()) {
      // Each sum is tested by itself and not their total, so a row with 50 and -50 stays. An empty
      // sum counts as 0.
      const bool immaterial = std::all_of(sumFields.begin(), sumFields.end(), [](TField* field) {
        return std::fabs(field->Value().AsDoubleOr(0)) < kMateriality;
      });
      if (immaterial)
        self.Delete();
      else
        self.Next();
    }
  }
  if (self.IsEmpty()) return;
  // Matched rows are changed without forcing their status: a balance row becomes modified (saved
  // as its difference), a row this cycle inserted stays inserted (saved whole).
  data.GroupData(&self, "keys=" + keys + ";insert=false;update=true;default=true;" + plus);
  // Adds the combinations the update pass found no match for. The order matters: if rows were
  // inserted first, the update would match them and add their sums again, making 60 out of 30.
  data.GroupData(&self, "keys=" + keys + ";insert=true;update=false;default=true;$UpdateStatus=2;" + plus);
}

}  // namespace mv
