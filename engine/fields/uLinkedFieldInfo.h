#pragma once
// The base of every linked-field handler: a main field of a record, links from named sources to
// other fields of the same record, the forward fill (main field -> linked fields) and the reverse
// recalculation (a linked field -> main field). Subclasses say where values come from: a
// handbook (LookupLinkValue) or the record itself (GetLinkValue / GetMainValue).
//
// Re-entry: while the handler writes fields itself (busy), the change notifications this causes
// do not reach it again; after a reverse recalculation that asks so (SkipFillAfterReverse) the
// forward fill caused by the main field's own change is skipped.
// Threads: the layer's thread. Errors: validation answers false with a message and never raises;
// everything else raises (EBaseException family); the busy, lookup and suppress flags are cleared
// on the way out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/layer/uLinkedFieldLinkCountItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct TFieldLinkInfo {
  std::string sourceName;
  std::string fieldName;
  int32_t flags = 0;
  bool Has(int32_t bit) const { return (flags & bit) != 0; }
};

class TLinkedFieldInfo : public ComImplements<TBaseObject, ILinkedFieldHandler, ILinkedFieldLinkCount> {
 public:
  TLinkedFieldInfo() = default;

  // ILinkedFieldHandler
  std::string GetMainFieldName() override { return mainField_; }
  void SetMainFieldName(const std::string& name) override { mainField_ = name; }
  void AddLink(const std::string& sourceName, int32_t flags, const std::string& fieldName) override;
  // Final: the customizer remembers its answers while LinkCount stays (uLinkedFieldLinkCountItf.h).
  bool IsReverseLink(const std::string& fieldName) final;
  bool IsMainField(const std::string& name) override;
  std::string GetLinksText() override;
  std::string GetPumpOptions(const std::string& sourceKey) override;
  void FillCurrentRecord(TStaticSet& data) override;
  void FillDataSet(TStaticSet& data) override;
  void FieldChanged(TStaticSet& data, const std::string& fieldName) override;
  bool ValidateField(TStaticSet& data, const std::string& fieldName, std::string& message) override;
  bool IsFieldReadOnly(const std::string& fieldName) override;
  bool IsModalHandler() override { return false; }
  void ShowHandbook(TStaticSet&, const std::string&, IUnknown*) override {}
  int32_t AfterValuesAppended(TStaticSet&) override { return 0; }
  void ApplyProperties(IObjectPropsAccessor*) override {}
  void SetParam(const std::string&, const Variant&) override {}
  // ILinkedFieldLinkCount
  uint64_t LinkCount() override { return links_.size(); }

  const TFieldLinkInfo* FindLinkBySource(const std::string& sourceName) const;
  const TFieldLinkInfo* FindLinkByField(const std::string& fieldName) const;
  const std::vector<std::unique_ptr<TFieldLinkInfo>>& Links() const { return links_; }

 protected:
  virtual void BeginLookup(const std::string& mainValue);
  virtual void EndLookup();
  // The value the main field takes after a change of the link's field.
  virtual std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link);
  // One source's value for the main value; the base finds nothing.
  virtual void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value,
                               bool& found, TStaticSet& data);
  virtual bool CanAssignLinkValue(const TFieldLinkInfo& link, TField& field, const std::string& newText);
  virtual bool SkipFillAfterReverse(TStaticSet& data, const std::string& fieldName);
  virtual void FillAllRecords(TStaticSet& data);
  virtual void FillLinkedFields(TStaticSet& data, const std::string& mainValue);
  // The base brackets LookupLinkValue by BeginLookup / EndLookup unless a lookup is running.
  virtual void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value,
                            bool& found, TStaticSet& data);
  virtual bool IsMainFieldReadOnly() { return false; }
  virtual bool IsLinkReadOnly(const TFieldLinkInfo& link) { return link.Has(LinkFlags::ReadOnly); }
  virtual bool ValidateMainField(TStaticSet&, std::string&) { return true; }
  virtual bool ValidateLink(TStaticSet&, const TFieldLinkInfo&, std::string&) { return true; }

  // The main field of the data; nil when the data lacks it.
  TField* MainField(TStaticSet& data) const { return &data == resolved_.data ? resolved_.main : data.FindField(mainField_); }
  // The field the link names; nil when the data lacks it.
  TField* LinkField(TStaticSet& data, const TFieldLinkInfo& link) const;
  // Puts the data into edit unless it edits, inserts or takes a key already.
  static void EnsureEditing(TStaticSet& data);
  void SetLookupFlag(bool on) { lookup_ = on; }
  // Whether the handler is writing fields itself.
  bool Busy() const { return busy_; }

 private:
  std::string mainField_;
  std::vector<std::unique_ptr<TFieldLinkInfo>> links_;
  bool lookup_ = false;
  bool busy_ = false;
  bool suppress_ = false;
  // While FillDataSet walks a set, the fields of that set found once rather than by name on every
  // record.
  struct TResolvedFields {
    const TStaticSet* data = nullptr;
    TField* main = nullptr;
    std::vector<TField*> links;  // in the order of links_
  };
  TResolvedFields resolved_;
};

// A handler that reaches the host (its project, as context) or the database (the layer's query
// manager).
class TLinkedFieldInfoEx : public ComImplements<TLinkedFieldInfo, ILinkedFieldHandlerEx> {
 public:
  // Keeps the context; the remote-workplace flag follows the host's command line.
  void SetContext(ComPtr<IUnknown> context) override;
  void SetQueryManager(ComPtr<IQueryManager> queries) override { queries_ = std::move(queries); }

 protected:
  const ComPtr<IUnknown>& Context() const { return context_; }
  const ComPtr<IQueryManager>& Queries() const { return queries_; }
  bool RemoteWorkplace() const { return remoteWorkplace_; }

 private:
  ComPtr<IUnknown> context_;
  ComPtr<IQueryManager> queries_;
  bool remoteWorkplace_ = false;
};

// A number as a handler writes it: rounded to money, as the expression language writes numbers.
std::string MoneyText(double value);

}  // namespace mv
