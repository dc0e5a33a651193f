/*
 * Gives the records of a tree position codes in which a child's code is its parent's code followed
 * by a fixed-width number. Execute chooses the set, orders it by classifier and makes the parent
 * links usable, either by clearing self-references or by letting event handlers fill a working
 * copy. Generation then numbers level by level in memory, pads the codes to one length, writes
 * back those that changed and reports records it could not reach. Only after that are the edit
 * mask and the code index set and the cleared parents of a given set restored, since restoring
 * them earlier would cut those records off from the roots.
 */
#include "controllers/uGenPositionKey.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uFieldWriteGuard.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TGenPositionKey";
constexpr const char* kRecursion = "Рекурсия в настройке уровней классификатора!";
constexpr const char* kIsolated = "Ошибка в настройке уровней классификатора";
constexpr int64_t kErrorMark = 3;

// Generation keeps a reference to this struct, so it must live as long as the run.
struct FieldNames {
  std::string code, parent, classifier;
};

// A missing, empty or blank parameter gives the fallback.
std::string NameParam(IParamValues* params, const char* name, const char* fallback) {
  const std::string value = params->HasValue(name) ? Trim(params->Get_AsString(name)) : std::string();
  return value.empty() ? fallback : value;
}

// The pattern must contain "%s" twice; when one is not found, replace throws std::out_of_range.
std::string Format(std::string pattern, const std::string& first, const std::string& second) {
  pattern.replace(pattern.find("%s"), 2, first);
  pattern.replace(pattern.find("%s"), 2, second);
  return pattern;
}

// Writes a value into the record through an edit, also into a field users may not edit.
void WriteValue(TStaticSet& set, RecBuf record, const std::string& field, const Variant& value) {
  TField* target = set.FindField(field);
  // Does nothing if the set lacks the field or the record cannot be reached, so optional fields
  // need no check by the caller. Otherwise the record stays current afterwards.
  if (!target || !set.GotoRecord(record)) return;
  set.Edit();
  {
    TFieldWriteGuard writable(*target);
    value.IsNull() ? target->Clear() : target->SetValue(value);
  }
  set.Post();
}

// W: the digits of the record count (1 for none).
int SegmentWidth(size_t count) {
  // 9 records give 1, 10 give 2 and 250 give 3. No sibling number can exceed the record count, so
  // each fits its segment.
  int width = 1;
  for (; count >= 10; count /= 10) ++width;
  return width;
}

// A set without these two fields is left unmarked; then the warning shown by the caller is the
// only report.
void MarkError(TStaticSet& set, RecBuf record, const std::string& message) {
  WriteValue(set, record, "ControlResult", Variant(kErrorMark));
  WriteValue(set, record, "ControlMessage", Variant(message));
}

// The level passes over one set, kept in memory and written back at the end.
class Generation {
 public:
  // codes_ and width_ are sized from records_, which therefore has to be declared before them.
  Generation(TStaticSet& set, const FieldNames& names)
      : set_(set),
        names_(names),
        records_(set.VisibleRecords()),
        codes_(records_.size()),
        width_(SegmentWidth(records_.size())) {
    const TSector code = set.SectorByName(names.code);
    const TSector parent = set.SectorByName(names.parent);
    const TSector classifier = set.SectorByName(names.classifier);
    for (size_t i = 0; i < records_.size(); ++i) {
      // An empty code counts as none, like null. A code already present is kept and its record is
      // not numbered again.
      if (!code.IsNull(records_[i]) && !code.AsString(records_[i]).empty()) codes_[i] = code.AsString(records_[i]);
      parents_.push_back(parent.IsNull(records_[i]) ? std::string() : parent.AsString(records_[i]));
      classifiers_.push_back(classifier.IsNull(records_[i]) ? std::string() : classifier.AsString(records_[i]));
      // Children are grouped under their parent's classifier in the order of records_, which
      // becomes their numbering order.
      if (!parents_.back().empty()) children_[parents_.back()].push_back(i);
    }
  }

  // Numbers the records, reports the broken ones and answers L.
  int Run() {
    // Taken before numbering and padding, so that WriteCodes can tell which codes changed.
    const std::vector<std::string> original = Snapshot();
    int levels = 1;
    std::vector<std::string> given = NumberRoots();
    if (!given.empty()) {
      while (!given.empty() && !recursionMet_) {
        // Raised before the check for open records, so the result is one more than the depth
        // numbered: roots alone give 2, roots with children 3. If no root gets a number it stays 1
        // and nothing is padded.
        ++levels;
        if (!AnyEmpty()) break;
        given = NumberChildren(given);
      }
      // Zeros go on the right, after the passes, because byCode_ holds unpadded codes. With 12
      // records on two levels, root 01 becomes 010000 and its second child 010200. Numbers start
      // at 1, so a zero segment cannot clash with a child and a parent sorts before its children.
      for (auto& code : codes_)
        if (code && code->size() < static_cast<size_t>(levels * width_)) code->append(levels * width_ - code->size(), '0');
    }
    WriteCodes(original);
    ReportIsolated();
    return levels;
  }

