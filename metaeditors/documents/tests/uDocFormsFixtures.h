/*
 * Fills in-memory sets with test rows. Both builders close the set, drop its fields, define the
 * columns anew, open it, append one record for each row and commit, so a set can be reused between
 * tests and earlier content is lost. The sets are left open, and the cursor is not moved back to
 * the first record.
 */
#pragma once
// Small fixtures the document-form tests share: the settings registry kept in memory, a structure
// table, and a restriction-parameters table as the registry keeps them.

#include <map>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/host/tests/uMemoryRegistry.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents::testing {

using mv::testing::TMemoryNode;

// One structure record: ID, Name, DetailCount, Interface, DetailPosition, CaptionID.
struct TStructRow {
  // Several columns derive from the id: 3 gives the interface "Вид3" and the State_DetNumber 30,
  // and 0 marks the root.
  int32_t id;
  std::string name;
  int32_t detailCount;
  int32_t position;
  int32_t captionId;
};

// The rows are written in the given order without checks, so duplicate ids or a captionId that
// names no row are stored as they are.
inline void MakeStructure(TStaticSet& set, const std::vector<TStructRow>& rows) {
  set.Close();
  set.ClearFields();
  set.AddField("ID", FieldType::Integer);
  set.AddField("GUID", FieldType::String, 50);
  set.AddField("Name", FieldType::String, 255);
  set.AddField("DetailCount", FieldType::Integer);
  set.AddField("Interface", FieldType::String, 255);
  set.AddField("DetailPosition", FieldType::Integer);
  set.AddField("CaptionID", FieldType::Integer);
  set.AddField("MasterField", FieldType::String, 255);
  set.AddField("DetailField", FieldType::String, 255);
  set.AddField("State_DetNumber", FieldType::Integer);
  set.Open();
  for (const TStructRow& row : rows) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(row.id);
    // Only the row with id 0 gets a GUID; the others hold an empty text.
    set.FieldByName("GUID").SetAsString(row.id == 0 ? "{GUID-ROOT}" : "");
    set.FieldByName("Name").SetAsString(row.name);
    set.FieldByName("DetailCount").SetAsInteger(row.detailCount);
    set.FieldByName("Interface").SetAsString("Вид" + std::to_string(row.id));
    set.FieldByName("DetailPosition").SetAsInteger(row.position);
    set.FieldByName("CaptionID").SetAsInteger(row.captionId);
    // The link fields are the same in every row, the root included: ID in the master, CaptionRef
    // in the detail.
    set.FieldByName("MasterField").SetAsString("ID");
    set.FieldByName("DetailField").SetAsString("CaptionRef");
    set.FieldByName("State_DetNumber").SetAsInteger(row.id * 10);
    set.Post();
  }
  set.CommitUpdates();
}

// One restriction parameter: ParamTab, FieldName, Required, Visible (and ModifyType when >= 0).
struct TParamRow {
  std::string tab;
  bool required;
  bool visible;
  // Stored only when MakeParams is called with withModifyType; the default -1 is then written like
  // any other value.
  int32_t modifyType = -1;
};

// Without withModifyType the ModifyType column does not exist at all, which differs from a column
// holding nulls.
inline void MakeParams(TStaticSet& set, const std::vector<TParamRow>& rows, bool withModifyType) {
  set.Close();
  set.ClearFields();
  set.AddField("ParamTab", FieldType::String, 50);
  set.AddField("FieldName", FieldType::String, 50);
  set.AddField("Required", FieldType::Boolean);
  set.AddField("Visible", FieldType::Boolean);
  set.AddField("DefaultVisible", FieldType::Boolean);
  if (withModifyType) set.AddField("ModifyType", FieldType::Integer);
  set.Open();
  for (const TParamRow& row : rows) {
    set.Append();
    set.FieldByName("ParamTab").SetAsString(row.tab);
    // The field name follows from the tab: "KFSR" gives "KFSRRef".
    set.FieldByName("FieldName").SetAsString(row.tab + "Ref");
    set.FieldByName("Required").SetAsBoolean(row.required);
    set.FieldByName("Visible").SetAsBoolean(row.visible);
    set.FieldByName("DefaultVisible").SetAsBoolean(true);
    if (withModifyType) set.FieldByName("ModifyType").SetAsInteger(row.modifyType);
    set.Post();
  }
  set.CommitUpdates();
}

}  // namespace mv::documents::testing
