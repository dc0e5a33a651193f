/*
 * Tests handbook records by their raw buffers, without moving a dataset's cursor. Each matcher
 * resolves its columns or compiles its expression once at construction, and ApplyMatchers then
 * runs every entity's buffer through all matchers, stopping at the first refusal.
 */
#include "engine/fields/uRecordMatchers.h"

#include <algorithm>
#include <cmath>

#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

namespace {
constexpr double kDoubleTolerance = 1e-11;
}  // namespace

bool HandbookValuesEqual(const Variant& a, const Variant& b) {
  if (a.Type() != b.Type()) return a.AsString() == b.AsString();
  // The tolerance is absolute: 0.1 + 0.2 equals 0.3, but from 65536 up neighbouring doubles lie
  // more than 1e-11 apart, so only identical values match.
  if (a.Type() == VarType::Double) return std::fabs(a.AsDouble() - b.AsDouble()) <= kDoubleTolerance;
  return a.Compare(b) == 0;
}

TRecordMatchObjectByDataFields::TRecordMatchObjectByDataFields(IList& fields, RecBuf ownerBuffer) {
  for (int32_t i = 0; i < fields.Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields.Get(i).Get());
    TField* owner = field->LayerField();
    TField* handbook = field->HandbookField();
    if (!owner || !handbook)
      throw EBaseException("TRecordMatchObjectByDataFields",
                           "Поле справочника " + field->HandbookFieldName() + " не связано с полями наборов данных",
                           "Create");
    Variant value = ownerBuffer == kNoBuffer ? owner->Value() : owner->Sector().AsVariant(ownerBuffer);
    // Only an optional field is dropped for a null owner value; a required one stays and is
    // compared with null.
    if (field->IsOptional() && value.IsNull()) continue;
    sectors_.push_back(handbook->Sector());
    expected_.push_back(std::move(value));
  }
}

bool TRecordMatchObjectByDataFields::Match(RecBuf record) {
  for (size_t i = 0; i < sectors_.size(); ++i)
    if (!HandbookValuesEqual(sectors_[i].AsVariant(record), expected_[i])) return false;
  return true;
}

TRecordMatchObjectByState::TRecordMatchObjectByState(TStaticSet& data, int flags) : flags_(flags) {
  docState_ = data.FindSector("DocStateRef");
  acceptDate_ = data.FindSector("AcceptDate");
  rejectDate_ = data.FindSector("RejectDate");
  matchAll_ = !docState_ || !acceptDate_ || !rejectDate_ || (flags & HandbookState::Any) == HandbookState::Any;
}

bool TRecordMatchObjectByState::Match(RecBuf record) {
  if (matchAll_ || docState_.IsNull(record)) return true;
  // AcceptDate is tested first, so a record with both dates counts as accepted. With flags 5
  // (Pending and Rejected) such a record is refused, while one without dates passes.
  if (!acceptDate_.IsNull(record)) return (flags_ & HandbookState::Accepted) != 0;
  if (!rejectDate_.IsNull(record)) return (flags_ & HandbookState::Rejected) != 0;
  return (flags_ & HandbookState::Pending) != 0;
}

TRecordMatchObjectByFilter::TRecordMatchObjectByFilter(TStaticSet& data, const std::string& expression) {
  TRelationBinder binder(data.Relation());
  expression_ = TExpression::Compile(expression, binder);
}

bool TRecordMatchObjectByFilter::Match(RecBuf record) {
  EvalContext context;
  context.buffer = record;
  const ExprScalar result = expression_->Eval(context);
  return result.kind == ExprKind::Number && result.num == 1;
}

ComPtr<IList> ApplyMatchers(IList& source, const std::vector<ComPtr<IRecordMatchObject>>& matchers) {
  auto result = MakeCom<TArrayList>();
  // Returns before the scan, so in this case finalized entities also stay in the source.
  if (matchers.empty()) return result;
  std::vector<int32_t> gone;
  for (int32_t i = 0; i < source.Size(); ++i) {
    ComPtr<IUnknown> item = source.Get(i);
    auto entity = QueryAs<IRecordAdapter>(item.Get());
    if (!entity) continue;
    if (entity->Finalized()) {
      gone.push_back(i);
      continue;
    }
    const RecBuf record = entity->GetRecordBuffer();
    if (std::all_of(matchers.begin(), matchers.end(), [&](const auto& matcher) { return matcher->Match(record); }))
      result->Add(item);
  }
  // Deleting from the highest index down keeps the remaining ones valid: for 1 and 3, removing 1
  // first would shift item 3 to 2.
  for (auto index = gone.rbegin(); index != gone.rend(); ++index) source.Delete(*index);
  return result;
}

}  // namespace mv
