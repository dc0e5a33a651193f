#pragma once
// The property tree of the developers' object inspector ("Свойства объекта"): a root object's
// named properties (IObjectPropsAccessor::EnumPropsList, each description "Имя", "Вид",
// "Значение"), loaded one level at a time. An object-valued property shows an expansion mark
// when its object has properties and is loaded when expanded; the connection points of evented
// objects may be shown as a group "Точки подключения".
//
// Node texts: "<name> {<type name>}" then the value: ": Unassigned" (empty), ": NULL" (Null), else
// by type code (PropertyType); an error while reading appends kValueFailure, an object that cannot
// be read kObjectFailure, properties that cannot be listed kPropertiesFailure; texts are cut at
// 255 characters. A node that failed is Failed. An object shown a second time (same reference, or
// IObject::Equals) is Repeated and not expanded.
//
// A control property (type 6) holds an object handle (uObjectHandles.h), never an address: 0
// reads ": NULL", and a handle whose object is gone reads kObjectFailure. Objects are held by the
// tree while it lives.
//
// Loading stops at the next property once Stop() was called (the window closes meanwhile); after
// each level the tree calls the idle hook so that the window stays responsive.
//
// Threads: the GUI thread; one tree per inspector.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

namespace PropertyType {
inline constexpr int32_t Unknown = 0;
inline constexpr int32_t Float = 1;
inline constexpr int32_t Integer = 2;
inline constexpr int32_t String = 3;
inline constexpr int32_t Boolean = 4;
inline constexpr int32_t Object = 5;
inline constexpr int32_t Control = 6;
inline constexpr int32_t Date = 7;
inline constexpr int32_t Time = 8;
inline constexpr int32_t DateTime = 9;
inline constexpr int32_t Variant = 10;
inline constexpr int32_t Evented = 11;
inline constexpr int32_t Interface = 12;
inline constexpr int32_t SubAccessor = 13;
inline constexpr int32_t Group = 14;
}  // namespace PropertyType

inline constexpr const char* kValueFailure = " - ошибка при получении значения!";
inline constexpr const char* kObjectFailure = " - ошибка при получении объекта!";
inline constexpr const char* kPropertiesFailure = " - ошибка при извлечении свойств!";
inline constexpr size_t kMaxPropertyNodeText = 255;

// The name of a property type code.
std::string PropertyTypeName(int32_t type);
// The node text of a property; `failed` is set when the value could not be read.
std::string PropertyNodeText(const std::string& name, int32_t type, const Variant& value, bool& failed);

struct TPropertyNode {
  std::string text;
  std::string name;
  int32_t type = 0;
  Variant value;
  bool failed = false;
  bool repeated = false;
  // Has (or, not loaded yet, may have) children to show.
  bool expandable = false;
  bool loaded = false;
  TPropertyNode* parent = nullptr;
  std::vector<std::unique_ptr<TPropertyNode>> children;

  // The object the node's value holds; empty for none or a value that is no object.
  ComPtr<IUnknown> Object() const;
};

// The full name of the selected node (see the inspector's rules): "Объект" for the top node, then
// the names down from the root's properties, joined by "."; sub-accessors (13) open brackets, a
// name with a "." or a blank outside brackets is quoted; the group of connection points ends it.
std::string PropertyFullName(const TPropertyNode& selected);

class TPropertyTree {
 public:
  bool showConnectionPoints = false;
  bool showPlainProperties = true;
  bool showObjects = true;
  // Called after each loaded level; may process the window's pending events.
  std::function<void()> onIdle;

  // Drops every node.
  void Clear();
  // The top node "Корневой объект" of `root` and its first level.
  TPropertyNode& LoadRoot(IObject* root);
  // The properties of a node's object (once).
  void LoadNode(TPropertyNode& node);
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  void Restart() { stopped_ = false; }

  TPropertyNode* Top() const { return top_.get(); }
  // The node of the first object shown equal to the repeated node's object.
  TPropertyNode* FirstOccurrence(const TPropertyNode& repeated) const;

 private:
  TPropertyNode& AddNode(TPropertyNode* parent, const std::string& name, int32_t type, const Variant& value);
  void AddConnectionPoints(IUnknown* object, TPropertyNode& node);
  void ExtractProperties(IObjectPropsAccessor& accessor, TPropertyNode& node);
  void AddProperty(IParamValues& description, TPropertyNode& node);
  int CountShown(IUnknown* object) const;

  std::unique_ptr<TPropertyNode> top_;
  // Every node in the order it was added.
  std::vector<TPropertyNode*> order_;
  bool stopped_ = false;
};

}  // namespace mv
