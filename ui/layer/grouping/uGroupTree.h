#pragma once
// TGroupHelper: turns a grid over a TStaticSet into a grouped, collapsible tree. For the grid's
// grouping fields it adds group rows to the grid's own set, one above every group at every level;
// each carries its group's per-column summaries, its number of data records and a heading
// ("<title of the grouping column>: <its text>"), and opens and closes through a node column.
//
// Group rows are records of the same set, appended and removed on the record store, so they never
// enter the pending changes; their node word (platform/tarvel5/uCoolTree.h, field
// "_AutoGroupData") marks them fictive. A group row posted after an edit is set back to
// unmodified. While grouped, the set's index is the grouping fields, "_AutoGroupData", then the
// grid's sort fields, and its record filter shows the records whose node word is visible.
//
// Attach adds to the set, when missing, the fields "_AutoGroupData" (node word),
// "_AutoGroupDataNote" (a group row's heading) and "_AutoGroupDataCounter" (a group row's number
// of data records), and to the grid the hidden node column <grid name>_AutoGroupData, put first.
// Fields and node column stay after the grid is detached.
//
// Summaries: every grid column with a total kind other than None; a group row's value of the
// column's field is the total of its group: sum, average (sum ÷ records), count, maximum, minimum
// (nulls count as 0 in sums; a text field's "sum" joins the texts with ", "). The grouping fields
// of the row's own level and above keep the group's key. GroupRowText gives what a summary
// column shows on a group row (averages, and totals of money fields, with two decimals).
//
// Threads: the GUI thread. Errors of the set pass on; build, refresh and removal put the set's
// record filter, controls and update bracket back on every path.

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/tarvel5/uCoolTree.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

inline constexpr const char* kGroupNoteField = "_AutoGroupDataNote";
inline constexpr const char* kGroupCounterField = "_AutoGroupDataCounter";
inline constexpr const char* kGroupSummaryFormat = "Записей: %s";

class TGroupHelper {
 public:
  TGroupHelper() = default;
  TGroupHelper(const TGroupHelper&) = delete;
  TGroupHelper& operator=(const TGroupHelper&) = delete;

  // The grid's set must be a TStaticSet (open or closed). A registered grid is ignored.
  void Attach(TCoolGrid& grid);
  // Forgets the grid; its former index, or -1.
  int Detach(TCoolGrid& grid);
  int IndexOfGrid(const TCoolGrid* grid) const;
  int IndexOfDataSet(const TStaticSet* set) const;

  // Builds the group rows of the whole set for the comma-separated grouping fields; with
  // `update` it recomputes the existing group rows of the tree positions `to`..`from` (-1: the
  // last one, and the first one) in place instead.
  void BuildGroups(TCoolGrid& grid, const std::string& fields, bool update, int from = -1, int to = -1);
  // Removes every group row from the store; answers how many.
  int RemoveGroupRows(TCoolGrid& grid);
  // keep: recomputes the counters, summaries and headings of the current record's top-level
  // group in place (no row added or removed). Otherwise the groups are built anew and the
  // current record stays shown (its ancestors expanded).
  void RefreshGroup(TCoolGrid& grid, bool keep);
  // The set's index for sort fields (";"-separated), behind the grouping while grouped.
  void SortByColumns(TCoolGrid& grid, const std::string& sortFields);
  // What the grid reports when its grouping fields change (OnGroupingChanged).
  void GroupingChanged(TCoolGrid& grid, const std::string& groupingIndex, const std::string& sortIndex);
  // The record filter of a grouped set: the records whose node word is visible (a record without
  // a node word, not grouped yet, shows).
  bool FilterRecord(TStaticSet& set, RecBuf record) const;
  // Visits a selected record; a group row stands for the data records under it that the grid
  // does not visit itself (selected ones and the subtrees of selected group rows are left out).
  void SelectionHook(TCoolGrid& grid, TStaticSet& set, const std::function<void(TStaticSet&)>& visit);
  // A data record posted in a grouped set gets the posted node word (shown).
  void BeforeOperation(TStaticSet& set, int action);
  void AfterOperation(TStaticSet& set, int action);

  // Whether the set's current record (or active buffer) is a group row.
  static bool IsGroupRow(const TStaticSet& set);
  // The level of the set's current record: a group row's own, else the number of levels.
  int CurrentLevel(const TStaticSet& set) const;
  // What a summary column shows on the group row its set reads: the group's total as text (an
  // average, and the maximum, minimum and sum of a floating field with two decimals and grouped
  // thousands); the field's own text when no total was made for it.
  std::string GroupRowText(TField& field) const;
  // The set's records in tree order, hidden ones included.
  static std::vector<RecBuf> TreeOrder(TStaticSet& set);
  // Shows the record and makes it current: expands each of its ancestors.
  void RevealRecord(TCoolGrid& grid, RecBuf record);
  // Makes the whole set grouped anew by the grid's grouping fields (the current record shown).
  void Regroup(TCoolGrid& grid);

 private:
  struct Entry {
    TCoolGrid* grid;
    std::string nodeColumn;  // by name: the grid's columns may be rebuilt meanwhile
    bool ownsFilter = false;
  };
  Entry* EntryOf(const TStaticSet& set);
  void InstallHooks(TCoolGrid& grid, TCoolGridColumn& nodeColumn);
  void DeleteGroupChildren(TCoolGrid& grid, TStaticSet& set);
  // Re-sorts and refilters the set (its controls off) with the record filter told once whether a
  // registered grid shows it, instead of looking the grids' sets up for every record.
  void Resynchronize(TStaticSet& set);

  std::vector<Entry> entries_;
  // The total texts of the group rows, by row and field position (a field may not hold the text:
  // an average of whole numbers).
  std::map<std::pair<RecBuf, int>, std::string> summaryTexts_;
  bool busy_ = false;  // our own deletions and posts do not regroup again
  mutable int filterField_ = -1;  // where FilterRecord last found the node field
  // During Resynchronize: the set refiltered and whether a registered grid shows it.
  struct KnownSet {
    const TStaticSet* set = nullptr;
    bool registered = false;
  };
  KnownSet known_;
};

}  // namespace mv
