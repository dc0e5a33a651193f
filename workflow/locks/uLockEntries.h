#pragma once
// The lock vocabulary's classes (interfaces: engine/layer/uLockItf.h): a field entry, an
// operation entry and a lock.
//
// A lock keeps the field and operation lists it was made with by reference, so whoever built them
// and the lock see the same lists. Its field index maps every field entry's name to the entry,
// the later one when two share a name; field checks look fields up there, never in the list.
//
// Threads: the host thread that drives the layer.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct ILockMetaRec;

class TSimpleFieldInfo : public ComImplements<TBaseObject, IFieldInfo> {
 public:
  TSimpleFieldInfo(std::string fieldName, int32_t lockAction) : fieldName_(std::move(fieldName)), lockAction_(lockAction) {}
  std::string GetFieldName() override { return fieldName_; }
  int32_t GetLockAction() override { return lockAction_; }

 private:
  std::string fieldName_;
  int32_t lockAction_;
};

class TSimpleActionInfo : public ComImplements<TBaseObject, IActionInfo> {
 public:
  TSimpleActionInfo(int32_t layerAction, int32_t lockAction, std::string path)
      : layerAction_(layerAction), lockAction_(lockAction), path_(std::move(path)) {}
  int32_t GetLayerAction() override { return layerAction_; }
  int32_t GetLockAction() override { return lockAction_; }
  std::string GetPath() override { return path_; }

 private:
  int32_t layerAction_;
  int32_t lockAction_;
  std::string path_;
};

class TSimpleLockInfo : public ComImplements<TBaseObject, ILockInfo> {
 public:
  // The lists hold IFieldInfo and IActionInfo items; all three references are required, else
  // "TSimpleLockInfo.Create: Неверные параметры!" is raised. The lock starts with no attributes
  // and an empty layer alias.
  TSimpleLockInfo(std::string name, int32_t order, ComPtr<IList> fieldInfos, ComPtr<IList> actionInfos,
                  ComPtr<ILockController> controllers);
  // The lock a metadata row describes: its name, order and alias, one entry per field and
  // operation row (row order), and a new controller set with the row's handler connections.
  // A connection naming an unknown controller fails here and no lock results.
  static ComPtr<TSimpleLockInfo> CreateFromMeta(ILockMetaRec& record);

  std::string GetName() override { return name_; }
  int32_t GetOrder() override { return order_; }
  std::string GetLayerAlias() override { return layerAlias_; }
  int32_t GetFieldInfoCount() override { return fieldInfos_->Size(); }
  ComPtr<IFieldInfo> GetFieldInfo(int32_t index) override;
  int32_t GetActionInfoCount() override { return actionInfos_->Size(); }
  ComPtr<IActionInfo> GetActionInfo(int32_t index) override;
  ComPtr<ILockController> GetControllers() override { return controllers_; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  std::string GetAttribute(const std::string& name) override;
  ComPtr<IFieldInfo> FindFieldInfo(const std::string& fieldName) override;
  ComPtr<IList> GetActionInfosByPath(const std::string& path) override;
  void AddActionInfo(ComPtr<IActionInfo> info) override;
  void AddFieldInfo(ComPtr<IFieldInfo> info) override;
  void RemoveActionInfo(IActionInfo* info) override;
  void RemoveFieldInfo(IFieldInfo* info) override;

  // The entry the field index holds for the name, without a reference (the index keeps one).
  IFieldInfo* FindFieldEntry(const std::string& fieldName) const;

 private:
  void IndexField(IFieldInfo* info);
  void RebuildFieldIndex();

  std::vector<std::pair<std::string, std::string>> attributes_;
  ComPtr<IList> fieldInfos_;
  ComPtr<IList> actionInfos_;
  ComPtr<ILockController> controllers_;
  std::unordered_map<std::string, ComPtr<IFieldInfo>> fieldIndex_;
  std::string name_;
  int32_t order_;
  std::string layerAlias_;
};

}  // namespace mv
