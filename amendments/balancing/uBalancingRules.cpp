/*
 * Turns the text mappings of a basis into rule texts for GroupData and runs such groupings with
 * the read-only fields opened. Each builder first parses its mapping through ReadKeyPairs or
 * ReadSumPairs, then writes the items and joins them, keeping the order of the mapping. The
 * builders share no state, so they can be called in any order. The rule for the end columns and
 * the list of those columns are built separately and must agree on suffixes and order.
 */
#include "amendments/balancing/uBalancingRules.h"

#include <algorithm>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCaller = "TTruncBalanceMan";

// A pair with an empty value is written as its bare name, without a trailing "=".
std::string PairText(const TNamePair& pair) { return pair.value.empty() ? pair.name : pair.name + "=" + pair.value; }

// The result points into `pairs`, which must outlive it; null means no pair of that name, and the
// first of several matches wins.
const TNamePair* FindPair(const std::vector<TNamePair>& pairs, const std::string& name) {
  for (const TNamePair& pair : pairs)
    if (SameText(pair.name, name)) return &pair;
  return nullptr;
}

// The separator depends on the text gathered so far, not on the item's position: {"A", "B"} gives
// "A;B", but an empty first item leaves no leading separator.
std::string JoinItems(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

std::vector<TNamePair> ReadKeyPairs(const std::string& mapping) { return ReadMappingPairs(kCaller, mapping); }

std::vector<TNamePair> ReadSumPairs(const std::string& mapping) {
  std::string list = mapping;
  // Works on a copy, so "A=B;C=D" is parsed as "A=B,C=D" and the caller's text stays as it was.
  std::replace(list.begin(), list.end(), ';', ',');
  return ReadMappingPairs(kCaller, list);
}

// The keys mapping decides which items appear: a hidden pair whose name is not among the keys adds
// nothing. When every key is hidden the names part is empty, so keys "A=B" with hidden "A=X" give
// ";A=X".
std::string MergeHiddenKeys(const std::string& keysMapping, const std::string& hiddenKeys) {
  const std::vector<TNamePair> keys = ReadKeyPairs(keysMapping);
  const std::vector<TNamePair> hidden = ReadKeyPairs(hiddenKeys);
  std::vector<std::string> names;
  std::string items;
  for (const TNamePair& key : keys) {
    const TNamePair* hiddenPair = FindPair(hidden, key.name);
    if (!hiddenPair) names.push_back(key.name);
    items += ";" + PairText(hiddenPair ? *hiddenPair : key);
  }
  return JoinItems(names, ",") + items;
}

// Unlike MergeHiddenKeys this lists the sources, drops no hidden key from them and appends every
// hidden pair: keys "A=B,C=D" with hidden "C=X" give "B,D;C=X".
std::string BuildBasisKeysRule(const std::string& keysMapping, const std::string& hiddenKeys) {
  std::vector<std::string> sources;
  for (const TNamePair& key : ReadKeyPairs(keysMapping)) sources.push_back(key.value);
  std::string rule = JoinItems(sources, ",");
  for (const TNamePair& hidden : ReadKeyPairs(hiddenKeys)) rule += ";" + hidden.name + "=" + hidden.value;
  return rule;
}

std::string BuildBasisSumsRule(const std::string& sumsMapping) {
  std::vector<std::string> items;
  for (const TNamePair& sum : ReadSumPairs(sumsMapping)) items.push_back(sum.name + "=Sum(" + sum.value + ")");
  return JoinItems(items, ";");
}

std::string BuildChangeSumsRule(const std::string& sumsMapping, const char* suffix) {
  std::vector<std::string> lines;
  // The line is a plain pair, such as "AUpdBefore=B" for A=B and the suffix UpdBefore; no Sum( )
  // is written here, and BuildPairList makes the final text.
  for (const TNamePair& sum : ReadSumPairs(sumsMapping)) lines.push_back(SumColumn(sum.name, suffix) + "=" + sum.value);
  return BuildPairList(lines, 2, ';');
}

std::string BuildUpdSumRule(const std::string& sumsMapping) {
  const std::vector<TNamePair> sums = ReadSumPairs(sumsMapping);
  std::string rule;
  // The last item gets a comma too, so that the "=N," pattern below also matches at the end of the
  // list.
  for (const TNamePair& sum : sums) rule += PairText(sum) + ",";
  // The search resumes behind the inserted text, so a replacement is not scanned again.
  const auto replaceAll = [&rule](const std::string& from, const std::string& to) {
    for (size_t at = rule.find(from); at != std::string::npos; at = rule.find(from, at + to.size()))
      rule.replace(at, from.size(), to);
  };
  // The "=" and "," in the patterns keep a name from matching a longer one that starts with it:
  // "A=" does not occur in "A1=". For "A=A,B=B," the first pass gives "AUpd=Sum(A);B=B,", the
  // second "AUpd=Sum(A);BUpd=Sum(B);", and the last character is then dropped.
  for (const TNamePair& sum : sums) {
    replaceAll("=" + sum.name + ",", "=Sum(" + sum.name + ");");
    replaceAll(sum.name + "=", SumColumn(sum.name, BasisColumn::Upd) + "=");
  }
  if (!rule.empty()) rule.pop_back();
  return rule;
}

std::string FormatColumnName(const std::string& pattern, const std::string& name) {
  std::string text = pattern;
  // Continuing after the inserted name keeps a "%s" inside that name from being expanded in turn.
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + name.size()))
    text.replace(at, 2, name);
  return text;
}

