#pragma once
// The rights of users and groups on one layer, as the layers editor's two rights pages read and
// write them: layers are rights objects of kind 14000000; right 6 is task management
// ("Управление задачами"), right 7 data modification ("Изменение данных"). A user holds a right
// of his own (a UsersRights row), inherits it from a group (a GroupsRights row of one of his
// groups), or has an inherited right excluded (his own row with IsReject = 1).
//
// The pages show one row per user and per group with a check box per right; the loaded state is
// kept in the OLD fields, and at save time each row runs only those of its [ModifyData]
// statements that turn the difference into inserts, deletes and updates of rights rows. Qt-free;
// the caller's thread (the editor's GUI thread).

#include <functional>

#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr int kLayerRightsObjectKind = 14000000;
inline constexpr int kExecTaskRight = 6;
inline constexpr int kModifyDataRight = 7;

// How the loaded rows of each page are regrouped into one row per user (per group) with the
// check boxes and their loaded state.
extern const char* const kUserRightsGrouping;
extern const char* const kGroupRightsGrouping;

enum class RightsPage { Users, Groups };

// Whether [ModifyData] statement `index` of the page runs for the record the set's fields read
// (its modified values against its OLD fields).
bool RightsStatementRuns(RightsPage page, int index, const TStaticSet& set);

// Writes the pending changes of a rights set: for every modified record the [ModifyData]
// statements that `runs` lets through (a record whose boxes came back to the loaded state runs
// none). Inside one update bracket of the set's query manager; on a failure nothing stays and
// the set keeps its changes; they are accepted when the transaction commits. Raises
// EStatementError for an inserted or deleted record (the pages allow neither).
void WriteRightsChanges(TStaticSet& set, RightsPage page);

// Makes the DBRights rows of the two layer rights (kind pair, named), where missing.
void EnsureLayerRights(IQueryManager& queries);

// The statement parameters of both pages for the layer `layerID`.
void SetRightsParams(TStaticSet& set, const std::string& layerID);

}  // namespace mv
