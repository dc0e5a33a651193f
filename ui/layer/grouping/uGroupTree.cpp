/*
 * Turns a sorted set into a tree by adding group rows as records in its own store and keeps their
 * totals current. The word in kGroupNodeField gives a record's level, visibility, node state and
 * whether it is a group row; the sort, the record filter and the walks read it. A change of
 * grouping removes the old group rows, sorts by the keys, builds backwards over the records and
 * then puts the filter in place, in that order. Later posts, deletions and reloads arrive through
 * AfterOperation, which works under busy_. Passes that need records of closed groups suspend the
 * filter first.
 */
#include "ui/layer/grouping/uGroupTree.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/qt/uGridFooter.h"
#include "platform/zelmar5/uSetScopes.h"

namespace mv {

namespace {

// Clears a set's record filter while it lives, so that hidden records take part.
class TFilterSuspension {
 public:
  explicit TFilterSuspension(TStaticSet& set) : set_(set), saved_(set.OnFilterRecord()) {
    if (saved_) set_.SetOnFilterRecord({});
  }
  ~TFilterSuspension() {
    if (saved_) set_.SetOnFilterRecord(std::move(saved_));
  }
  TFilterSuspension(const TFilterSuspension&) = delete;
  TFilterSuspension& operator=(const TFilterSuspension&) = delete;

 private:
  TStaticSet& set_;
  TStaticSet::FilterRecordHandler saved_;
};

class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  // Restores the earlier value rather than false, so the end of an inner scope leaves the flag set
  // for the outer one.
  ~TFlagScope() { flag_ = was_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool was_;
};

bool IsFloating(FieldType type) { return type == FieldType::Float || type == FieldType::Currency; }

// A grouping key: null stands for its type's default, so null and the default form one group.
Variant KeyValue(const TSector& sector, RecBuf record) {
  if (!sector.IsNull(record)) return sector.AsVariant(record);
  const FieldType type = sector.Type();
  if (IsTextType(type)) return Variant(std::string());
  if (type == FieldType::Integer || type == FieldType::LargeInt) return Variant(int64_t{0});
  if (IsFloating(type)) return Variant(0.0);
  if (type == FieldType::Boolean) return Variant(false);
  // Other types have no default here: their null records form a group of their own.
  return Variant::Null();
}

// A summed value: null counts as 0. Read for every record and summary column of a build: a
// floating column is read in place rather than through the column's general conversion.
double NumberOf(const Column& column, RecBuf record) {
  if (column.IsNull(record)) return 0;
  return column.Kind() == StorageKind::Float64 ? column.FloatData()[record] : column.GetFloat(record);
}

// Whether two records fall into one group by a key column. Called for every record of a build:
// whole numbers, the usual keys, are compared in place rather than through the column's
// general comparison.
bool SameKey(const TSector& sector, RecBuf a, RecBuf b) {
  const Column& column = sector.GetColumn();
  const bool nullA = column.IsNull(a), nullB = column.IsNull(b);
  // Two nulls match at once. One null goes through KeyValue, so a null integer matches 0 but not
  // 3.
  if (nullA || nullB) return nullA == nullB || KeyValue(sector, a) == KeyValue(sector, b);
  switch (column.Kind()) {
    case StorageKind::Int32: return column.Int32Data()[a] == column.Int32Data()[b];
    case StorageKind::Int64: return column.Int64Data()[a] == column.Int64Data()[b];
    default: return column.SameValue(a, b);
  }
}

int64_t LevelOf(const TSector& node, RecBuf record, int levels) {
  // A record without a node word counts as a data record of the level handed in; RevealRecord
  // hands in 0, so that no group is opened for it.
  return node.IsNull(record) ? levels : Get_Data(node, record, TInfoType::Level);
}

bool IsFictive(const TSector& node, RecBuf record) { return Get_Data(node, record, TInfoType::Fictive) != 0; }

// One build or update pass over a grouped set: the running totals of the open group at every level.
class TGroupBuild {
 public:
  using SummaryTexts = std::map<std::pair<RecBuf, int>, std::string>;
  // The order of fields sets the levels: for Region, City the region rows are level 0, the city
  // rows level 1, and data records stand at levels_, which is 2. The totals run on from record to
  // record, so an object serves a single pass.
  TGroupBuild(TCoolGrid& grid, TStaticSet& set, const std::vector<std::string>& fields, SummaryTexts& texts)
      : grid_(grid), set_(set), texts_(texts), levels_(static_cast<int>(fields.size())), counters_(fields.size(), 0) {
    node_ = set.SectorByName(kGroupNodeField);
    note_ = set.SectorByName(kGroupNoteField);
    counter_ = set.SectorByName(kGroupCounterField);
    for (const std::string& name : fields) {
      keys_.push_back(&set.FieldByName(name));
      keySectors_.push_back(keys_.back()->Sector());
    }
    PrepareSummaries();
  }