// Only the name of each pair is used; its source is ignored, so "A=B" and "A" give the same item.
std::string BuildFormattedSumRule(const std::string& list, const std::string& left, const std::string& right) {
  std::vector<std::string> items;
  for (const TNamePair& pair : ReadSumPairs(list))
    items.push_back(FormatColumnName(left, pair.name) + "=Sum(" + FormatColumnName(right, pair.name) + ")");
  return JoinItems(items, ";");
}

std::string BuildEndBeforeSumRule(const std::string& list) { return BuildFormattedSumRule(list, "%s", "%sEndBefore"); }

std::string BuildFormattedAssignRule(const std::string& list, const std::string& left, const std::string& right) {
  std::vector<std::string> items;
  for (const TNamePair& pair : ReadSumPairs(list))
    items.push_back(FormatColumnName(left, pair.name) + "=" + FormatColumnName(right, pair.name));
  return JoinItems(items, ";");
}

std::string MappingNames(const std::string& mapping, const char* separator) {
  std::vector<std::string> names;
  for (const TNamePair& pair : ReadSumPairs(mapping)) names.push_back(pair.name);
  return JoinItems(names, separator);
}

// Sums each column into itself whatever source the mapping gives: "A=B" becomes "A=Sum(A)".
std::string SelfSumRule(const std::string& mapping) { return BuildFormattedSumRule(mapping, "%s", "%s"); }

std::string MappingItems(const std::string& mapping) {
  std::vector<std::string> items;
  for (const TNamePair& pair : ReadSumPairs(mapping)) items.push_back(PairText(pair));
  return JoinItems(items, ";");
}

// Sums are taken by their target names, since the amounts already stand in the basis under them.
// With A=100, AUpdBefore=10, AUpd=-5, AUpdAfter=20 and ADist=80 a row gets AEndBefore=110,
// AEnd=105, AEndAfter=125 and ANotDist=45.
std::string BuildEndColumnsRule(const std::string& keysMapping, const std::string& sumsMapping, bool hasNextBasis) {
  using namespace BasisColumn;
  const std::vector<TNamePair> keys = ReadKeyPairs(keysMapping);
  std::vector<std::string> targets, pairs;
  for (const TNamePair& key : keys) {
    targets.push_back(key.name);
    pairs.push_back(PairText(key));
  }
  std::string rule = JoinItems(targets, ",") + ";" + JoinItems(pairs, ";") + ";";
  const std::vector<TNamePair> sums = ReadSumPairs(sumsMapping);
  // Each stage carries the previous stage's expression on, so every end column sums the amount
  // and the change columns directly rather than another end column.
  const auto stage = [&](const char* column, auto expression) {
    for (const TNamePair& sum : sums) rule += SumColumn(sum.name, column) + "=Sum(" + expression(sum.name) + ");";
  };
  const auto before = [](const std::string& s) { return s + "+" + SumColumn(s, UpdBefore); };
  const auto current = [&](const std::string& s) { return before(s) + "+" + SumColumn(s, Upd); };
  const auto after = [&](const std::string& s) { return current(s) + "+" + SumColumn(s, UpdAfter); };
  stage(EndBefore, before);
  stage(End, current);
  stage(EndAfter, after);
  // The Dist columns are named only when there is a lower basis.
  if (hasNextBasis) stage(NotDist, [&](const std::string& s) { return after(s) + "-" + SumColumn(s, Dist); });
  // Every part ends in ";", even with empty mappings, so there is always one last separator to
  // remove.
  rule.pop_back();
  return "insert=false;default=false;keys=" + rule;
}

std::vector<std::string> EndColumns(const std::string& sumsMapping, bool hasNextBasis) {
  std::vector<std::string> columns;
  const std::vector<TNamePair> sums = ReadSumPairs(sumsMapping);
  // Runs suffix by suffix, like the stages of BuildEndColumnsRule: "A,B" gives AEndBefore,
  // BEndBefore, AEnd, BEnd and so on. A stage added there needs its suffix here.
  for (const char* column : {BasisColumn::EndBefore, BasisColumn::End, BasisColumn::EndAfter, BasisColumn::NotDist}) {
    // NotDist must stay last in the list, because the break ends the whole loop. Comparing
    // pointers is enough, as the list holds the same constants.
    if (column == BasisColumn::NotDist && !hasNextBasis) break;
    for (const TNamePair& sum : sums) columns.push_back(SumColumn(sum.name, column));
  }
  return columns;
}

TFieldsWritable::TFieldsWritable(TStaticSet& data) : data_(data) { data_.OpenFieldsToWriting(); }

TFieldsWritable::~TFieldsWritable() { data_.CloseFieldsToWriting(); }

void WithFieldsWritable(TStaticSet& data, const std::function<void()>& body) {
  TFieldsWritable writable(data);
  body();
}

// Only the fields of `target` are opened for writing; those of `source` are left as they are.
void GroupIntoBasis(TStaticSet& target, TStaticSet* source, const std::string& rule) {
  WithFieldsWritable(target, [&] { target.GroupData(source, rule); });
}

}  // namespace mv
