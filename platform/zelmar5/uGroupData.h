#pragma once
// Grouping and pumping: how the rows of one set are merged into another (TStaticSet::GroupData
// and TStaticSet::PumpData call these).
//
// Both take the source's visible rows (its view: update kinds shown, range, filter) and match
// them against the target's visible rows. Fields are matched by name without regard to case.
//
// PumpData (source, status) appends every visible source row: fields of the same name copied
// (calculated ones too: it is a plain copy), the others null; each new row gets `status`.
// PumpChanges (target, source) appends them in the same way, each with the update status and the
// old values its source row has, so that the target holds the same pending changes: moving rows
// between sets this way (PumpChanges, then Clear on the source) records no insert in the target
// and no delete in the source.
//
// GroupData (source, options) merges by an option text of items separated by ";" (blanks
// around items do not count; a ";" inside quotes or parentheses belongs to its item, as in
// Code='H1;K7'). A "," outside quotes and parentheses that is followed by "name=" separates items
// too, so sum rules and mappings may be written "X=sum(X),Y=sum(-Y)" and "A=B,C=D"; any other
// comma stays in its item: in function arguments, in lists, in a decimal number ("S=1,5"), and
// everywhere in the keys item ("keys=A,B"), which ends only at ";". Item names are read in any
// letter case. Flags take true/false or 1/0.
//   keys=K1,K2      the target fields that match source rows with target rows. A key takes its
//                   source value from the item that assigns it when there is one
//                   ("keys=CaptionID; CaptionID=ID" matches CaptionID against the source's ID),
//                   else from the source field of the same name.
//   keys=*          every source row is its own group: it matches no target row and, with insert,
//                   becomes a row of its own (rows are never merged, an aggregate sees its own row
//                   alone); update does not apply. With default=true the new row takes the fields
//                   of the same name and the items; with default=false only the items.
//   keys=           (or no keys item at all): no key: the source rows make one group, which
//                   matches every target row.
//   insert=         add a row for a group that matches no target row. Default true.
//   update=         change the target rows a group matches. Default true.
//   default=        also copy the fields of the same name that no key and no item names.
//                   Default true.
//   $updatestatus=N every row the grouping writes gets update status N (0 unchanged, 1 modified,
//                   2 inserted, 3 deleted). Without it, under cached updates, a row whose values
//                   change becomes modified (an inserted one stays inserted) and a new row is
//                   inserted; without cached updates nothing is marked.
//   target=source   any other item. The source is a source field, null, a number, a text in
//                   double or single quotes, an expression of the expression language over the
//                   source row (uParsers.h; "dest.Field" reads the target row's own value), or
//                   an aggregate over the group's source rows, with any expression inside:
//                   sum, min, max, avg, count, count(*), list (in any letter case).
//
// Groups. Source rows whose keys are equal form one group; a null key equals a null key, so rows
// whose keys are all null make one group. Keys compare as the values the target fields would
// hold: a source value is converted to its target field's type first. Texts compare without
// regard to case unless the target set asks for exact keys (SetCaseSensitiveKeys). A group
// changes every target row that matches it. New rows are appended in the order their groups
// first appear.
//
// Values. An item that is not an aggregate takes its value from the group's last source row.
// Aggregates:
//   sum     numbers add up (integers and currency exactly); into a text field the texts are
//           joined one after another (sum(FieldName+"$"))
//   count   the non-null values; count(*) the rows
//   min/max the least / greatest non-null value (nulls are skipped)
//   avg     the mean of the non-null values
//   list    the non-null values joined with ","
// sum, count, min, max and list fold the group into the value the matched target row already
// holds, so grouping the same rows twice adds twice: a caller that wants the group's value alone
// clears the field first. avg replaces the value. A group without a non-null value leaves the
// value as it is; a new row starts from null. An aggregate inside a larger expression gives the
// group's value without folding.
// The keys of a matched row stay as they are; a new row takes them from its group.
//
// Without a source the items apply to every visible row of the set itself, each row being its
// own source (keys, insert and default do not apply; an aggregate sees its row alone).
//
// Every item reads the values the rows had before the grouping ("A=B;B=A" swaps them). A
// grouping is all or nothing: when any item fails, the target is left as it was. The
// record-pumped hook fires for every row written, once all are written.

#include <optional>
#include <string_view>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

class TStaticSet;

class EGroupDataError : public EBaseException {
 public:
  explicit EGroupDataError(const std::string& message, std::string methodName = "GroupData");
};

// `source` may be the target itself (its rows are then taken from a copy) or null.
void ApplyGroupData(TStaticSet& target, TStaticSet* source, std::string_view options);
// Without `status` each row keeps its source row's update status and old values.
void ApplyPumpData(TStaticSet& target, TStaticSet& source, std::optional<UpdateStatus> status);
// Both sets leave an edit or insert first (it is posted), as PumpData does.
void PumpChanges(TStaticSet& target, TStaticSet& source);

}  // namespace mv