  int Levels() const { return levels_; }
  const TSector& Node() const { return node_; }

  // The first level whose key differs between two records (null standing for its type's
  // default), or levels when none does.
  int FirstDifference(RecBuf a, RecBuf b) const {
    // For keys Region, City the records (A, 1) and (A, 2) give 1, (A, 2) and (B, 2) give 0, and
    // equal keys give 2.
    for (int level = 0; level < levels_; ++level)
      if (!SameKey(keySectors_[static_cast<size_t>(level)], a, b)) return level;
    return levels_;
  }

  // Appends the group row of `level` over the group whose first data record is `first`.
  void EmitGroupRow(int level, RecBuf first) {
    TRelation& relation = set_.Relation();
    const RecBuf row = relation.AppendRecord();
    // The copied slot gives the row its group's key values, which make it sort in with the group
    // although it was appended to the store on its own.
    relation.CopySlot(first, row);
    int64_t word = 0;
    word = Set_Data(word, TInfoType::Level, level);
    // Only the outermost rows start visible, and all start collapsed, so a new tree shows just its
    // top level.
    word = Set_Data(word, TInfoType::Visible, level < 1 ? 1 : 0);
    word = Set_Data(word, TInfoType::NodeState, NodeState::Collapsed);
    word = Set_Data(word, TInfoType::Fictive, 1);
    word = Set_Data(word, TInfoType::GroupingMark, 1);
    node_.SetInteger(row, word);
    // Fill writes the totals gathered so far and clears them, so the call must come when the walk
    // has passed all records of the group.
    Fill(row, level);
  }

  // A data record (level = levels) adds to the open groups; a group row takes its group's totals.
  void Fill(RecBuf record, int level) {
    if (level >= levels_) return Accumulate(record);
    counter_.SetInteger(record, counters_[static_cast<size_t>(level)]);
    // A column that groups at this level or above keeps its key value: a total written over it
    // would move the row out of its group at the next sort.
    for (Summary& summary : summaries_)
      if (!IsKeyUpTo(summary.field, level)) WriteSummary(summary, record, level);
    WriteHeading(record, level);
    // Deeper levels are cleared with this one, outer ones run on. A level 1 row of a two-level
    // grouping clears level 1 only and a level 0 row clears both, so deeper rows must be written
    // first.
    for (size_t i = static_cast<size_t>(level); i < counters_.size(); ++i) {
      counters_[i] = 0;
      for (Summary& summary : summaries_) summary.levels[i] = {};
    }
  }

 private:
  struct Running {
    // Tells the first value from the starting 0: without it the maximum of -5 and -3 would come
    // out as 0.
    bool has = false;
    double number = 0;
    std::string text;
  };
  struct Summary {
    ColumnTotalKind kind;
    TField* field;
    std::vector<Running> levels;
    TSector sector;  // of field, looked up once per pass
    bool text;       // a text field: summed by joining its texts
  };

  void PrepareSummaries() {
    TCoolGridColumns& columns = grid_.GetActiveColumns();
    for (int32_t i = 0; i < columns.Count(); ++i) {
      const TCoolGridColumn& column = columns.Column(i);
      TField* field = set_.FindField(column.FieldName());
      if (column.description.totalKind == ColumnTotalKind::None || !field || SameText(field->FieldName(), kGroupNodeField))
        continue;
      summaries_.push_back({column.description.totalKind, field, std::vector<Running>(counters_.size()),
                            field->Sector(), IsTextType(field->DataType())});
    }
  }

  bool IsKeyUpTo(const TField* field, int level) const {
    for (int i = 0; i <= level && i < levels_; ++i)
      if (keys_[static_cast<size_t>(i)] == field) return true;
    return false;
  }

