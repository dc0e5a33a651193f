#pragma once
// The base of the linked-field kinds of the document forms: the engine's handler that reaches
// the host (TLinkedFieldInfoEx) plus what the document forms ask of every kind: whether a field
// has a handbook dialog, whether the host workplace must be refreshed after one, a check before
// a record is posted, the kind's own attributes of the view description's "LinkedField" element
// and the names of the sub-columns it fills.
//
// ID lists: the kinds that look records up by ID bind the IDs, never paste them. Only values
// that read as whole numbers are taken; any other text is dropped (and logged), so a main field
// holding "1) or (1=1" never reaches a statement.
// Threads: the host's GUI thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/host/uHostItf.h"
#include "platform/tarvel5/uXmlDocument.h"

namespace mv::documents {

// Link flag bits of the view descriptions' option words.
namespace DocLinkFlags {
inline constexpr int32_t IsActive = 1;
inline constexpr int32_t ChangeOnlyNull = 2;
inline constexpr int32_t NotSetZero = 4;
inline constexpr int32_t ShowDifference = 8;
inline constexpr int32_t ShowHandbook = 0x10;
inline constexpr int32_t ClearReadOnly = 0x40;
}  // namespace DocLinkFlags

// The IDs of `texts` that read as whole numbers, in order; the others are logged and dropped.
std::vector<int64_t> CheckedIds(const std::vector<std::string>& texts, const char* sender);
// Makes "@pID" of the set's statements stand for the IDs, each bound as a value ("-1" when
// there is none, so an empty list finds nothing).
void BindIdList(TStaticSet& query, const std::vector<int64_t>& ids);

// Saves the keyboard focus of the host's windows (when the context keeps it) and gives it back
// when it goes, also after a failure.
class TFocusGuard {
 public:
  explicit TFocusGuard(IUnknown* context);
  ~TFocusGuard();
  TFocusGuard(const TFocusGuard&) = delete;
  TFocusGuard& operator=(const TFocusGuard&) = delete;

 private:
  ComPtr<IFocusKeeper> keeper_;
  Variant token_;
};

class TDocLinkedFieldInfo : public TLinkedFieldInfoEx {
 public:
  // The main field: MainHasHandbook; a linked field: LinkHasHandbook of its link; else false.
  virtual bool HasHandbook(const std::string& fieldName);
  virtual bool MainHasHandbook() { return false; }
  virtual bool LinkHasHandbook(const TFieldLinkInfo& link) { return link.Has(DocLinkFlags::ShowHandbook); }
  // Whether the form must re-activate and notify the host workplace after a dialog.
  virtual bool NeedsWorkplaceRefresh() { return false; }
  // Called for every linked field before a record of its data set is posted; true when it
  // changed the record.
  virtual bool BeforePost(TStaticSet&) { return false; }
  // Reads the kind's own attributes of the "LinkedField" element.
  virtual void ReadXmlElement(const TXmlNode&) {}
  // The names of the sub-columns the field fills, one per line.
  virtual std::string GetLinkKinds(TStaticSet& data);
  // What the source `sourceName` holds for the main value of the current record of `data`:
  // true and `value` when the lookup found it; false for a null main value, none found or a
  // lookup that failed. Grids ask it for every painted cell, so an answer is kept per (source,
  // LookupKey) until ForgetSourceValues: the source is asked once for each.
  bool SourceValue(TStaticSet& data, const std::string& sourceName, std::string& value);
  // Drops the kept answers: their sources may have changed since (the rows were read again, a
  // handbook was shown).
  void ForgetSourceValues() { sourceValues_.clear(); }

 protected:
  // What a lookup of `sourceName` for the current record of `data` depends on: the main field's
  // text (the main field is not null).
  virtual std::string LookupKey(TStaticSet& data, const std::string& sourceName);

 private:
  // Answers of SourceValue by source and key; nullopt: nothing found.
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> sourceValues_;
};

}  // namespace mv::documents
