#pragma once
// The column names and grouping rules of the amendments balancing table.
//
// A basis is keyed and summed by two comma mappings of target=source pairs ("МаппингКлючей" /
// "Маппинг.Ключи" and "МаппингСумм" / "Маппинг.Параметры"; in a sums mapping ";" counts as ",")
// and may name hidden keys in a third list of the same form. Every sum field S of a basis has a
// family of columns named by suffixes (SumColumn): the change of the requests before this one
// ("UpdBefore"), the amount after them ("EndBefore"), this request's change ("Upd") and amount
// ("End"), the requests after it ("UpdAfter", "EndAfter"), and with a lower basis the distributed
// and undistributed parts ("Dist", "NotDist").
//
// The rules are the option texts of TStaticSet::GroupData. Every name in them comes from a
// mapping read through ReadMappingPairs, so a name that is no plain identifier is refused
// (EIllegalArgumentException) before it can reach a rule.
//
// Threads: any. Errors: ReadMappingPairs's.

#include <functional>
#include <string>
#include <vector>

#include "amendments/uTruncTableModel.h"

namespace mv {

class TField;
class TStaticSet;

namespace BasisColumn {
inline constexpr const char* UpdBefore = "UpdBefore";
inline constexpr const char* EndBefore = "EndBefore";
inline constexpr const char* Upd = "Upd";
inline constexpr const char* End = "End";
inline constexpr const char* UpdAfter = "UpdAfter";
inline constexpr const char* EndAfter = "EndAfter";
inline constexpr const char* Dist = "Dist";
inline constexpr const char* NotDist = "NotDist";
}  // namespace BasisColumn

// S followed by the family suffix: SumColumn("Сумма", BasisColumn::Upd) is "СуммаUpd".
inline std::string SumColumn(const std::string& sum, const char* suffix) { return sum + suffix; }

// The pairs of a keys mapping, and of a sums mapping (";" read as ",").
std::vector<TNamePair> ReadKeyPairs(const std::string& mapping);
std::vector<TNamePair> ReadSumPairs(const std::string& mapping);

// The keys and key items of a grouping that treats hidden keys as their hidden pairs: the names
// of the keys mapping that are not hidden, joined by ","; then per pair of the keys mapping ";"
// and the pair, or the hidden list's pair of that name. Keys "A=B,C=D", hidden "C=X":
// "A;A=B;C=X".
std::string MergeHiddenKeys(const std::string& keysMapping, const std::string& hiddenKeys);

// The keys part that folds a basis into itself: the sources of the keys mapping joined by ",",
// then per hidden pair ";name=value".
std::string BuildBasisKeysRule(const std::string& keysMapping, const std::string& hiddenKeys);
// Per sums pair T=F the item T=Sum(F), items joined by ";".
std::string BuildBasisSumsRule(const std::string& sumsMapping);
// Per sums pair T=F the item T<suffix>=Sum(F), joined by ";": the change columns one group of
// other requests fills.
std::string BuildChangeSumsRule(const std::string& sumsMapping, const char* suffix);

// The rule that adds operation rows into the change columns SUpd: the sums list (";" or ",")
// rewritten by plain text replacement, per item name N "=N," becoming "=Sum(N);" and "N="
// becoming "NUpd=". "Сумма=Сумма,Сумма1=Сумма1" gives "СуммаUpd=Sum(Сумма);Сумма1Upd=Sum(Сумма1)".
std::string BuildUpdSumRule(const std::string& sumsMapping);

// The operations' rules over a mapping list ("," or ";" between items), per item name N, "%s" in
// a pattern standing for N: `left`=Sum(`right`) items (BuildFormattedSumRule), N=Sum(NEndBefore)
// items (BuildEndBeforeSumRule) and `left`=`right` assignments (BuildFormattedAssignRule), joined
// by ";". ("Сумма", "%sDist", "%sEndAfter") gives "СуммаDist=Sum(СуммаEndAfter)".
std::string BuildFormattedSumRule(const std::string& list, const std::string& left, const std::string& right);
std::string BuildEndBeforeSumRule(const std::string& list);
std::string BuildFormattedAssignRule(const std::string& list, const std::string& left, const std::string& right);
// The pattern with every "%s" replaced by `name`.
std::string FormatColumnName(const std::string& pattern, const std::string& name);
// The names before "=" of a mapping list joined by `separator`; per name N the item N=Sum(N)
// joined by ";" (SelfSumRule).
std::string MappingNames(const std::string& mapping, const char* separator);
std::string SelfSumRule(const std::string& mapping);
// The pairs of a mapping list as rule items, joined by ";".
std::string MappingItems(const std::string& mapping);

// The grouping that recomputes the end columns of every row from the amounts and changes:
// "insert=false;default=false;keys=" + key targets joined by "," + ";" + the key pairs joined by
// ";", then per S SEndBefore=Sum(S+SUpdBefore), per S SEnd=Sum(S+SUpdBefore+SUpd), per S
// SEndAfter=Sum(S+SUpdBefore+SUpd+SUpdAfter) and, with a lower basis, per S
// SNotDist=Sum(S+SUpdBefore+SUpd+SUpdAfter-SDist).
std::string BuildEndColumnsRule(const std::string& keysMapping, const std::string& sumsMapping, bool hasNextBasis);

// The end columns the rule above writes, per S in order.
std::vector<std::string> EndColumns(const std::string& sumsMapping, bool hasNextBasis);

// Makes every read-only field of `data` writable while it lives, read-only again however the work
// ends: the sum, change and counter columns of a basis are read-only to the user but written by
// the table itself (its groupings, its linked fields, its flips). `data` must outlive it.
class TFieldsWritable {
 public:
  explicit TFieldsWritable(TStaticSet& data);
  ~TFieldsWritable();
  TFieldsWritable(const TFieldsWritable&) = delete;
  TFieldsWritable& operator=(const TFieldsWritable&) = delete;

 private:
  TStaticSet& data_;
};

// Runs `body` under a TFieldsWritable of `data`.
void WithFieldsWritable(TStaticSet& data, const std::function<void()>& body);
// A grouping of the balancing table into `target`, its fields writable.
void GroupIntoBasis(TStaticSet& target, TStaticSet* source, const std::string& rule);

}  // namespace mv
