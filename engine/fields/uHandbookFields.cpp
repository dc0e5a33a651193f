/*
 * Turns a fields mapping text into column pairs and constants, and keeps the list of handbook
 * fields of one handler. ParseFieldsMapping only reads text; nothing here passes its result to the
 * list. Fields over the handler's links write name changes through to those links, while mapped
 * fields change only their own. The list finds fields by linear search and gives the first match.
 */
#include "engine/fields/uHandbookFields.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// `value` must not be empty, since front() is undefined then; the parser drops empty values before
// calling. A column name that begins with a digit is read as a constant.
bool IsConstant(std::string_view value) {
  const char first = value.front();
  return first == '\'' || first == '"' || (first >= '0' && first <= '9');
}

// Takes `quote` off either end where it stands.
std::string_view Unquote(std::string_view value, char quote) {
  if (!value.empty() && value.front() == quote) value.remove_prefix(1);
  // Emptiness is tested again because a lone quote character is already used up by the line above.
  if (!value.empty() && value.back() == quote) value.remove_suffix(1);
  return value;
}
}  // namespace

HandbookFieldsMapping ParseFieldsMapping(std::string_view text) {
  HandbookFieldsMapping mapping;
  std::string items = Trim(text);
  std::replace(items.begin(), items.end(), ';', ',');
  // `rest` and each `item` are views into `items`, which must stay unchanged while the loop runs.
  std::string_view rest = items;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Only the first "=" splits the item, so later ones stay in the value.
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name = Trim(item.substr(0, equals));
    const std::string value = Trim(item.substr(equals + 1));
    if (value.empty()) continue;
    // "A=B; C='5'; D=" gives the column A to B and the constant C with text 5, and drops D. The
    // value '' survives as an empty constant, because emptiness is tested before the quotes come
    // off.
    if (IsConstant(value))
      mapping.constants.push_back({std::move(name), std::string(Unquote(Unquote(value, '\''), '"'))});
    else
      mapping.columns.push_back({std::move(name), value});
  }
  return mapping;
}

THandbookField::THandbookField(TFieldLinkInfo& link) : link_(&link) {}

// link_ is set from ownLink_, which works because ownLink_ is declared first in the class;
// swapping the two members would read an unset pointer.
THandbookField::THandbookField(const std::string& handbookField, const std::string& layerField, bool key)
    : ownLink_(std::make_unique<TFieldLinkInfo>(TFieldLinkInfo{handbookField, layerField, 0})),
      link_(ownLink_.get()),
      key_(key),
      mapped_(true) {}

THandbookFieldsInfo::THandbookFieldsInfo(TLinkedFieldInfo& handler) : handler_(&handler) {
  for (const auto& link : handler.Links()) fields_.push_back(MakeCom<THandbookField>(*link));
}

ComPtr<IHandbookField> THandbookFieldsInfo::AddKeyLink(const std::string& handbookField, const std::string& layerField,
                                                       bool key) {
  // Relies on AddLink putting the new link at the end of Links(); the field then points to that
  // very link, which has to outlive it.
  handler_->AddLink(handbookField, LinkFlags::Reverse, layerField);
  return AddForLink(*handler_->Links().back(), key);
}

ComPtr<IHandbookField> THandbookFieldsInfo::AddForLink(TFieldLinkInfo& link, bool key) {
  ComPtr<IHandbookField> field = MakeCom<THandbookField>(link);
  field->SetKey(key);
  fields_.push_back(field);
  return field;
}

ComPtr<IHandbookField> THandbookFieldsInfo::AddMappedField(const std::string& handbookField,
                                                           const std::string& layerField, bool key) {
  // An owner column can back only one field added this way: a field already in the list wins, and
  // the caller gets nil.
  if (FindByLayerField(layerField)) return {};
  ComPtr<IHandbookField> field = MakeCom<THandbookField>(handbookField, layerField, key);
  fields_.push_back(field);
  return field;
}

ComPtr<IHandbookField> THandbookFieldsInfo::Get(int32_t index) {
  // The check is made on the signed index, before the cast would turn a negative one into a huge
  // position.
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("THandbookFieldsInfo", "Индекс " + std::to_string(index) + " вне границ списка",
                                     "Get");
  return fields_[static_cast<size_t>(index)];
}

ComPtr<IHandbookField> THandbookFieldsInfo::FindByHandbookField(const std::string& name) {
  for (auto& field : fields_)
    if (SameText(field->HandbookFieldName(), name)) return field;
  return {};
}

ComPtr<IHandbookField> THandbookFieldsInfo::FindByLayerField(const std::string& name) {
  for (auto& field : fields_)
    if (SameText(field->LayerFieldName(), name)) return field;
  return {};
}

void THandbookFieldsInfo::RemoveMappedFields() {
  // Goes by the flag, not by who owns the link, so a field marked through SetOptional leaves too.
  // The handler's own links are not touched.
  std::erase_if(fields_, [](const ComPtr<IHandbookField>& field) { return field->IsOptional(); });
}

}  // namespace mv
