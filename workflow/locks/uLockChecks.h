#pragma once
// The lock checks: may this field of this record be modified, may records be inserted into or
// deleted from this layer? A visitor says which locks concern the question; the walk asks each
// such lock's controller set whether it fires and lets the first fired lock that decides give the
// answer. Without one the answer is no: a layer under a schema is closed except where a fired
// lock allows.
//
// Whether a lock fires depends on the record only, so the walk keeps it per record in the hidden
// field "LockCacheFieldForControllers": one character per position of the schema's list ("X" not
// evaluated, "E" fired, "D" did not fire), followed by the schema's revision ("#<number>") when
// the schema tells it. A text of another length or revision is restarted from "X", so a lock
// added, removed or moved never leaves its answer at a shifted position. A handler that sets
// "ЗапретитьКэшированиеРезультата" keeps its lock at "X". The text is written back only for a
// record the dataset is not editing (browse state, or a walk not made for the current record),
// never for an empty dataset, and never beyond the field's size.
//
// Threads: the host thread. Exceptions of handlers and hint controllers pass through.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kLockStatesField = "LockCacheFieldForControllers";
inline constexpr const char* kLockHintsContext = "$Locks";

struct ILockVisitor : virtual IObject {
  MV_INTERFACE("{2E594685-DBD6-45A4-A127-657E37DD27ED}", IObject);
  // Called for a fired applicable lock; may set the answer and ask to stop the walk.
  virtual void Visit(ILockInfo* lock, bool& stop) = 0;
  // Whether the lock has an entry concerning the question.
  virtual bool IsApplicable(ILockInfo* lock) = 0;
  virtual bool GetAnswer() = 0;
};

// "May the field be modified": the lock's field entry named JoinLockPath(path, field) decides when
// its action is not 3; otherwise the last operation entry for the path with layer action 3 or 4
// (and lock action not 3) does.
class TCanModifyFieldLockVisitor : public ComImplements<TBaseObject, ILockVisitor> {
 public:
  TCanModifyFieldLockVisitor(const std::string& fieldName, std::string path);
  void Visit(ILockInfo* lock, bool& stop) override;
  bool IsApplicable(ILockInfo* lock) override;
  bool GetAnswer() override { return answer_; }

 private:
  ComPtr<IFieldInfo> DecidingFieldEntry(ILockInfo* lock);
  bool Matches(IActionInfo& entry);
  std::string key_;
  std::string path_;
  bool answer_ = false;
};

// "May records be inserted (1) / deleted (2)": the first operation entry for the path with that
// layer action or 3 (and lock action not 3) decides.
class TCanInsertOrDeleteLockVisitor : public ComImplements<TBaseObject, ILockVisitor> {
 public:
  TCanInsertOrDeleteLockVisitor(std::string path, int32_t operation) : path_(std::move(path)), operation_(operation) {}
  void Visit(ILockInfo* lock, bool& stop) override;
  bool IsApplicable(ILockInfo* lock) override;
  bool GetAnswer() override { return answer_; }

 private:
  ComPtr<IActionInfo> FirstMatch(ILockInfo* lock);
  std::string path_;
  int32_t operation_;
  bool answer_ = false;
};

// The locks of a list that a visitor finds applicable, in order.
class TUsedLockIterator {
 public:
  TUsedLockIterator(ILockVisitor& visitor, IList& locks) : visitor_(visitor), locks_(locks) {}
  // Moves to the next applicable lock; false once there is none (and from then on).
  bool HasNext();
  ComPtr<ILockInfo> Next() { return current_; }
  // The position of the lock Next answers, 0-based.
  int32_t Position() const { return position_; }

 private:
  ILockVisitor& visitor_;
  IList& locks_;
  int32_t position_ = -1;
  ComPtr<ILockInfo> current_;
};

// The mark that ties a per-record cache text to the schema's list as it is now ("#" and the
// schema's revision); empty when the schema cannot tell its revision.
std::string LockCacheMark(ILockSchema& schema);
// Whether a cache text holds `count` characters written under `mark`.
bool LockCacheCurrent(std::string_view stored, size_t count, std::string_view mark);

// The interface of an object held as a value; none for a value that is no object.
template <class I>
ComPtr<I> ObjectValueAs(const Variant& value) {
  return value.IsUnknown() ? value.AsInterface<I>() : ComPtr<I>();
}

// The text of a path held as a string value object (or as a plain value).
std::string LockPathText(const Variant& value);
// `name` alone for an empty path, else path + "." + name.
std::string JoinLockPath(const std::string& path, const std::string& name);
// Whether an entry's path concerns the layer at `layerPath` (letter case counts): an empty entry
// path only the main layer; a path ending in "*" every detail whose path begins with the text
// before it (never the main layer); any other path the layer of exactly that path.
bool LockPathMatches(const std::string& entryPath, const std::string& layerPath);

// Walks `schema` for the current record of `layer` with `visitor` (the walk above); `cacheField`
// is the layer's "LockCacheFieldForControllers" or none (then every lock is evaluated each time).
void VisitUsedLocks(ILockSchema& schema, ILayer* layer, ILayer* mainLayer, bool isCurrentRecord, ILockVisitor& visitor,
                    TField* cacheField);

// What the handlers of the locks concerning the field leave under the hint context "$Locks":
// every such lock of the main layer's alias (or of every layer) is evaluated, nothing cached;
// the text of "Платформа.Подсказки.ПолучитьТекст", or empty without the hint controllers.
std::string CollectLockHints(ILockSchema& schema, ILayer* mainLayer, ILayer* layer, const std::string& path,
                             const std::string& fieldName);

}  // namespace mv
