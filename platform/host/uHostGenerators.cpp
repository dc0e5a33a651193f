/*
 * Draws blocks of consecutive IDs from database generators. A draw checks the name and count, then
 * under one lock gets the open read-only transaction and the generator's two kept statements,
 * reads the current value to refuse an overrun, and finally advances the generator and lists the
 * values.
 */
#include "platform/host/uHostGenerators.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/db/uFbResultSet.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

namespace {
constexpr const char* kSender = "THostGenerators";
// Row IDs are 32-bit integers: a generator drawn past them would make every later insert fail.
constexpr int64_t kMaxIdValue = std::numeric_limits<int32_t>::max();

// The name is pasted into the statement text, so quotes, blanks and punctuation must not get
// through: "GEN_1$" passes, "1GEN" and "A B" do not.
bool IsPlainIdentifier(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digitOrSign = [](char c) { return (c >= '0' && c <= '9') || c == '$'; };
  return !name.empty() && name.size() <= 63 && letter(name.front()) &&
         std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digitOrSign(c); });
}

// The one value of a prepared "select Gen_Id(...) from Single".
int64_t ValueOf(FbStatement& statement, FbTransaction& transaction) {
  FbResultSet row = statement.Open(transaction);
  if (!row.Next()) throw EBaseException(kSender, "Таблица Single пуста", "GetGenValues");
  return row.AsVariant(0).AsInt64();
}
}  // namespace

THostGenerators::TStatements& THostGenerators::StatementsOf(FbTransaction& transaction, const std::string& generator) {
  // The lookup creates an empty slot first, which the handler below removes if preparing either
  // statement fails.
  std::unique_ptr<TStatements>& kept = prepared_[generator];
  if (!kept) {
    try {
      kept.reset(new TStatements{FbStatement(transaction, "select Gen_Id(" + generator + ", 0) from Single"),
                                 FbStatement(transaction, "select Gen_Id(" + generator + ", cast(? as integer)) from Single")});
    } catch (...) {
      prepared_.erase(generator);  // a generator the database lacks keeps no place
      throw;
    }
  }
  return *kept;
}

FbTransaction& THostGenerators::Reading() {
  if (!reading_) reading_ = std::make_unique<FbTransaction>(connection_, TransactionOptions{.readOnly = true});
  // Begins the kept transaction again if it has ended since the last draw.
  if (!reading_->Active()) reading_->Begin();
  return *reading_;
}

Variant THostGenerators::Draw(const std::string& generator, int32_t count) {
  if (!IsPlainIdentifier(generator))
    throw EIllegalArgumentException(kSender, "Недопустимое имя генератора \"" + generator + "\"", "GetGenValues");
  if (count < 1 || count > kMaxGeneratorValues)
    throw EIllegalArgumentException(
        kSender, "Число значений генератора должно быть от 1 до " + std::to_string(kMaxGeneratorValues), "GetGenValues");
  auto refuse = [&](int64_t from) {
    throw EIllegalArgumentException(kSender,
                                    "Генератор " + generator + " исчерпан: " + std::to_string(count) +
                                        " значений после " + std::to_string(from) +
                                        " выходят за пределы идентификаторов (" + std::to_string(kMaxIdValue) + ")",
                                    "GetGenValues");
  };
  // Held for the whole draw, since the transaction, the statement map and the bound count are
  // shared by all callers.
  const std::lock_guard<std::mutex> serialised(mutex_);
  FbTransaction& transaction = Reading();
  TStatements& statements = StatementsOf(transaction, generator);
  const int64_t current = ValueOf(statements.current, transaction);
  // Subtracting from the limit avoids overflow in the sum. For a count of 10 the highest current
  // value accepted is 2147483637, whose last ID is exactly 2147483647.
  if (current > kMaxIdValue - count) refuse(current);
  try {
    std::vector<Variant> values;
    // Reserved before the generator moves; an allocation failure here is reported as E_OUTOFMEMORY
    // with no value used up.
    values.reserve(static_cast<size_t>(count));
    statements.advance.Bind(0, Variant(count));
    const int64_t last = ValueOf(statements.advance, transaction);
    // Another workplace may have drawn in between: values past the IDs are never handed out.
    if (last > kMaxIdValue) refuse(last - count);
    // Gen_Id answers the value after the step, so the block ends there: 105 after a count of 5
    // gives 101 to 105.
    for (int64_t value = last - count + 1; value <= last; ++value) values.emplace_back(value);
    return Variant::MakeArray(std::move(values), 0);
  } catch (const std::bad_alloc&) {
    throw EBaseException(kSender, "Недостаточно памяти для " + std::to_string(count) + " значений генератора",
                         "GetGenValues", E_OUTOFMEMORY);
  }
}

}  // namespace mv
