/*
 * Keeps a record's linked fields in step with its main field, in both directions. The forward fill
 * goes from the set to each record, then to each link, whose value is looked up, tested and
 * written. The reverse path starts at a changed field with a reverse link, computes the main value
 * and writes it. Both paths share the busy flag against re-entry, and the suppress flag lets the
 * reverse path stop the forward fill. Lookups run between BeginLookup and EndLookup, once per
 * record where possible.
 */
#include "engine/fields/uLinkedFieldInfo.h"

#include <utility>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {
// Sets a flag for the lifetime of the guard: cleared again however the work ends.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = false; }
  // A copy would clear the flag when it died, while the first guard was still at work.
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

// Writes a computed value into a field the user may not type into: read-only holds for the user,
// not for the handler that keeps the column computed.
void WriteComputed(TField& field, const std::string& text) {
  TFieldWriteGuard writable(field);
  field.SetText(text);
}
}  // namespace

std::string MoneyText(double value) { return ExprNumberText(RoundMoney(value)); }

void TLinkedFieldInfo::AddLink(const std::string& sourceName, int32_t flags, const std::string& fieldName) {
  // Each link has its own allocation, so its address stays valid as the vector grows. LinkField
  // relies on this when it compares addresses.
  links_.push_back(std::make_unique<TFieldLinkInfo>(TFieldLinkInfo{sourceName, fieldName, flags}));
}

// Source names match by exact case, field names in FindLinkByField without regard to case. With
// duplicates the first link added wins.
const TFieldLinkInfo* TLinkedFieldInfo::FindLinkBySource(const std::string& sourceName) const {
  for (const auto& link : links_)
    if (link->sourceName == sourceName) return link.get();
  return nullptr;
}

const TFieldLinkInfo* TLinkedFieldInfo::FindLinkByField(const std::string& fieldName) const {
  for (const auto& link : links_)
    if (SameText(link->fieldName, fieldName)) return link.get();
  return nullptr;
}

bool TLinkedFieldInfo::IsReverseLink(const std::string& fieldName) {
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  return link && link->Has(LinkFlags::Reverse);
}

bool TLinkedFieldInfo::IsMainField(const std::string& name) { return SameText(name, mainField_); }

std::string TLinkedFieldInfo::GetLinksText() {
  std::string text;
  for (const auto& link : links_) text += link->sourceName + "\n";
  return text;
}

// With main field ORG, source key ID and a link filling NAME from TITLE the result is
// "keys=ORG;ORG=ID;NAME=TITLE". The last semicolon is dropped.
std::string TLinkedFieldInfo::GetPumpOptions(const std::string& sourceKey) {
  std::string options = "keys=" + mainField_ + ";" + mainField_ + "=" + sourceKey + ";";
  for (const auto& link : links_) options += link->fieldName + "=" + link->sourceName + ";";
  options.pop_back();
  return options;
}

// The flag tells GetLinkValue that a lookup is already open. An override must keep it set, through
// the base or SetLookupFlag, or each link opens a lookup of its own.
void TLinkedFieldInfo::BeginLookup(const std::string&) { lookup_ = true; }
void TLinkedFieldInfo::EndLookup() { lookup_ = false; }

// The base returns the main field's present text, so FieldChanged finds no difference and writes
// nothing.
std::string TLinkedFieldInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo&) {
  TField* main = MainField(data);
  return main ? main->Text() : std::string();
}

void TLinkedFieldInfo::LookupLinkValue(const std::string&, const std::string&, std::string&, bool& found, TStaticSet&) {
  found = false;
}

void TLinkedFieldInfo::GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value,
                                    bool& found, TStaticSet& data) {
  // Found starts as true, so an override of LookupLinkValue has to report only a miss.
  found = true;
  if (lookup_) {
    LookupLinkValue(sourceName, mainValue, value, found, data);
    return;
  }
  BeginLookup(mainValue);
  try {
    LookupLinkValue(sourceName, mainValue, value, found, data);
  } catch (...) {
    EndLookup();
    throw;
  }
  EndLookup();
}

bool TLinkedFieldInfo::CanAssignLinkValue(const TFieldLinkInfo& link, TField& field, const std::string& newText) {
  // Refusing an equal text keeps an unchanged record out of edit state.
  if (field.Text() == newText) return false;
  if (newText.empty() && link.Has(LinkFlags::NeverEmpty)) return false;
  if (!field.IsNumeric()) return !(link.Has(LinkFlags::FillEmptyOnly) && !field.IsNull());
  // For numeric fields zero counts as empty: FillEmptyOnly may overwrite it, and NeverEmpty below
  // refuses to write "0".
  if (link.Has(LinkFlags::FillEmptyOnly) && field.AsInteger() != 0) return false;
  return !(newText == "0" && link.Has(LinkFlags::NeverEmpty));
}

