#pragma once
// The conditions the checks of the save road build, and the run of their check queries (through the condition constructor,
// platform/orvanta/docconditions): a column expression compared with a query parameter that
// reads the record being saved, with a literal, or tested for null; and the restriction under
// which a layer reads its rows, in the columns of its table.
//
// A column expression is a column name or columns joined by "||" (a field stored in several
// columns compares their concatenation). Every operation returns a new condition and changes
// none of its inputs. Errors: the constructor's EConditionError for a malformed expression.

#include <string>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

// The column expression of a field's DBName: its columns joined by "||".
std::string ColumnExpression(const std::string& dbName);

// column = a parameter reading `fieldName` of `data` (its old values when `useOldData`).
ComPtr<IDocCondition> EqualsParamCondition(TStaticSet& data, const std::string& fieldName, const std::string& column,
                                           bool useOldData = false);
// column = `param`.
ComPtr<IDocCondition> EqualsParamCondition(const std::string& column, ComPtr<IQueryParam> param);
// column = value.
ComPtr<IDocCondition> EqualsValueCondition(const std::string& column, const Variant& value);
// Both hold; the other one when either is empty.
ComPtr<IDocCondition> AndConditions(ComPtr<IDocCondition> left, ComPtr<IDocCondition> right);
// column is null; with `alsoEmpty`, or equals the empty text.
ComPtr<IDocCondition> NullCondition(const std::string& column, bool alsoEmpty);
// (field = parameter) or (field is null and parameter = 0), the parameter reading the field of
// the layer's record.
ComPtr<IDocCondition> NullableEqualsCondition(ILayer& layer, const std::string& fieldName);

// The assignment variant of "ПередачаПараметров" the checks of the save road ask for.
inline constexpr int32_t kCheckContextVariant = 6;

// A new context filled by the handlers of the layer's "ПередачаПараметров" (assignment variant
// `variant`, by default that of a check) from the layer's context.
ComPtr<IVariables> CreatePassParamsContext(ILayer& layer, int32_t variant = kCheckContextVariant);
// A new context for checking `savedLayer` against `eventLayer`: "$System.ControlLayerAlias" =
// the saved layer's alias, filled by the event layer's "ПередачаПараметров" (variant 7), then
// "$Modification.ВыбратьПоправкиСОсновнымиДанными" = 1 and "$Version.ВыбратьБезОграничений" = 1.
ComPtr<IVariables> CreateControlContext(ILayer& eventLayer, ILayer& savedLayer);
// The condition the handlers of the layer's "ПолучениеОграниченийДляСлоя" answer for `context`,
// its fields written as the columns of the layer's table; empty when nobody answers.
ComPtr<IDocCondition> GetLayerRestriction(ILayer& layer, IVariables* context);

// A new check query of the layer's table: `descriptionPrefix` + the layer's alias, an exists
// processor on the layer's own query manager (it sees what the save wrote before it), passing
// when `expectedRows` (0: none, 1: one) rows meet its condition; it never asks checks itself.
ComPtr<IModifyRecordQuery> NewExistsCheckQuery(ILayer& layer, const std::string& descriptionPrefix, int32_t expectedRows);

// Runs a check query (a modify query with an exists or count processor) for the record with
// `condition` joined to the query's own; true when the processor says it passed. The query's own
// condition is put back in every case; what its processor prepared is dropped before the run.
bool RunCheckQuery(IModifyRecordQuery& query, ComPtr<IDocCondition> condition, RecBuf data, RecBuf oldData);

}  // namespace mv
