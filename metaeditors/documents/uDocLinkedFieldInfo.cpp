/*
 * Gives the document forms' linked-field kinds their shared services: IDs bound as query values,
 * focus kept around dialogs, and remembered lookup answers. CheckedIds turns texts into the
 * numbers BindIdList binds. SourceValue joins a kind's LookupKey with GetLinkValue and remembers
 * the outcome until ForgetSourceValues.
 */
#include "metaeditors/documents/uDocLinkedFieldInfo.h"

#include <charconv>

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"

namespace mv::documents {

std::vector<int64_t> CheckedIds(const std::vector<std::string>& texts, const char* sender) {
  std::vector<int64_t> ids;
  for (const std::string& text : texts) {
    const std::string trimmed = Trim(text);
    int64_t id = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
    // The whole trimmed text must be consumed: " 42 " gives 42, while "42a", an empty text and a
    // number too large for 64 bits are dropped.
    if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size()) {
      ids.push_back(id);
      continue;
    }
    Log::Format(LogLevel::Warning, sender, "Значение \"{}\" не является идентификатором и пропущено", text);
  }
  return ids;
}

void BindIdList(TStaticSet& query, const std::vector<int64_t>& ids) {
  std::string placeholders;
  std::vector<Variant> values;
  for (int64_t id : ids) {
    // One placeholder goes with one value: IDs 5 and 7 give "?,?".
    placeholders += placeholders.empty() ? "?" : ",?";
    values.emplace_back(id);
  }
  if (values.empty()) {
    placeholders = "?";
    values.emplace_back(int64_t{-1});
  }
  query.SetMacro("pID", placeholders, std::move(values));
}

TFocusGuard::TFocusGuard(IUnknown* context) : keeper_(QueryAs<IFocusKeeper>(context)) {
  if (keeper_) token_ = keeper_->SaveFocus();
}

TFocusGuard::~TFocusGuard() {
  if (keeper_) keeper_->RestoreFocus(token_);
}

bool TDocLinkedFieldInfo::HasHandbook(const std::string& fieldName) {
  if (IsMainField(fieldName)) return MainHasHandbook();
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  return link && LinkHasHandbook(*link);
}

std::string TDocLinkedFieldInfo::GetLinkKinds(TStaticSet&) { return GetLinksText(); }

// Needs a main field in the data set; SourceValue checks that before asking. An override must
// cover whatever else its lookup depends on, or records would share a wrong answer.
std::string TDocLinkedFieldInfo::LookupKey(TStaticSet& data, const std::string&) { return MainField(data)->Text(); }

bool TDocLinkedFieldInfo::SourceValue(TStaticSet& data, const std::string& sourceName, std::string& value) {
  TField* main = MainField(data);
  if (!main || main->IsNull()) return false;
  // The entry is made empty before the lookup, so a miss or an exception is remembered as well.
  // The lookup must not call ForgetSourceValues, which would remove the entry still in use here.
  auto [kept, asked] = sourceValues_.try_emplace({sourceName, LookupKey(data, sourceName)});
  if (asked) {
    std::string found;
    bool wasFound = false;
    try {
      GetLinkValue(sourceName, main->Text(), found, wasFound, data);
      if (wasFound) kept->second = std::move(found);
    } catch (const std::exception&) {
      // A source that cannot answer finds nothing, and is not asked again until the answers go.
    }
  }
  if (!kept->second) return false;
  value = *kept->second;
  return true;
}

}  // namespace mv::documents