bool TLinkedFieldInfo::SkipFillAfterReverse(TStaticSet&, const std::string&) { return false; }

void TLinkedFieldInfo::EnsureEditing(TStaticSet& data) {
  const DataSetState state = data.State();
  if (state != DataSetState::Edit && state != DataSetState::Insert && state != DataSetState::SetKey) data.Edit();
}

void TLinkedFieldInfo::FillLinkedFields(TStaticSet& data, const std::string& mainValue) {
  for (const auto& link : links_) {
    TField* target = LinkField(data, *link);
    if (!target) continue;
    // Tested before the lookup, so a filled target costs no search.
    if (link->Has(LinkFlags::NullTargetOnly) && !target->IsNull()) continue;
    std::string value;
    bool found = false;
    GetLinkValue(link->sourceName, mainValue, value, found, data);
    if (!found || !CanAssignLinkValue(*link, *target, value)) continue;
    // Editing starts only once a value is accepted, so FillAllRecords posts just the records that
    // needed a change.
    EnsureEditing(data);
    target->SetText(value);
  }
}

void TLinkedFieldInfo::FillCurrentRecord(TStaticSet& data) {
  if (suppress_ || links_.empty()) return;
  TField* main = MainField(data);
  if (!main) return;
  const std::string mainValue = main->Text();
  // One lookup spans all links of the record, so GetLinkValue does not open one for each. If
  // BeginLookup itself raises, EndLookup is not called.
  BeginLookup(mainValue);
  try {
    // Writing the targets raises change notifications, which FieldChanged ignores while this flag
    // is set.
    TFlagGuard busy(busy_);
    FillLinkedFields(data, mainValue);
  } catch (...) {
    EndLookup();
    throw;
  }
  EndLookup();
}

void TLinkedFieldInfo::FillAllRecords(TStaticSet& data) {
  for (data.First(); !data.Eof(); data.Next()) {
    FillCurrentRecord(data);
    if (data.State() == DataSetState::Edit) data.Post();
  }
}

TField* TLinkedFieldInfo::LinkField(TStaticSet& data, const TFieldLinkInfo& link) const {
  // During a walk the field comes from the cache by the link's position, and a cached nil means
  // the set lacks it. Another set, or a link added since the walk began, falls through to the
  // search by name.
  if (&data == resolved_.data)
    for (size_t i = 0; i < links_.size() && i < resolved_.links.size(); ++i)
      if (links_[i].get() == &link) return resolved_.links[i];
  return data.FindField(link.fieldName);
}

void TLinkedFieldInfo::FillDataSet(TStaticSet& data) {
  if (suppress_ || links_.empty() || !MainField(data) || data.IsEmpty()) return;
  TPositionGuard position(data, true);
  // The set's fields stay the same while its records are walked: each handler asks for them on
  // every record, so they are found by name once here.
  TResolvedFields resolved{&data, data.FindField(mainField_), {}};
  for (const auto& link : links_) resolved.links.push_back(data.FindField(link->fieldName));
  // Puts the outer cache back even when the walk raises, so a nested fill of another set cannot
  // disturb the outer one and no field pointers outlive their walk.
  struct Restore {
    TResolvedFields& slot;
    TResolvedFields outer;
    ~Restore() { slot = std::move(outer); }
  } restore{resolved_, std::exchange(resolved_, std::move(resolved))};
  FillAllRecords(data);
}

bool TLinkedFieldInfo::IsFieldReadOnly(const std::string& fieldName) {
  if (IsMainField(fieldName)) return IsMainFieldReadOnly();
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  return link && IsLinkReadOnly(*link);
}

void TLinkedFieldInfo::FieldChanged(TStaticSet& data, const std::string& fieldName) {
  if (busy_) return;
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  if (!link || !link->Has(LinkFlags::Reverse)) return;
  TFlagGuard busy(busy_);
  TFlagGuard suppress(suppress_);
  // Overwrites the true set by the guard, whose remaining job is to clear the flag at the end.
  // When the answer is true, FillCurrentRecord returns at once if the write to the main field
  // triggers it.
  suppress_ = SkipFillAfterReverse(data, fieldName);
  const std::string text = GetMainValue(data, *link);
  TField* main = MainField(data);
  if (!main || main->Text() == text) return;
  EnsureEditing(data);
  WriteComputed(*main, text);
}

bool TLinkedFieldInfo::ValidateField(TStaticSet& data, const std::string& fieldName, std::string& message) {
  // The main field is tested before the links, and a field that is neither passes as valid.
  if (IsMainField(fieldName)) return ValidateMainField(data, message);
  if (const TFieldLinkInfo* link = FindLinkByField(fieldName)) return ValidateLink(data, *link, message);
  return true;
}

void TLinkedFieldInfoEx::SetContext(ComPtr<IUnknown> context) {
  context_ = std::move(context);
  remoteWorkplace_ = IsRemoteWorkplaceHost();
}

}  // namespace mv
