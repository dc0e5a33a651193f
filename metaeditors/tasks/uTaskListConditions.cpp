#include "metaeditors/tasks/uTaskListConditions.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::tasks {

namespace {

// A whole integer (blanks around it allowed); false for anything else.
bool ReadInteger(std::string_view text, int64_t& value) {
  text = TrimView(text);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Appends the equality (check mark set) or subtree range of a classifier code read from the
// panel's parameter `id`; false when the text is not a code of the mask.
bool AppendClassifier(ISharedParamsPanel& panel, int32_t id, const std::string& mask, const char* column,
                      std::string& condition) {
  int64_t code = 0;
  int64_t upper = 0;
  if (!ReadClassifierRange(panel.ParamValue(id), mask, code, upper)) return false;
  if (panel.ParamCheck(id))
    condition += fmt::format(" and ({} = {})", column, code);
  else
    condition += fmt::format(" and ({} between {} and {})", column, code, upper);
  panel.HighlightParam(id);
  return true;
}

}  // namespace

bool ReadClassifierRange(const std::string& text, const std::string& mask, int64_t& code, int64_t& upper) {
  if (TrimView(text).empty() || mask.empty()) return false;
  try {
    code = UnFormatCLS(text, mask);
    upper = UpLastNullsClsVal(mask, code);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::vector<int64_t> ParseStateList(std::string_view list) {
  std::vector<int64_t> states;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // Only the number an item begins with is taken: whatever follows it never is.
    const std::string_view item = TrimView(list.substr(0, comma));
    int64_t state = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), state);
    if (error == std::errc() && end != item.data()) states.push_back(state);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return states;
}

int32_t FindTaskUserID(IQueryManager& queries, const std::string& userName) {
  TStaticSet users;
  queries.FetchInto("select ID from DBUsers where Upper(UserName) = ?", {Variant(UpperCase(userName))}, users);
  if (users.RecordCount() != 1) return -1;
  users.First();
  return users.FieldByName("ID").Value().AsInt32Or(-1);
}

TStatementMacro BuildTaskListCondition(ISharedParamsPanel& panel, const TTaskListContext& context,
                                       IQueryManager& queries) {
  TStatementMacro macro;
  std::string& condition = macro.text;
  panel.ResetColors();

  const std::string userName = panel.ParamValue(kParamTaskUser);
  if (!userName.empty()) {
    const int32_t userID = FindTaskUserID(queries, userName);
    // The name is a value: whatever it holds, it never becomes part of the statement.
    condition = fmt::format("and ((lt.CreaterUser = ?) or (lt.ExecuterUser = {0}) or (lt.OwnerUser = {0}))", userID);
    macro.values.emplace_back(userName);
    panel.HighlightParam(kParamTaskUser);
  }

  AppendClassifier(panel, kParamFacialAcc, context.facialAccMask, "lt.FacialAccCls", condition);
  AppendClassifier(panel, kParamLayerType, kLayerTypeMask, "l.LayerType", condition);

  const std::string version = context.hostVersion.empty() ? panel.ParamValue(kParamTaskVersion) : context.hostVersion;
  int64_t versionNumber = 0;
  if (ReadInteger(version, versionNumber)) {
    condition += fmt::format(" and (lt.LayerVersion = {})", versionNumber);
    panel.HighlightParam(kParamTaskVersion);
  }

  // Only the integers of the list reach the statement.
  const std::vector<int64_t> states = ParseStateList(panel.ParamValue(kParamDocStates));
  if (!states.empty()) {
    condition += fmt::format("  and (lt.DocStateRef in ({}))", fmt::join(states, ","));
    panel.HighlightParam(kParamDocStates);
  }

  int64_t layerId = 0;
  if (context.layerId.TryAsInt64(layerId)) condition += fmt::format(" and (lt.LayerRef = {})", layerId);

  if (!context.mayReject) {
    condition += " and (lt.RejectCls is null)";
  } else if (!AppendClassifier(panel, kParamRejectCls, context.rejectMask, "lt.RejectCls", condition) &&
             panel.ParamCheck(kParamRejectCls)) {
    condition += " and (lt.Rejectcls is null)";
  }
  return macro;
}

}  // namespace mv::tasks