  void Accumulate(RecBuf record) {
    // Each data record is added to the totals of every level at once, so an outer row needs
    // nothing from its inner rows.
    for (int64_t& counter : counters_) ++counter;
    for (Summary& summary : summaries_) {
      const TSector& sector = summary.sector;
      const bool text = summary.text;
      // Null reads as 0 here, so the minimum of null and 5 is 0; Count takes no notice of the
      // value and counts null records too.
      const double value = text ? 0 : NumberOf(sector.GetColumn(), record);
      for (Running& run : summary.levels) {
        switch (summary.kind) {
          case ColumnTotalKind::Count: run.number += 1; break;
          case ColumnTotalKind::Max: run.number = run.has ? std::max(run.number, value) : value; break;
          case ColumnTotalKind::Min: run.number = run.has ? std::min(run.number, value) : value; break;
          case ColumnTotalKind::Sum:
            if (text) {
              const std::string own = sector.AsString(record);
              run.text = run.text.empty() ? own : run.text + ", " + own;
              break;
            }
            [[fallthrough]];
          default: run.number += value; break;
        }
        run.has = true;
      }
    }
  }

  void WriteSummary(const Summary& summary, RecBuf row, int level) {
    const Running& run = summary.levels[static_cast<size_t>(level)];
    const TSector sector = summary.field->Sector();
    const int64_t count = counters_[static_cast<size_t>(level)];
    // The divisor is the number of records, nulls included: 10, null and 20 average 10.
    const double number = summary.kind == ColumnTotalKind::Avg ? (count ? run.number / count : 0) : run.number;
    const bool text = IsTextType(summary.field->DataType());
    std::string shown;
    if (text && summary.kind == ColumnTotalKind::Sum) shown = run.text;
    else if (summary.kind == ColumnTotalKind::Avg || (IsFloating(summary.field->DataType()) && summary.kind != ColumnTotalKind::Count))
      shown = TotalNumberText(number);
    else shown = FormatWhole(number);
    // A text field stores the shown text, a number field the number itself; texts_ keeps the shown
    // form for GroupRowText.
    if (text) sector.SetString(row, shown);
    else sector.SetFloat(row, number);
    texts_[{row, summary.field->Index()}] = std::move(shown);
  }

  static std::string FormatWhole(double value) {
    const auto whole = static_cast<int64_t>(value);
    return static_cast<double>(whole) == value ? std::to_string(whole) : TotalNumberText(value);
  }

  void WriteHeading(RecBuf row, int level) {
    TField& key = *keys_[static_cast<size_t>(level)];
    const TCoolGridColumn* column = grid_.ColumnByFieldName(key.FieldName());
    const std::string caption = column ? column->description.caption : key.DisplayLabel();
    // The temporary buffer makes the key field read this group row instead of the set's current
    // record, so it must be released on the error path too.
    set_.InitTempBuffer(row);
    std::string text;
    try {
      text = column && column->description.displayText ? column->description.displayText(key) : key.DisplayText();
    } catch (...) {
      set_.DoneTempBuffer();
      throw;
    }
    set_.DoneTempBuffer();
    note_.SetString(row, caption + ": " + text);
  }

