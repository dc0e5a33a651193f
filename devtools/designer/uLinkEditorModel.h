#pragma once
// The links editor's working logic, without a window: the links of a layer (reference fields,
// details of four kinds, owner links and free links computed by a formula) and, for the current
// link, the fields that belong to it, edited as two grids instead of as columns spread over many
// field-description records.
//
// The model works on the data of a field-description layer (one record per field: "ID",
// "ИмяПоля", "НазваниеКолонки", "ТипПоля", "РольПоля", "ТипВключения", "ИмяСубТипа", "Формула",
// "ТипРазыменовки", "ОбработчикРазыменовок", "ГлавноеПолеИД", "ГлавноеПолеИмя", ...; a column
// the layer lacks is left alone). Edits go to a private working copy (Work(): the layer's fields
// plus "$edtLinkType" and "NewID"); Save writes the copy back into the layer's data and leaves
// committing to the caller. New records get temporary IDs -1, -2, ... within the model.
//
// The two grids' sets:
//   Links():  "LinkName", "LinkType" (index into LinkTypeTexts()), "Alias", "Filter", "ID", "Deref"
//   Fields(): "ID", "MatchType" (index into MatchTypeTexts()), "TargetField", "Source"
// Posting, deleting and moving in them runs the editor's rules (the sets' hooks and field change
// handlers are the model's; a window only shows the sets). A "Ключ" or "Разыменовка" row of
// Fields() carries the update status of its field record in the working copy (modified,
// inserted), taken when the rows are shown, added or posted: a window marks pending changes by
// it. Filter and auto-fill texts are comma texts of "linked field=current field or value" items;
// an object link's filter is written with ";" between items.
//
// Questions and messages go through the dialog service given at construction: "Подтверждение"
// Yes/No questions, "Ошибка" and "Предупреждение" boxes.
//
// Saving re-points main-field references ("ГлавноеПолеИД") to records written by the same Save
// (a new record's temporary ID becomes the ID the layer's data gave it); references to other
// records are left as they are.
//
// Save failures: a failure is shown in an "Ошибка" box and Save answers false; the records
// already written into the layer's data before the failure STAY written there (the caller's
// working layer holds partial writes until it cancels or commits them). A repeated Save edits the
// records written before instead of appending them again.
//
// Threads: the GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/com/uComPtr.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Codes of the links grid's "LinkType".
namespace LinkKind {
inline constexpr int Object = 0;
inline constexpr int DetailElement = 1;
inline constexpr int DetailObject = 2;
inline constexpr int DynamicDetailElement = 3;
inline constexpr int DynamicDetailObject = 4;
inline constexpr int FreeLink = 5;
inline constexpr int Owner = 6;
}  // namespace LinkKind

// Codes of the fields grid's "MatchType".
namespace MatchKind {
inline constexpr int Key = 0;
inline constexpr int Dereference = 1;
inline constexpr int Filter = 2;
inline constexpr int AutoFill = 3;
}  // namespace MatchKind

class TLinkEditorModel {
 public:
  TLinkEditorModel(ComPtr<ILayersManager> manager, ComPtr<IDialogService> dialogs);
  ~TLinkEditorModel();
  TLinkEditorModel(const TLinkEditorModel&) = delete;
  TLinkEditorModel& operator=(const TLinkEditorModel&) = delete;

  static const std::vector<std::string>& LinkTypeTexts();
  static const std::vector<std::string>& MatchTypeTexts();
  // What a type column shows: nothing for null, the pick-list entry within the list, else the number.
  static std::string TypeText(const Variant& value, const std::vector<std::string>& pickList);

  TStaticSet& Links() { return links_; }
  TStaticSet& Fields() { return fields_; }
  TStaticSet& Work() { return work_; }
  ILayer* LinkedLayer() const { return linked_.Get(); }
  const std::vector<std::string>& AliasPickList() const { return aliases_; }
  const std::vector<std::string>& SourcePickList() const { return sources_; }
  const std::vector<std::string>& TargetPickList() const { return targets_; }

  // Reads the links of `layer` (kept for the model's life or the next Load) into the grids.
  void Load(ILayer& layer);
  // Writes the pending changes of the working copy into the layer's data; false when a failure
  // was shown (see the header's note on partial writes).
  bool Save();
  // Chooses a pick-list entry of the current row: edit, store the index, post.
  void ChooseLinkType(int index);
  void ChooseMatchType(int index);
  // The target of the current fields row cannot be edited: a free link's own field.
  bool TargetLocked();
  // Adds the key fields of the linked layer as "Ключ" rows (Ctrl+Alt+K, and a new linked layer
  // of an object or owner link); nothing without a linked layer.
  void AddLinkedLayerKeyFields();

 private:
  struct TItem {
    std::string source, target;
  };

  void CreateWorkingCopy(TStaticSet& data);
  void FillAliasPickList();
  void ReadLinks();
  void ShowLinkFields();
  void OpenLinkedLayer(const std::string& alias);
  void FillFieldPickLists();
  void PostLink();
  void DeleteLink(int64_t id, const std::vector<int64_t>& fieldRecords);
  void FieldTargetChanged();
  void FieldSourceChanged();
  void FieldRowPosted(bool inserted);
  void FieldRowDeleted();
  void TakeFieldRecordStatus();
  void RebuildLinkTexts();
  void AddLinkedField(TStaticSet& linkedFields);
  void AddToMainFieldHandbook();
  void RemapMainFields();
  // The working copy's records.
  bool GotoWork(int64_t id);
  bool GotoWorkByName(const std::string& name);
  int64_t NewWorkRecord(const std::string& name);
  bool AttachField(int64_t fieldId, bool askWithMark);
  void DetachField(int64_t fieldId);
  void ApplySourceRules(int64_t fieldId, const std::string& source);
  int64_t NextTempID() { return -(nextTempID_++); }
  int CurrentKind() const;
  int64_t CurrentLinkID() const;
  bool Confirm(const std::string& text);
  void Show(const std::string& caption, const std::string& text, int icon);
  // Writes a row of one of the grids' sets without running the model's rules.
  template <class Write>
  void WriteQuietly(TStaticSet& set, Write write);
  std::vector<TItem> ReadItems(const std::string& text) const;
  std::vector<int64_t> KeyAndDereferenceRecords();

  ComPtr<ILayersManager> manager_;
  ComPtr<IDialogService> dialogs_;
  ComPtr<ILayer> layer_;
  ComPtr<ILayer> linked_;
  TStaticSet links_, fields_, work_;
  std::vector<std::string> aliases_, sources_, targets_;
  bool aliasesFilled_ = false, workCreated_ = false;
  int64_t nextTempID_ = 1;
  bool loading_ = false, filling_ = false, quiet_ = false;
  int64_t deletingLink_ = 0;
  std::vector<int64_t> deletingLinkFields_;
  int64_t deletingFieldRecord_ = 0;
  bool postingInsert_ = false;
};

}  // namespace mv