 private:
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> codes;
    for (const auto& code : codes_) codes.push_back(code.value_or(""));
    return codes;
  }

  bool AnyEmpty() const {
    for (const auto& code : codes_)
      if (!code) return true;
    return false;
  }

  // Number 3 at width 2 gives "03", so that text order agrees with numeric order.
  std::string Segment(size_t number) const {
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<size_t>(width_)) digits.insert(0, width_ - digits.size(), '0');
    return digits;
  }

  // Takes records with neither code nor parent. When every record has a code the list stays empty
  // and Run makes no further pass.
  std::vector<std::string> NumberRoots() {
    std::vector<std::string> given;
    if (!AnyEmpty()) return given;
    for (size_t i = 0; i < records_.size(); ++i)
      if (!codes_[i] && parents_[i].empty()) Give(i, Segment(given.size() + 1), given);
    return given;
  }

  // Goes from a parent's code to its record, from there to its classifier and so to its children.
  // The count restarts for each parent: the third child of 02 at width 2 gets 0203.
  std::vector<std::string> NumberChildren(const std::vector<std::string>& parents) {
    std::vector<std::string> given;
    for (const std::string& parentCode : parents) {
      const auto owner = byCode_.find(parentCode);
      if (owner == byCode_.end() || classifiers_[owner->second].empty()) continue;
      const auto children = children_.find(classifiers_[owner->second]);
      if (children == children_.end()) continue;
      size_t number = 0;
      for (size_t child : children->second) {
        // Reaching a record that has a code, from this run or from the data, ends the numbering
        // through recursionMet_. Codes given up to then are still padded and written.
        if (codes_[child]) {
          MarkError(set_, records_[child], kRecursion);
          ShowWarning(std::string(kRecursion) + " Код " + DisplayedClassifier(child), kClassName);
          recursionMet_ = true;
          return given;
        }
        Give(child, parentCode + Segment(++number), given);
      }
    }
    return given;
  }

  // Keeps the three stores in step; the code is moved into codes_ last because the other two copy
  // it first.
  void Give(size_t record, std::string code, std::vector<std::string>& given) {
    byCode_.emplace(code, record);
    given.push_back(code);
    codes_[record] = std::move(code);
  }

  // Moves the set's current record, as the display text is read from the field there.
  std::string DisplayedClassifier(size_t record) {
    set_.GotoRecord(records_[record]);
    return set_.FieldByName(names_.classifier).DisplayText();
  }

  // Unchanged records are not edited, so they pick up no needless modification.
  void WriteCodes(const std::vector<std::string>& original) {
    for (size_t i = 0; i < records_.size(); ++i)
      if (codes_[i] && *codes_[i] != original[i]) WriteValue(set_, records_[i], names_.code, Variant(*codes_[i]));
  }

  void ReportIsolated() {
    for (size_t i = 0; i < records_.size(); ++i) {
      // What remains has a parent but was not reached from a root: the parent is missing, the
      // numbering stopped early, or records point at each other, as A under B and B under A.
      if (codes_[i] || parents_[i].empty()) continue;
      MarkError(set_, records_[i], kIsolated);
      ShowWarning(std::string(kIsolated) + "! Код изолирован от корневой(-ых) записей: " + DisplayedClassifier(i),
                  kClassName);
    }
  }

  TStaticSet& set_;
  const FieldNames& names_;
  std::vector<RecBuf> records_;
  std::vector<std::optional<std::string>> codes_;
  std::vector<std::string> parents_;
  std::vector<std::string> classifiers_;
  std::map<std::string, std::vector<size_t>> children_;  // parent's classifier code -> records in order
  // Holds just the codes given in this run, without padding.
  std::map<std::string, size_t> byCode_;
  int width_;
  bool recursionMet_ = false;
};

// A record with the parent value Execute writes back at the end.
struct SelfReference {
  RecBuf record;
  std::string parent;
};

// Any answer other than Yes counts as a refusal.
bool AskToDropSelfReference(const std::string& parent, const std::string& id) {
  TDialogRequest request;
  request.caption = "Предупреждение";
  request.text = Format(
      "При генерации позиционного кода обнаружена ошибка.\n\rЗапись с кодом %s ссылается сама на себя [ID: %s]\n\rУдалить ссылку?",
      parent, id);
  request.icon = TDialogIcon::Warning;
  request.buttons = dbYes | dbNo;
  return GetDialogService()->Ask(request) == dbYes;
}