  TCoolGrid& grid_;
  TStaticSet& set_;
  SummaryTexts& texts_;
  int levels_;
  TSector node_, note_, counter_;
  std::vector<TField*> keys_;
  std::vector<TSector> keySectors_;  // of keys_, looked up once per pass
  std::vector<int64_t> counters_;
  std::vector<Summary> summaries_;
};

// For the records at first..last of the order, the first level whose key differs from the next
// record's (the last one has none). One loop of nothing but key reads: the records lie in key
// order, scattered over the store, and such a loop keeps many of their reads in flight at once.
std::vector<int> KeyDifferences(const TGroupBuild& build, const std::vector<RecBuf>& order, int first, int last) {
  std::vector<int> differs(static_cast<size_t>(std::max(0, last - first)));
  for (int i = first; i < last; ++i)
    differs[static_cast<size_t>(i - first)] =
        build.FirstDifference(order[static_cast<size_t>(i)], order[static_cast<size_t>(i) + 1]);
  return differs;
}

// The build or update pass of BuildGroups over every record, hidden ones included; answers
// whether there was any.
bool WalkGroups(TGroupBuild& build, TStaticSet& set, bool update, int from, int to) {
  const int levels = build.Levels();
  TFilterSuspension all(set);
  // A copy taken before the walk, so the group rows appended below are not met by it.
  const std::vector<RecBuf> order = set.ViewRecords();
  if (order.empty()) return false;
  // The range is given from its end back to its start: from 8 and to 4 walk 8, 7, 6, 5, 4. A
  // negative bound stands for the end or start of the order.
  const int last = from < 0 ? static_cast<int>(order.size()) - 1 : from;
  const int first = to < 0 ? 0 : to;
  const std::vector<int> differs = update ? std::vector<int>() : KeyDifferences(build, order, first, last);
  // Backwards, so that a group's records are summed before its row is met or made.
  for (int i = last; i >= first; --i) {
    const RecBuf record = order[static_cast<size_t>(i)];
    if (update) {
      // Existing group rows stand before their records, so the backward walk reaches a row once
      // its totals are complete.
      build.Fill(record, static_cast<int>(LevelOf(build.Node(), record, levels)));
      continue;
    }
    build.Node().SetInteger(record, BuiltDataNodeWord(levels));
    if (i < last) {
      // With two levels and the records (A,1), (A,2), (B,1), the step to (A,2) differs at level 0
      // and emits the level 1 and level 0 rows over (B,1); the step to (A,1) differs at level 1
      // and emits only the level 1 row over (A,2). The rows come before Fill, or this record would
      // count in the group that follows it.
      const RecBuf next = order[static_cast<size_t>(i) + 1];
      for (int level = levels - 1; level >= differs[static_cast<size_t>(i - first)]; --level)
        build.EmitGroupRow(level, next);
    }
    build.Fill(record, levels);
  }
  // No record precedes the first one, so every level still open is closed here, deepest first; in
  // the example above the level 0 row of A gets a count of 2.
  if (!update)
    for (int level = levels - 1; level >= 0; --level) build.EmitGroupRow(level, order[static_cast<size_t>(first)]);
  return true;
}

void RequireField(TStaticSet& set, const char* name, FieldType type, int size) {
  if (set.FindField(name)) return;
  TField& field = set.AddField(name, type, size);
  field.SetVisible(false);
}

}  // namespace

// --- registration ------------------------------------------------------------------------------

int TGroupHelper::IndexOfGrid(const TCoolGrid* grid) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].grid == grid) return static_cast<int>(i);
  return -1;
}

int TGroupHelper::IndexOfDataSet(const TStaticSet* set) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (set && entries_[i].grid->GetActiveDataSet() == set) return static_cast<int>(i);
  return -1;
}

