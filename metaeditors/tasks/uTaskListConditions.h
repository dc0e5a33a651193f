#pragma once
// The restriction of the task list by the host's parameter panel: the text that stands for the
// task list statement's name "Params", written against the aliases "lt" (LayerTasks) and "l"
// (the task's layer). Every value from the panel goes in as a bound "?" or as an integer the
// panel's text was read as; a text that cannot be read so leaves its step out and never fails
// the list.
//
// Steps, each appending to the text (and marking its parameter as used on the panel):
//   20101 user name    "and ((lt.CreaterUser = ?) or (lt.ExecuterUser = id) or (lt.OwnerUser = id))",
//                      id the single user of that name (compared upper-cased), -1 for none or several
//   241   personal account under the classifier mask: " and (lt.FacialAccCls = c)" with the check
//                      mark, else " and (lt.FacialAccCls between c and upper)" (the code's subtree)
//   3601  layer type under "99.99.99.99": the same on l.LayerType
//   version            " and (lt.LayerVersion = v)" (the host's "$Version.TaskVersion", else 3603)
//   30402 states       "  and (lt.DocStateRef in (s1,s2))" (the number each comma item begins
//                      with; items that begin with none are dropped)
//   layer              " and (lt.LayerRef = id)" (the panel's layer)
//   250   reject cause for users who may reject: as 241 on lt.RejectCls under its mask; a text
//                      not read with the check mark set gives " and (lt.Rejectcls is null)".
//                      Users who may not reject get " and (lt.RejectCls is null)" always.
// Threads: the caller's (the host's GUI thread).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "platform/zelmar5/uDataSetStatements.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv::tasks {

// Numbers of the host panel's parameters the task list reads.
inline constexpr int32_t kParamTaskUser = 20101;
inline constexpr int32_t kParamRejectDocuments = 30200;
inline constexpr int32_t kParamFacialAcc = 241;
inline constexpr int32_t kParamTaskVersion = 3603;
inline constexpr int32_t kParamLayerType = 3601;
inline constexpr int32_t kParamDocStates = 30402;
inline constexpr int32_t kParamRejectCls = 250;
// Classifiers whose masks the conditions use.
inline constexpr int32_t kFacialAccClassifier = 41;
inline constexpr int32_t kRejectClassifier = 50;
inline constexpr const char* kLayerTypeMask = "99.99.99.99";

// What the list's restriction takes besides the panel's numbered parameters.
struct TTaskListContext {
  // The text of the host parameter "$Version.TaskVersion"; "" when there is none.
  std::string hostVersion;
  // The layer chosen on the panel's layer parameter; Null when none is.
  Variant layerId = Variant::Null();
  // The user may reject documents, or works as an administrator.
  bool mayReject = false;
  std::string facialAccMask;
  std::string rejectMask;
};

// The restriction text with its bound values (above). `queries` finds the user of the name.
TStatementMacro BuildTaskListCondition(ISharedParamsPanel& panel, const TTaskListContext& context, IQueryManager& queries);

// The ID of the one user whose name is `userName` without regard to case; -1 when there is none
// or more than one.
int32_t FindTaskUserID(IQueryManager& queries, const std::string& userName);

// The numbers the items of a comma list begin with (blanks skipped), in order; an item that
// begins with no number, or one beyond 64 bits, is dropped.
std::vector<int64_t> ParseStateList(std::string_view list);

// A classifier code typed under `mask` and the last code of its subtree; false when the text is
// empty or not a code of the mask.
bool ReadClassifierRange(const std::string& text, const std::string& mask, int64_t& code, int64_t& upper);

}  // namespace mv::tasks
