#pragma once
// The drill-down of an amount of a basis row: which amendments, requests and operations made up
// the source amount, and which requests before, after and of the current request changed it.
// Composed here as text; the chooser and the result window are the screens'
// (amendments/balancing/qt/uSumDetailDialogs.h).
//
// The requests and operations are read straight from their layers' storage, by the fields of
// their descriptions ("ИД", "Номер", "Поправка_ИД", "Сборка_Код", "AcceptDate", "RejectDate";
// "ИД", "НомерОперации", "Заявка_ИД", "Слой_Алиас", "RejectDate"), with every value bound: ids
// as whole numbers, the layer alias as a value. Requests count in request-number order. An
// operation's rows are its data layer (the layer of its detail "ОписаниеОперации"), opened for
// the operation, the request's assembly and the key values of the basis row through the key
// mapping of its binding ("Платформа.Поправки.Операции.ПараметрыПоСлоям", type 2:
// "Маппинг.Ключи", "Маппинг.Параметры" of the operation's basis alias); an operation without a
// binding or whose key fields the basis row lacks is passed over. The progress indicator of the
// host shows "Детализация исходной суммы" meanwhile.
//
// Threads: the host thread. Errors: a list or id that is no whole number
// (EIllegalArgumentException "… не является целым числом", nothing read); a storage table or
// column name that is no plain identifier (EIllegalArgumentException); the layers manager's and
// the query's errors end the drill-down.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

class TStaticSet;

// The chooser's items.
inline constexpr const char* kSourceSumChoice = "Исходная сумма";
inline constexpr const char* kBeforeSumChoice = "Сумма заявок ДО";
inline constexpr const char* kAfterSumChoice = "Сумма заявок ПОСЛЕ";
inline constexpr const char* kBeforeAndAfterSumChoice = "Сумма заявок ДО и ПОСЛЕ";
inline constexpr const char* kFinalSumChoice = "Конечная сумма";
// What the result window shows when the text is empty.
inline constexpr const char* kNoApprovedOperations = "К исходным суммам не применяется ни одна утвержденная операция";

// What the drill-down explains: the amendments applied to the source amounts (other than the
// request's), the request's amendment, the request, its assembly (none: the requests without one)
// and whether the requests before and after it are shown together.
struct TSumDetailScope {
  std::vector<int64_t> otherAmendments;
  int64_t amendmentID = 0;
  int64_t requestID = 0;
  std::optional<int64_t> assemblyCode;
  bool beforeAndAfter = false;
};

// The whole numbers of a comma list (blank items skipped). Errors: an item that is no whole
// number (EIllegalArgumentException naming `caller`).
std::vector<int64_t> ReadIDList(const std::string& caller, const std::string& list);

// The chooser's items in order: the source, the requests before and after (or together), the
// final sum.
std::vector<std::string> SumDetailChoices(bool beforeAndAfter);

// The text of `choice` for the current row of `basis`, "" when nothing applies to the source
// amounts. An unknown choice gives "".
std::string SumDetailText(const std::string& choice, TStaticSet& basis, const TSumDetailScope& scope);

// --- Storage reads ------------------------------------------------------------------------------

// A condition on a field of a layer: its value among whole numbers, equal to a value, empty,
// filled.
struct TStoredTest {
  enum class Kind { In, Equal, Empty, Filled };
  std::string field;
  Kind kind;
  std::vector<Variant> values;
};

// The rows of layer `alias` in its storage table that pass every test: per row the values of
// `fields` in order (a field the layer lacks reads null). A test on a field the layer lacks:
// Empty holds, the others never do. An In test without values reads nothing and runs no query.
std::vector<std::vector<Variant>> SelectStoredRows(const std::string& alias, const std::vector<std::string>& fields,
                                                   const std::vector<TStoredTest>& tests);

// `label` with its planning-year placeholder filled: the first "<Планирование.ПлановыйГод>" or
// "<Планирование.ПлановыйГодN>" (N one character) found, every occurrence of it, replaced by that
// contextual property read with `context`.
std::string FillPlanYearLabel(const std::string& label, IUnknown* context);

}  // namespace mv