// Records that are their own parent: on the layer's data asked about and fixed at once, on a
// given set cleared for the run (answered, to be put back).
std::vector<SelfReference> ClearSelfReferences(ILayer& layer, TStaticSet& set, const FieldNames& names, bool given) {
  std::vector<SelfReference> cleared;
  const TSector parent = set.SectorByName(names.parent);
  const TSector classifier = set.SectorByName(names.classifier);
  TField* id = set.FindField("ID");
  for (RecBuf record : set.VisibleRecords()) {
    // Empty values are passed over first, since an empty parent marks a root and must not match an
    // empty classifier.
    if (parent.IsNull(record) || parent.AsString(record).empty() || classifier.IsNull(record) ||
        parent.AsString(record) != classifier.AsString(record))
      continue;
    // Copied before WriteValue clears the field it comes from.
    const std::string value = parent.AsString(record);
    if (given) {
      cleared.push_back({record, value});
      WriteValue(set, record, names.parent, Variant::Null());
      continue;
    }
    set.GotoRecord(record);
    const std::string recordID = id ? id->AsString() : std::string();
    // A refusal ends the run before any code is made, but references dropped earlier in this loop
    // have already been committed.
    if (!AskToDropSelfReference(value, recordID))
      throw EBaseException(kClassName, Format("Запись с кодом %s ссылается сама на себя [ID: %s]", value, recordID),
                           "Perform");
    WriteValue(set, record, names.parent, Variant::Null());
    layer.CommitUpdates(false);
  }
  return cleared;
}

// The parents come from the handlers of "ГенерацияСсылкиНаПредка" into a working copy; the codes
// made there go back by "ID".
int GenerateWithProducedParents(ILayer& layer, TStaticSet& set, const FieldNames& names) {
  TStaticSet copy;
  copy.AssignFields(set);
  // The set has no parent field, so the copy gets one for the handlers to fill. A record they
  // leave without a parent is numbered as a root.
  copy.AddField(names.parent, FieldType::String, 255);
  copy.Open();
  copy.PumpData(set, UpdateStatus::Unmodified);
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ПолеКод", names.code);
  params->Set_AsString("ПолеСсылка", names.parent);
  params->Set_Value("Данные", Variant(GetDataSetAdapter(GetProjectServer().Get(), copy)));
  layer.Get_ConnectionPoints()->FireEvent("ГенерацияСсылкиНаПредка", params.Get());
  // Ordered after the handlers have run and before Generation lists the records, because that
  // order decides the numbers.
  copy.SetIndexFieldNames(names.classifier);
  const int levels = Generation(copy, names).Run();
  set.GroupData(&copy, "keys=ID");
  return levels;
}

// 3 levels of width 2 give "aa.aa.aa".
std::string EditMask(int levels, int width) {
  std::string mask;
  for (int level = 0; level < levels; ++level) mask += (level ? "." : "") + std::string(width, 'a');
  return mask;
}

void SetEditMask(ILayer& layer, TStaticSet& set, const std::string& field, const std::string& mask) {
  set.FieldByName(field).SetEditMask(mask);
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  // A field the layer's description does not know gets its mask on the set alone.
  if (!fields->Find(field)) return;
  fields->Edit();
  fields->Set_Mask(mask);
  fields->Post();
}

}  // namespace

void TGenPositionKey::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) throw EIllegalArgumentException(kClassName, "Параметр \"Слой\" не является слоем", "Perform");
  const FieldNames names{NameParam(params, "ПолеКод", "__poskey__"), NameParam(params, "ПолеСсылка", "ParentRef"),
                         NameParam(params, "ПолеКлассификатор", "Код")};
  // A null or empty "Данные" counts as absent, and the layer's own data is used.
  const bool given = params->HasValue("Данные") && !params->Get_Value("Данные").IsNullOrEmpty();
  TStaticSet* set = given ? DataSetOfValue(params->Get_Value("Данные")) : layer->GetData();
  if (!set) throw EBaseException(kClassName, std::string(kClassName) + ".Perform: в Данные требуется TStaticSet", "Perform");
  // Siblings are numbered in the order the records are listed, so the index has to be set before
  // that.
  set->SetIndexFieldNames(names.classifier);
  // The result is unused; the call fails on a set without the code field before anything is asked
  // or written.
  set->FieldByName(names.code);
  // Counts the same records as Generation, so the mask's segments are as wide as those of the
  // codes.
  const int width = SegmentWidth(set->VisibleRecords().size());
  int levels = 0;
  std::vector<SelfReference> cleared;
  if (!set->FindField(names.parent)) {
    levels = GenerateWithProducedParents(*layer, *set, names);
  } else {
    cleared = ClearSelfReferences(*layer, *set, names, given);
    levels = Generation(*set, names).Run();
  }
  SetEditMask(*layer, *set, names.code, EditMask(levels, width));
  set->SetIndexFieldNames(names.code);
  for (const SelfReference& reference : cleared) WriteValue(*set, reference.record, names.parent, Variant(reference.parent));
}

}  // namespace mv