TGroupHelper::Entry* TGroupHelper::EntryOf(const TStaticSet& set) {
  const int i = IndexOfDataSet(&set);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

void TGroupHelper::Attach(TCoolGrid& grid) {
  if (IndexOfGrid(&grid) >= 0) return;
  TStaticSet* set = grid.GetActiveDataSet();
  if (!set) throw EBaseException("TGroupHelper", "У грида нет набора данных", "Attach");
  RequireField(*set, kGroupNodeField, FieldType::Integer, 0);
  RequireField(*set, kGroupNoteField, FieldType::String, 1000);
  RequireField(*set, kGroupCounterField, FieldType::Integer, 0);
  const std::string name = grid.Name() + kGroupNodeField;
  // Detach leaves the node column in place, so an earlier one is found by its name and used again.
  TCoolGridColumn* node = grid.FindColumn(name);
  if (!node) {
    node = &grid.GetActiveColumns().AddFirst();
    TGridColumn& description = node->description;
    description.fieldName = kGroupNodeField;
    description.name = name;
    description.alignment = ColumnAlignment::Left;
    description.totalKind = ColumnTotalKind::Count;
    ExcludeOrdinal(description.options, ColumnOption::Editable);
    IncludeOrdinal(description.options, ColumnOption::Hidden);
    node->summaryFormat = kGroupSummaryFormat;
  }
  entries_.push_back({&grid, name});
  InstallHooks(grid, *node);
  grid.GetActiveColumns().Changed();
}

int TGroupHelper::Detach(TCoolGrid& grid) {
  const int i = IndexOfGrid(&grid);
  if (i >= 0) entries_.erase(entries_.begin() + i);
  return i;
}

void TGroupHelper::InstallHooks(TCoolGrid& grid, TCoolGridColumn& nodeColumn) {
  TNodeHooks& hooks = nodeColumn.node;
  if (!hooks.level) hooks.level = [this](TStaticSet& set) { return CurrentLevel(set); };
  if (!hooks.state)
    hooks.state = [](TStaticSet& set) {
      return static_cast<int>(Get_Data(set.FieldByName(kGroupNodeField).Sector(), set.ActiveBuffer(), TInfoType::NodeState));
    };
  if (!hooks.changeState)
    hooks.changeState = [](TStaticSet& set, int state) {
      const RecBuf record = set.ActiveBuffer();
      // The order has to include hidden records, because the children of a closed group are
      // missing from the filtered view; Synchronize then applies the filter to the changed words.
      const std::vector<RecBuf> order = TreeOrder(set);
      const auto at = std::find(order.begin(), order.end(), record);
      SetNodeState(set.FieldByName(kGroupNodeField).Sector(), order, static_cast<size_t>(at - order.begin()), state);
      set.Synchronize();
    };
  if (!nodeColumn.description.displayText)
    nodeColumn.description.displayText = [this](TField& field) -> std::string {
      TStaticSet& set = *field.DataSet();
      if (!IsGroupRow(set)) return {};
      return set.FieldByName(kGroupNoteField).AsString();
    };
  if (!grid.OnSortByColumns)
    grid.OnSortByColumns = [this](TCoolGrid& g, const std::string& names) {
      // The grid names its columns with commas and an index wants semicolons: Name,Date becomes
      // Name;Date.
      std::string index = names;
      std::replace(index.begin(), index.end(), ',', ';');
      SortByColumns(g, index);
    };
  if (!grid.OnGroupingChanged)
    grid.OnGroupingChanged = [this](TCoolGrid& g, const std::string& grouping, const std::string& sort) {
      GroupingChanged(g, grouping, sort);
    };
  if (!grid.OnForSelection)
    grid.OnForSelection = [this](TCoolGrid& g, TStaticSet& set, const std::function<void(TStaticSet&)>& visit) {
      SelectionHook(g, set, visit);
    };
  TStaticSet& set = *grid.GetActiveDataSet();
  // Action hooks that are already taken are left alone; their owner has to pass the actions on to
  // the helper, as TGroupHelperEx does.
  if (!set.BeforeAction) set.BeforeAction = [this](TStaticSet& s, int action) { BeforeOperation(s, action); };
  if (!set.AfterAction) set.AfterAction = [this](TStaticSet& s, int action) { AfterOperation(s, action); };
}

// --- building and removing group rows --------------------------------------------------------

std::vector<RecBuf> TGroupHelper::TreeOrder(TStaticSet& set) {
  TFilterSuspension all(set);
  return set.ViewRecords();
}

// A build only compares neighbours and only adds rows: the set must already be sorted by these
// fields and old group rows removed, or groups would split or double. An update rewrites existing
// rows and adds none.
void TGroupHelper::BuildGroups(TCoolGrid& grid, const std::string& fields, bool update, int from, int to) {
  TStaticSet& set = *grid.GetActiveDataSet();
  const std::vector<std::string> names = ReadCommaList(fields);
  if (names.empty() || !set.Active()) return;
  TGroupBuild build(grid, set, names, summaryTexts_);
  bool any = false;
  {
    TSetControlsOff quiet(set);
    any = WalkGroups(build, set, update, from, to);
    // Ordered once the record filter is back: a grouped set then sorts only the rows it shows.
    Resynchronize(set);
  }
  if (any && !update) set.First();
}

int TGroupHelper::RemoveGroupRows(TCoolGrid& grid) {
  TStaticSet& set = *grid.GetActiveDataSet();
  TField* nodeField = set.FindField(kGroupNodeField);
  if (!set.Active() || !nodeField) return 0;
  if (IsGroupRow(set) && set.State() != DataSetState::Browse) set.Cancel();
  const TSector node = nodeField->Sector();
  // The texts are keyed by record and would otherwise answer for group rows that no longer exist.
  summaryTexts_.clear();
  int removed = 0;
  {
    TSetControlsOff quiet(set);
    set.Relation().RemoveRecordsIf([&](RecBuf record) {
      const bool fictive = IsFictive(node, record);
      removed += fictive ? 1 : 0;
      return fictive;
    });
    Resynchronize(set);
  }
  return removed;
}

void TGroupHelper::Resynchronize(TStaticSet& set) {
  // With the controls off nothing but the record filter and the sort runs in the pass, so the
  // answer cannot change meanwhile. The previous answer comes back on every path.
  const KnownSet saved = known_;
  known_ = {&set, IndexOfDataSet(&set) >= 0};
  try {
    set.Synchronize();
  } catch (...) {
    known_ = saved;
    throw;
  }
  known_ = saved;
}

void TGroupHelper::Regroup(TCoolGrid& grid) {
  TStaticSet& set = *grid.GetActiveDataSet();
  // A group row does not outlast the rebuild, so only a data record is remembered as the place to
  // return to.
  const RecBuf current = IsGroupRow(set) ? kNoBuffer : set.CurrentRecord();
  RemoveGroupRows(grid);
  BuildGroups(grid, CommaText(grid.GroupingFields()), false);
  if (current != kNoBuffer && set.Relation().IsRecord(current)) RevealRecord(grid, current);
}

void TGroupHelper::RevealRecord(TCoolGrid& grid, RecBuf record) {
  TStaticSet& set = *grid.GetActiveDataSet();
  if (record == kNoBuffer || !HasAutoGroupData(set)) return;
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  const std::vector<RecBuf> order = TreeOrder(set);
  auto at = std::find(order.begin(), order.end(), record);
  if (at == order.end()) return;
  // Opens the enclosing groups from the inside out: at level 3 it looks for rows of level 2, 1 and
  // 0, each search going on backwards from the last find.
  for (int64_t level = LevelOf(node, record, 0) - 1; level >= 0; --level) {
    while (at != order.begin() && !(IsFictive(node, *at) && Get_Data(node, *at, TInfoType::Level) == level)) --at;
    SetNodeState(node, order, static_cast<size_t>(at - order.begin()), NodeState::Expanded);
  }
  set.Synchronize();
  set.GotoRecord(record);
}

void TGroupHelper::RefreshGroup(TCoolGrid& grid, bool keep) {
  TStaticSet& set = *grid.GetActiveDataSet();
  if (grid.GroupingFields().empty() || !set.Active()) return;
  // The full rebuild serves a changed key, which may move the record to another group; the
  // in-place way only recomputes totals and keeps open nodes open.
  if (!keep) return Regroup(grid);
  const RecBuf current = set.CurrentRecord();
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  const std::vector<RecBuf> order = TreeOrder(set);
  const auto at = std::find(order.begin(), order.end(), current);
  if (at == order.end()) return;
  auto topLevel = [&](RecBuf record) { return IsFictive(node, record) && Get_Data(node, record, TInfoType::Level) == 0; };
  auto start = at;
  while (start != order.begin() && !topLevel(*start)) --start;
  auto end = at + 1;
  while (end != order.end() && !topLevel(*end)) ++end;
  // With top rows at 0, 4 and 9 and the current record at 6, start is 4 and end is 9, so positions
  // 8 down to 4 are recomputed.
  BuildGroups(grid, CommaText(grid.GroupingFields()), true, static_cast<int>(end - order.begin()) - 1,
              static_cast<int>(start - order.begin()));
}

// --- sorting and grouping changes --------------------------------------------------------------

void TGroupHelper::SortByColumns(TCoolGrid& grid, const std::string& sortFields) {
  TStaticSet* set = grid.GetActiveDataSet();
  if (!set || !set->Active()) return;
  if (grid.GroupingFields().empty()) return set->SetIndexFieldNames(sortFields);
  // Keys first, then the node word, then the user's fields: with keys Region and City, a sort by
  // Date orders records only inside a city group.
  std::string index = JoinText(grid.GroupingFields(), ";") + ";" + kGroupNodeField;
  if (!sortFields.empty()) index += ";" + sortFields;
  set->SetIndexFieldNames(index);
}

void TGroupHelper::GroupingChanged(TCoolGrid& grid, const std::string& groupingIndex, const std::string& sortIndex) {
  const int i = IndexOfGrid(&grid);
  TStaticSet* set = grid.GetActiveDataSet();
  if (i < 0 || !set || !set->Active()) return;
  Entry& entry = entries_[static_cast<size_t>(i)];
  TCoolGridColumn* node = grid.FindColumn(entry.nodeColumn);
  if (!groupingIndex.empty()) {
    // Old group rows carry the levels and totals of the former grouping and would be taken for
    // data records by the new build.
    RemoveGroupRows(grid);
    set->SetIndexFieldNames(groupingIndex + ";" + kGroupNodeField + (sortIndex.empty() ? "" : ";" + sortIndex));
    BuildGroups(grid, CommaText(grid.GroupingFields()), false);
    if (!set->OnFilterRecord()) {
      set->SetOnFilterRecord([this](TStaticSet& s, RecBuf record) { return FilterRecord(s, record); });
      // Remembered so that removing the grouping clears only a filter set here and leaves a
      // foreign one alone.
      entry.ownsFilter = true;
    }
    set->SetFiltered(true);
    if (node) {
      ExcludeOrdinal(node->description.options, ColumnOption::Hidden);
      grid.SetColumnFixed(*node, true);
    }
    set->First();
  } else {
    set->SetIndexFieldNames(sortIndex);
    // A filter text of the set's own still needs filtering switched on.
    if (set->Filter().empty()) set->SetFiltered(false);
    if (entry.ownsFilter) set->SetOnFilterRecord({});
    entry.ownsFilter = false;
    if (node) {
      grid.SetColumnFixed(*node, false);
      IncludeOrdinal(node->description.options, ColumnOption::Hidden);
    }
    RemoveGroupRows(grid);
  }
  grid.GetActiveColumns().Changed();
}

bool TGroupHelper::FilterRecord(TStaticSet& set, RecBuf record) const {
  // The filter asks for every record: the node field's place is looked up again only when the
  // remembered one no longer holds it (name compared as the field is held, without folding).
  const int at = filterField_;
  if (at < 0 || at >= set.FieldCount() || set.Fields(at).FieldName() != kGroupNodeField) {
    TField* found = set.FindField(kGroupNodeField);
    filterField_ = found ? found->Index() : -1;
  }
  if (filterField_ < 0) return true;
  const TSector node = set.Fields(filterField_).Sector();
  if (node.IsNull(record) || Get_Data(node, record, TInfoType::Visible) != 0) return true;
  // A hidden record stays hidden only while a registered grid shows the set.
  return known_.set == &set ? !known_.registered : IndexOfDataSet(&set) < 0;
}

// --- selection and operations -----------------------------------------------------------------

bool TGroupHelper::IsGroupRow(const TStaticSet& set) {
  TField* field = set.FindField(kGroupNodeField);
  return field && FictiveNode(field->Value());
}

int TGroupHelper::CurrentLevel(const TStaticSet& set) const {
  const int i = IndexOfDataSet(&set);
  const int levels = i < 0 ? 0 : static_cast<int>(entries_[static_cast<size_t>(i)].grid->GroupingFields().size());
  TField* field = set.FindField(kGroupNodeField);
  // A record without a node word gets the level of data records, one below the innermost group: 2
  // for two grouping fields.
  if (!field || field->IsNull()) return levels;
  return static_cast<int>(Get_Data(field->AsInteger(), TInfoType::Level));
}

std::string TGroupHelper::GroupRowText(TField& field) const {
  const auto found = summaryTexts_.find({field.DataSet()->ActiveBuffer(), field.Index()});
  return found != summaryTexts_.end() ? found->second : field.AsString();
}

void TGroupHelper::SelectionHook(TCoolGrid& grid, TStaticSet& set, const std::function<void(TStaticSet&)>& visit) {
  if (IndexOfGrid(&grid) < 0 || !IsGroupRow(set)) return visit(set);
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  const RecBuf row = set.CurrentRecord();
  // Records under a closed group are hidden by the filter but belong to the selection, and
  // GotoRecord below must reach them too.
  TFilterSuspension all(set);
  const std::vector<RecBuf> order = set.ViewRecords();
  auto at = std::find(order.begin(), order.end(), row);
  if (at == order.end()) return;
  const int64_t level = Get_Data(node, row, TInfoType::Level);
  std::vector<RecBuf> records;
  // The group ends at the next record of the same or an outer level: for a level 1 row, at the
  // next row of level 1 or 0.
  for (auto it = at + 1; it != order.end() && Get_Data(node, *it, TInfoType::Level) > level; ++it) {
    if (!IsFictive(node, *it)) {
      // The grid visits a selected record by itself, so it is left out here to be visited once.
      if (!grid.IsRecordSelected(*it)) records.push_back(*it);
      continue;
    }
    if (!grid.IsRecordSelected(*it)) continue;
    // The grid visits a selected group row itself: its subtree is skipped here.
    const int64_t inner = Get_Data(node, *it, TInfoType::Level);
    while (it + 1 != order.end() && Get_Data(node, *(it + 1), TInfoType::Level) > inner) ++it;
  }
  // The list is complete before the first visit, so changes that visit makes to the set cannot
  // upset the walk.
  for (RecBuf record : records)
    if (set.GotoRecord(record)) visit(set);
}

void TGroupHelper::BeforeOperation(TStaticSet& set, int action) {
  Entry* entry = EntryOf(set);
  if (action != SetAction::Post || !entry || entry->grid->GroupingFields().empty() || IsGroupRow(set)) return;
  // A posted record shows, so that the cursor stays on it.
  const int levels = static_cast<int>(entry->grid->GroupingFields().size());
  set.FieldByName(kGroupNodeField).Sector().SetInteger(set.ActiveBuffer(), PostedDataNodeWord(levels));
}

void TGroupHelper::AfterOperation(TStaticSet& set, int action) {
  Entry* entry = EntryOf(set);
  // The work below deletes and rebuilds in the same set; busy_ keeps the actions it causes from
  // starting another rebuild.
  if (busy_ || !entry || entry->grid->GroupingFields().empty()) return;
  TCoolGrid& grid = *entry->grid;
  TFlagScope busy(busy_);
  switch (action) {
    case SetAction::Open:
    case SetAction::CommitUpdates:
    case SetAction::CancelUpdates: {
      const RecBuf current = set.CurrentRecord();
      // The same fields are set again so that GroupingChanged builds the group rows anew for the
      // records now in the set.
      grid.SetGroupingFields(grid.GroupingFields());
      // A commit may have removed the current record, so it is looked for in the store before its
      // groups are opened.
      if (action == SetAction::CommitUpdates && current != kNoBuffer && set.Relation().IsRecord(current))
        RevealRecord(grid, current);
      return;
    }
    case SetAction::Delete:
      DeleteGroupChildren(grid, set);
      if (!(set.UpdateRecordTypes() & UpdateKinds::Deleted)) Regroup(grid);
      return;
    case SetAction::Post:
      if (IsGroupRow(set)) return set.SetUpdateStatus(UpdateStatus::Unmodified);
      return RefreshGroup(grid, false);
    default: return;
  }
}

void TGroupHelper::DeleteGroupChildren(TCoolGrid& grid, TStaticSet& set) {
  // A deleted group row leaves the store at once (it was never a record to save); the data
  // records of its group are deleted through the set, as pending deletions, where the grid allows.
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  TRelation& relation = set.Relation();
  std::vector<RecBuf> deletedRows;
  // Looked for in the store's order, since a deleted row need not be in the set's view.
  for (RecBuf record : relation.Order())
    if (IsFictive(node, record) && relation.StatusOf(record) == UpdateStatus::Deleted) deletedRows.push_back(record);
  if (deletedRows.empty()) return;
  std::vector<TField*> keys;
  for (const std::string& name : grid.GroupingFields()) keys.push_back(&set.FieldByName(name));
  std::vector<RecBuf> doomed;
  // In a read-only grid or set only the group rows go; their data records stay.
  if (!grid.GetReadOnly() && !set.ReadOnly())
    for (RecBuf row : deletedRows) {
      const auto level = static_cast<size_t>(Get_Data(node, row, TInfoType::Level));
      for (RecBuf record : TreeOrder(set)) {
        if (IsFictive(node, record)) continue;
        bool inGroup = true;
        // A record belongs to the row when all keys from 0 to its level match: a level 0 row for A
        // takes every record of A, a level 1 row for (A, 1) only those with both. KeyValue treats
        // null as the build does.
        for (size_t i = 0; i <= level && i < keys.size() && inGroup; ++i)
          inGroup = KeyValue(keys[i]->Sector(), record) == KeyValue(keys[i]->Sector(), row);
        if (inGroup) doomed.push_back(record);
      }
    }
  // The rows leave only now, because the key comparison above read their values.
  for (RecBuf row : deletedRows) relation.RemoveRecord(row);
  set.Synchronize();
  // With the filter on, GotoRecord could miss the records of closed groups.
  TFilterSuspension all(set);
  for (RecBuf record : doomed)
    if (set.GotoRecord(record)) set.Delete();
}

}  // namespace mv
