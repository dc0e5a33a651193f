/*
 * Turns the field descriptions of a layer into host parameters, and turns what those parameters
 * hold back into a restriction. AddLayerParamCore places the parameter in which the layer is
 * chosen; AddParams makes the layer, files it in layerMap_ under its prefix and builds the
 * parameters of its fields. BuildCondition later walks the same description and finds the
 * parameters by name, so both sides must form names alike. The list added_ records what
 * RemoveAddedParams deletes, and values_ carries entries over to rebuilt parameters. SetProject
 * must come first, since the parameter collection and the layer manager come from the project.
 */
#include "params/com/uspLayer.h"

#include <algorithm>

#include "com/uAutomationAdapters.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "params/com/uConnectABLHandlers.h"
#include "params/com/uParamEvents.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItemInterfaces.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {
constexpr const char* kSender = "spLayer";
// Serves both as the name of the layer parameter when no prefix is given and as the prefix for
// which Condition builds the restriction.
constexpr const char* kLayerParamSuffix = "$Layer";
// An item without a code after the "=". It starts the pick list, and RefreshLayerPickList inserts
// new layers behind it.
constexpr const char* kClearItem = "Очистить=";
constexpr const char* kRestrictionSuffix = ".Ограничение";

// Editor kinds of host parameters.
constexpr int32_t kEditorPlain = 0;
constexpr int32_t kEditorEnumValue = 1;
constexpr int32_t kEditorPickList = 2;
// Also added to another kind to give a linked field its button: the date editor 130 becomes 134.
constexpr int32_t kEditorButton = 4;
constexpr int32_t kEditorLayer = 6;
constexpr int32_t kEditorDate = 130;

ComPtr<IVariables> NewVariables() { return ComPtr<IVariables>(MakeCom<TVariables>().Get()); }

// The attribute `name` of the current field row; Null when the description has no such column.
Variant Attribute(ILayerFieldsDescription& fields, const char* name) {
  TField* field = fields.FindField(name);
  return field ? field->Value() : Variant::Null();
}

// A missing column, a null and an empty value all read as an empty text, so callers need a single
// test.
std::string AttributeText(ILayerFieldsDescription& fields, const char* name) {
  const Variant value = Attribute(fields, name);
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

bool IsNumberType(int32_t type) { return type == 1 || type == 2 || type == 4; }
// Type 10 takes the text operations although AddFieldParams gives its value the integer sink.
bool IsTextType(int32_t type) { return type == 3 || type == 10; }

void FillPickList(IParam& param, const std::vector<std::string>& items) {
  param.ClearPickList();
  for (const auto& item : items) param.AddPickListItem(item);
}

// The operation parameter in front of the value parameter of a number or text field.
void ConfigureOperationParam(IParam& operation, int32_t fieldType) {
  // Each item is a caption, a "=" and the operation, so "Равно==" stands for "=" and "Больше или
  // равно=>=" for ">=".
  static const std::vector<std::string> kNumberOperations{"Равно==", "Больше=>", "Меньше=<", "Больше или равно=>=",
                                                          "Меньше или равно=<=", "Не равно=<>"};
  static const std::vector<std::string> kTextOperations{"Содержит строку=containing", "Начинается с=starting",
                                                        "Равно=="};
  operation.SetEditorKind(kEditorPickList);
  operation.SetProperty("Options", Variant("+poPickListNames"));
  operation.SetListOnly(true);
  const bool number = IsNumberType(fieldType);
  FillPickList(operation, number ? kNumberOperations : kTextOperations);
  // The value is the caption the user sees, not the operation behind it, and must equal a caption
  // in the list just filled.
  operation.SetValue(number ? "Равно" : "Содержит строку");
}

// "0" reads as "9" and "A" as "a" in the masks of host parameters.
std::string ParamMask(std::string mask) {
  for (char& c : mask)
    if (c == '0') c = '9';
  for (char& c : mask)
    if (c == 'A') c = 'a';
  return mask;
}
}  // namespace

// The link is a shared cell that holds this object's address. Sinks keep the cell rather than a
// reference to the object, so clearing it once reaches all of them.
TspLayer::TspLayer()
    : ComImplements("TspLayer"),
      link_(std::make_shared<TspLayer*>(this)),
      values_(NewVariables()),
      layerPickList_{kClearItem} {}

TspLayer::~TspLayer() {
  *link_ = nullptr;
  // The link is already cut at this point, so a sink called during the withdrawal finds no object
  // that is half destroyed.
  PublishPanel(false);
}

const TAutomationTable<TspLayer>& TspLayer::AutomationMembers() {
  using Self = TspLayer;
  using Args = TAutomationArgs;
  static const auto table =
      TAutomationTable<TspLayer>("IspLayer")
          .Member("AddParams",
                  [](Self& self, Args args) {
                    self.AddParams(args[0], args[1].AsString(), args[2].AsString(), args[3].AsInt32(), args[4].AsInt32());
                  })
          .Member("AddLayerParam",
                  [](Self& self, Args args) {
                    // Scripts pass the layer ID third and the read-only flag fourth, while the
                    // core method takes them in the opposite order. No handler parameters can be
                    // given this way.
                    self.AddLayerParamCore(args[0].AsString(), args[1].AsInt32(), Variant(), args[3].AsBoolOr(false),
                                           args[2]);
                  })
          .Member("ClearParams", [](Self& self, Args) { self.ClearParams(); })
          .Member("LayerId", [](Self& self, Args) { return self.layerId_; })
          .Member("ConnectEventHandler",
                  [](Self& self, Args args) {
                    self.ConnectEventHandler(args[0].AsInt32(), args[1].AsString(), args[2].AsString(), args[3]);
                  })
          .Member("Condition",
                  [](Self& self, Args) { return Variant(ComPtr<IUnknown>(self.BuildCondition(kLayerParamSuffix))); })
          .Member("AddChildParam", [](Self& self, Args args) { self.AddChildParam(args[0]); })
          .Member("AddLayerParamEx", [](Self& self, Args args) { self.AddLayerParamEx(args[0]); });
  return table;
}

// --- binding ---

void TspLayer::SetProject(ComPtr<IUnknown> project) {
  PublishPanel(false);  // from the project it was bound to until now
  TProjectAutoObject::SetProject(project);
  if (!project) return;
  // Publishing asks Project() for the item interfaces, so it has to wait until the base class has
  // taken the new project.
  PublishPanel(true);
  collection_ = project.As<IParamsCollection>();
  void* out = nullptr;
  // QueryInterface has already counted a reference, and Attach takes it over without adding
  // another. A project without the interface leaves the pointer null, which raises an error only
  // when a layer is needed.
  layersMan_ = Succeeded(project->QueryInterface(kILayersManIID, &out)) && out
                   ? ComPtr<IUnknown>::Attach(static_cast<IDispatch*>(out))
                   : ComPtr<IUnknown>();
}

bool TspLayer::DoDone(int32_t parameter) {
  // Runs before the base is done, while Project() can still be asked to withdraw the panel.
  Unbind();
  return TProjectAutoObject::DoDone(parameter);
}

void TspLayer::PublishPanel(bool publish) {
  // Makes repeated calls harmless: SetProject, Unbind and the destructor all withdraw without
  // checking whether the panel was published.
  if (publish == panelPublished_) return;
  auto items = Project() ? Project().As<IHostItemInterfaces>() : ComPtr<IHostItemInterfaces>();
  if (!items) return;
  // The cast settles which base subobject is registered, so publishing and withdrawing pass the
  // same pointer.
  IUnknown* self = static_cast<tasks::ILayerParamPanel*>(this);
  if (publish)
    items->PublishInterface(tasks::ILayerParamPanel::IID, self);
  else
    items->WithdrawInterface(tasks::ILayerParamPanel::IID, self);
  // Set only after the call has succeeded. If the project lacks the interface or the call throws,
  // the old state remains and a later call tries again.
  panelPublished_ = publish;
}

void TspLayer::Unbind() {
  PublishPanel(false);
  *link_ = nullptr;
  // From here on references are dropped without deleting the parameters from the host's
  // collection. The link was cut before, so sinks still connected to those parameters store
  // nothing.
  added_.clear();
  layerParam_.Reset();
  layerTypeParam_.Reset();
  layerMap_.clear();
  handlers_.clear();
  handlersParams_ = Variant();
  collection_.Reset();
  layersMan_.Reset();
  executor_.Reset();
  values_->Clear();
}

IParamsCollection& TspLayer::Collection() {
  if (!collection_) throw EBaseException(kSender, "spLayer: проект не предоставляет коллекцию параметров", "Collection");
  return *collection_;
}

// --- members ---

void TspLayer::AddLayerParamEx(IVariables* params) {
  // A null pointer becomes Null, which the other overload accepts as a call without parameters.
  AddLayerParamEx(params ? Variant(ComPtr<IUnknown>(ComPtr<IVariables>(params))) : Variant::Null());
}

ComPtr<IVariables> TspLayer::Condition() {
  // A layer parameter whose layer came with it (a section's own layer) has no field parameters:
  // it restricts nothing.
  if (layerMap_.count(kLayerParamSuffix) == 0) return NewVariables();
  return BuildCondition(kLayerParamSuffix);
}

void TspLayer::AddLayerParamEx(const Variant& params) {
  auto given = params.IsUnknown() ? params.AsInterface<IVariables>() : ComPtr<IVariables>();
  // Null, empty and missing arguments are allowed and select the defaults. Any other value that is
  // not a variable set is refused here, before anything is changed.
  if (!given && !params.IsNullOrEmpty() && !params.IsMissing())
    throw EIllegalArgumentException(kSender, "AddLayerParamEx: параметры не являются набором переменных",
                                    "AddLayerParamEx");
  auto read = [&](const char* name) { return given && given->Has(name) ? given->Get(name) : Variant(); };
  auto integer = [&](const char* name) {
    // Going through text accepts a number and its written form alike. An absent, null or empty
    // entry counts as 0.
    const Variant value = read(name);
    return value.IsNullOrEmpty() ? 0 : Variant(value.AsString()).AsInt32();
  };
  const Variant prefix = read("ParamPrefix");
  // Forms and scripts pass the flag as a boolean as often as a number.
  const Variant readOnly = read("ReadOnly");
  // A boolean is read directly because the integer route goes through text. Any number other than
  // 0 means read-only, and an absent entry means editable.
  const bool isReadOnly = readOnly.Type() == VarType::Boolean ? readOnly.AsBool() : integer("ReadOnly") != 0;
  AddLayerParamCore(prefix.IsNullOrEmpty() ? std::string() : prefix.AsString(), integer("FirstIndex"),
                    read("HandlersParams"), isReadOnly,
                    given ? given->Get("LayerID") : Variant::Null());
}

void TspLayer::AddLayerParamCore(const std::string& prefix, int32_t firstIndex, const Variant& handlersParams,
                                 bool readOnly, const Variant& layerId) {
  // The connection scripts below can register the handlers anew. Since the list is already empty,
  // the removal a few lines down runs no clearing handlers.
  handlers_.clear();
  ComPtr<ILayer> prototype;
  if (!layerId.IsNullOrEmpty() && !layerId.IsMissing()) {
    prototype = FindPrototype(layerId);
    // An unknown layer ends the call without an exception. The parameters made earlier stay, as
    // they are removed only once the new layer has been found.
    if (!prototype) return;
    RemoveAddedParams();
  }
  // The prefix "A" gives "A.$Layer". ClearParams deletes by the name kept here.
  layerParamName_ = prefix.empty() ? kLayerParamSuffix : prefix + "." + kLayerParamSuffix;
  ComPtr<IParam> param = Collection().Insert(firstIndex);
  param->SetName(layerParamName_);
  param->SetCaption("Слой");
  param->SetEditorKind(kEditorLayer);
  param->SetListOnly(true);
  FillPickList(*param, layerPickList_);
  param->SetProperty("NameStyle", Variant("+fsBold"));
  param->SetProperty("Options", Variant("+poPickListNames"));
  param->ConnectEvents(MakeParamEvents(TParamEventsKind::Layer, link_, "").Get());
  layerParam_ = param;
  if (prototype) {
    // The ID goes in before the name, so code that reacts to the new text finds the matching ID in
    // the tag.
    param->SetTag(prototype->GetLayerID());
    param->SetValue(prototype->GetDescription()->Get_Name());
    // Takes effect only with a given layer; without one the user still has to be able to choose.
    if (readOnly) param->SetEditorKind(kEditorPlain);
  }
  handlersParams_ = handlersParams;
  // These scripts may call ConnectEventHandler, so they must run before the event is raised, or it
  // would find no handlers.
  RunConnectionScripts(handlersParams);
  RunEventHandlers(txhAddParams);
}

void TspLayer::ClearParams() {
  RemoveAddedParams();
  if (!layerParam_) return;
  try {
    // The field parameters are gone by now. If the host reports an error for this one, it counts
    // as already deleted and the reference is still dropped, so a second call has nothing left to
    // delete.
    Collection().Delete(layerParamName_);
  } catch (const EComError&) {
    // A parameter the host already dropped.
  }
  layerParam_.Reset();
}

void TspLayer::ConnectEventHandler(int32_t event, const std::string& node, const std::string& name,
                                   const Variant& params) {
  ComPtr<IVariables> entry = NewVariables();
  entry->Set("EventName", Variant(name));
  entry->Set("ScriptHandlerNode", Variant(node));
  entry->Set("Params", params);
  // One event can hold several entries. They run in the order of registration, and registering the
  // same script twice runs it twice.
  handlers_[event].push_back(entry);
}

void TspLayer::AddChildParam(const Variant& value) {
  auto param = value.AsInterface<IParam>();
  if (!param) throw EIllegalArgumentException(kSender, "AddChildParam: объект не является параметром", "AddChildParam");
  // The parameter joins the list that RemoveAddedParams deletes. It is deleted by the name it has
  // now, so it must not be renamed afterwards.
  added_.push_back({param->Name(), "", param});
}

// --- layers ---

ComPtr<ILayer> TspLayer::FindPrototype(const Variant& layerId) {
  // Returns null for an unknown layer, unlike MakeLayer, which throws. AddLayerParamCore relies on
  // this to leave the parameters alone.
  auto owner = layersMan_.As<IAdapterOwner>();
  if (!owner) throw EBaseException(kSender, "spLayer: проект не предоставляет ILayersMan", "LayerPrototype");
  try {
    ComPtr<ILayer> prototype = owner->EngineManager()->GetPrototype(layerId);
    // An identifier nobody describes gives a prototype without a description row.
    return prototype && prototype->GetDescription()->RecordCount() > 0 ? prototype : ComPtr<ILayer>();
  } catch (const EBaseException&) {
    return {};
  }
}

ComPtr<ILayer> TspLayer::MakeLayer(const Variant& layerId) {
  auto owner = layersMan_.As<IAdapterOwner>();
  if (!owner) throw EBaseException(kSender, "spLayer: проект не предоставляет ILayersMan", "AddParams");
  ComPtr<ILayer> layer;
  try {
    // A text ID is passed on as it is, and anything else is turned into a 32-bit number. An engine
    // error is swallowed so that it ends in the same message as a layer without a description row.
    layer = owner->EngineManager()->CreateLayer(layerId.IsString() ? layerId : Variant(layerId.AsInt32()));
  } catch (const EBaseException&) {
  }
  if (!layer || layer->GetDescription()->RecordCount() == 0)
    throw EBaseException(kSender, "Не найден слой " + (layerId.IsNullOrEmpty() ? std::string() : layerId.AsString()),
                         "AddParams");
  return layer;
}

void TspLayer::AddParams(const Variant& layerId, const std::string& fieldList, const std::string& prefix,
                         int32_t firstIndex, int32_t level) {
  layerId_ = layerId;
  ComPtr<ILayer> layer = MakeLayer(layerId);
  // A second call with the same prefix replaces the layer. BuildCondition then reads the fields of
  // the new one.
  layerMap_[prefix] = layer;
  ComPtr<IParam> layerType = GetLayerTypeParam();
  // The tag is -1 only while the value is set from here, so code that answers the change can tell
  // it from one made elsewhere. Both paths below put it back to 0.
  layerType->SetTag(-1);
  try {
    layerType->SetValue(FormatCLS(layer->GetDescription()->Get_LayerType(), "99.99.99.99", true));
  } catch (...) {
    layerType->SetTag(0);
    throw;
  }
  layerType->SetTag(0);
  // Every BeginUpdate needs its EndUpdate, so the failure path calls it too before the exception
  // goes on.
  Collection().BeginUpdate();
  try {
    AddFieldParams(*layer, fieldList, prefix, firstIndex, level);
  } catch (...) {
    Collection().EndUpdate();
    throw;
  }
  Collection().EndUpdate();
}

void TspLayer::AddFieldParams(ILayer& layer, const std::string& fieldList, const std::string& prefix,
                              int32_t firstIndex, int32_t level) {
  // Three cases follow: "*" takes all fields, a comma list takes the named ones, and an empty text
  // also passes the filter but later hides all fields whose role is not 1.
  const bool everyField = fieldList == "*";
  const std::vector<std::string> filter = everyField ? std::vector<std::string>() : ReadCommaList(fieldList);
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TEnumStore* enums = nullptr;
  int32_t counter = firstIndex;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string fieldName = fields->Get_FieldName();
    if (!filter.empty() && std::none_of(filter.begin(), filter.end(), [&](const auto& f) { return SameText(f, fieldName); }))
      continue;
    const int32_t role = fields->Get_FieldRole();
    // Fields with these roles get no parameter at all. BuildCondition still lists them, with a
    // Null value unless a parameter of that name exists.
    if (role == -1 || role == 0 || role == 5) continue;
    const std::string name = prefix.empty() ? fieldName : prefix + "." + fieldName;
    ComPtr<IParam> param = Collection().Insert(counter++);
    param->SetName(name);
    param->SetProperty("DynStore", Variant(true));
    const Variant label = Attribute(*fields, "DisplayLabel");
    param->SetCaption(label.IsNull() ? fieldName : label.AsString());
    const Variant hidden = Attribute(*fields, "Hidden");
    // Without a value in this column the parameter keeps the visibility it was created with.
    if (!hidden.IsNull()) param->SetVisible(!hidden.AsBoolOr(false));
    if (!everyField && param->Visible() && fieldList.empty() && role != 1) param->SetVisible(false);
    // A hidden parameter stays in the collection with its name and caption but gets no editor and
    // no sink. BuildCondition reads it as Null.
    if (!param->Visible()) continue;

    const std::string mask = ParamMask(AttributeText(*fields, "Mask"));
    param->SetLevel(level);
    const int32_t type = fields->Get_FieldType();
    TParamEventsKind sink = TParamEventsKind::Plain;
    // The role is tested before the type, so a field with role 4 gets the classifier sink whatever
    // its type. The blocks for operations and checks further down still go by the type.
    if (role == 4) {
      param->SetEditorKind(kEditorButton);
      param->SetMask(mask);
      sink = TParamEventsKind::Cls;
    } else if (type == 1 || type == 10) {
      param->SetProperty("ValueType", Variant(int32_t{1}));
      sink = TParamEventsKind::Int;
    } else if (type == 2 || type == 4) {
      param->SetProperty("ValueType", Variant(int32_t{2}));
      sink = TParamEventsKind::Float;
    } else if (type == 3) {
      param->SetProperty("ValueType", Variant(int32_t{0}));
    } else if (type == 5) {
      param->SetProperty("ValueType", Variant(int32_t{4}));
      param->SetMask("99/99/9999");
      param->SetEditorKind(kEditorDate);
    } else if (type == 6 || type == 9 || type == 22) {
      if (!AttributeText(*fields, "ClsName").empty() || !AttributeText(*fields, "HandlerName").empty())
        param->SetEditorKind(kEditorButton);
      param->SetMask(mask);
      if (param->Mask().find('.') != std::string::npos) param->SetProperty("EditStyle", Variant("+ebsCheck"));
      sink = TParamEventsKind::Cls;
    } else if (type == 7) {
      param->SetEditorKind(kEditorPickList);
      param->SetListOnly(true);
      FillPickList(*param, {"Не ограничивать", "Да", "Нет"});
      param->SetValue("Не ограничивать");
      sink = TParamEventsKind::Flag;
    } else if (type == 8) {
      param->SetProperty("Options", Variant("+poPickListNames"));
      param->SetListOnly(true);
      param->ClearPickList();
      const Variant enumRef = Attribute(*fields, "EnumRef");
      if (!enumRef.IsNullOrEmpty()) {
        // Fetched at the first enumeration field and reused for the rest, so a layer without such
        // fields does not ask the engine for the store.
        if (!enums) enums = &layersMan_.As<IAdapterOwner>()->EngineManager()->GetEnumStore();
        // Items "caption=code": the check parameters take the caption as name and the code as tag.
        for (const auto& item : ReadCommaList(enums->GetValuesCommaText(enumRef, false))) param->AddPickListItem(item);
      }
      sink = TParamEventsKind::Enum;
    }

    if (IsNumberType(type) || IsTextType(type)) {
      // The operation takes the place of the value parameter and pushes it down. With a first
      // index of 5 the value is inserted at 5 and the counter is 6; the operation then goes in at
      // 5, the value moves to 6, and the counter becomes 7.
      ComPtr<IParam> operation = Collection().Insert(counter - 1);
      ++counter;
      operation->SetCaption(label.IsNull() ? std::string() : label.AsString());
      operation->SetName(name + kRestrictionSuffix);
      operation->SetLevel(level);
      ConfigureOperationParam(*operation, type);
      // The operation has taken over the field's label and level, so the value moves one level
      // below it under a general caption.
      param->SetLevel(level + 1);
      param->SetCaption("Значение");
      operation->ConnectEvents(MakeParamEvents(TParamEventsKind::EnumPickList, link_, fieldName).Get());
      added_.push_back({operation->Name(), "", operation});
    }
    if (type == 8) {
      for (int32_t i = 0; i < param->PickListCount(); ++i) {
        const std::string item = param->PickListItem(i);
        const std::string caption = Trim(ExtractPairName(item));
        if (caption.empty()) continue;
        ComPtr<IParam> check = Collection().Insert(counter++);
        check->SetCaption(caption);
        int32_t code = -1;
        // The tag carries the item's code: "Red=3" of the field "Color" becomes the check
        // "Color.Red" with tag 3. A code that is not a 32-bit number gives -1.
        check->SetTag(TryStrToInt32(ExtractPairValue(item, false), code) ? code : -1);
        check->SetName(name + "." + caption);
        check->SetLevel(level + 1);
        check->SetEditorKind(kEditorEnumValue);
        check->SetListOnly(true);
        added_.push_back({check->Name(), "", check});
      }
    }
    // Connected after the settings above, so the starting values given during setup do not reach
    // the sink as input.
    param->ConnectEvents(MakeParamEvents(sink, link_, fieldName).Get());
    added_.push_back({name, AttributeText(*fields, "LinkedField"), param});
  }

  // Parameters of linked fields show the edit button.
  for (auto& added : added_) {
    // The description knows fields without the prefix: with the prefix "A" the name "A.Code" is
    // looked up as "Code". Operation and check parameters normally match no field and are skipped.
    std::string fieldName = added.name;
    if (!prefix.empty() && fieldName.rfind(prefix + ".", 0) == 0) fieldName = fieldName.substr(prefix.size() + 1);
    if (!fields->Locate("FieldName", Variant(fieldName), LocateOptions{true, false})) continue;
    if (!Attribute(*fields, "LinkedField").IsNull() && added.param->EditorKind() != kEditorButton)
      added.param->SetEditorKind(added.param->EditorKind() + kEditorButton);
  }
  // The linked field by name instead of by ID.
  for (auto& added : added_) {
    if (added.linkedField.empty()) continue;
    // The list may still hold entries of earlier calls whose link is already a name. These match
    // no ID and stay as they are, as does an ID that this layer does not have.
    for (fields->First(); !fields->Eof(); fields->Next())
      if (SameText(std::to_string(fields->Get_ID()), added.linkedField)) {
        added.linkedField = fields->Get_FieldName();
        break;
      }
  }
  // Values entered before the parameters were made again.
  for (auto& added : added_) {
    // Done last, when pick lists, masks and sinks are in place. Values are found by parameter name
    // alone, so a field of the same name in another layer takes over the stored value.
    const Variant stored = values_->Get(added.name);
    if (!stored.IsNullOrEmpty() && !stored.AsString().empty()) added.param->SetValue(stored.AsString());
  }
}

void TspLayer::RemoveAddedParams() {
  IParamsCollection& collection = Collection();
  collection.BeginUpdate();
  try {
    // The handlers run while the parameters still exist, so they can read them. An exception from
    // a handler leaves the parameters and the list untouched.
    RunEventHandlers(txhClearParams);
    for (auto& added : added_) {
      try {
        // The error is caught for each parameter separately, so one that is already gone does not
        // keep the rest from being deleted.
        collection.Delete(added.name);
      } catch (const EComError&) {
        // A parameter the host already dropped.
      }
    }
    added_.clear();
  } catch (...) {
    collection.EndUpdate();
    throw;
  }
  collection.EndUpdate();
}

void TspLayer::RefreshLayerPickList(IParam& layerParam) {
  const std::string value = layerParam.Value();
  if (value.empty()) return;
  std::vector<std::string> items;
  bool known = false;
  for (int32_t i = 0; i < layerParam.PickListCount(); ++i) {
    items.push_back(layerParam.PickListItem(i));
    known = known || ExtractPairName(items.back()) == value;
  }
  // A new layer goes in second, behind the clearing item: "Очистить=", "A=1" and the value "B"
  // with tag 7 give "Очистить=", "B=7", "A=1". In an empty list it goes first.
  if (!known) items.insert(items.begin() + std::min<size_t>(1, items.size()), value + "=" + std::to_string(layerParam.Tag()));
  // Kept in the object so that the next layer parameter made by AddLayerParamCore starts with the
  // layers known so far.
  layerPickList_ = items;
  FillPickList(layerParam, layerPickList_);
}

// The key is the full parameter name, prefix included, which is the key AddFieldParams uses to
// restore the value.
void TspLayer::StoreParamValue(IParam& param, const Variant& value) { values_->Set(param.Name(), value); }

void TspLayer::StoreCheckState(IParam& param, int32_t state) {
  // Kept as text under a key of its own, so it does not overwrite the parameter's value.
  // StoredCheckState reads it back with the same suffix.
  values_->Set(param.Name() + ".Check", Variant(std::to_string(state)));
}

int32_t TspLayer::StoredCheckState(IParam& param) {
  const Variant stored = values_->Get(param.Name() + ".Check");
  int32_t state = 0;
  // A state that was not stored or does not read as a number counts as 0.
  return !stored.IsNullOrEmpty() && TryStrToInt32(stored.AsString(), state) ? state : 0;
}

ComPtr<IParam> TspLayer::GetLayerTypeParam() {
  // The sink is connected once and the parameter is then remembered until Unbind. It is taken from
  // the host's collection rather than made here, so it is not in the list of parameters to delete.
  if (layerTypeParam_) return layerTypeParam_;
  ComPtr<IParam> param;
  try {
    param = Collection().ParamByName(kLayerTypeParamName);
  } catch (const EComError&) {
  }
  if (!param)
    throw EBaseException(kSender,
                         std::string("LayerParamEvents.GetLayerTypeParam: Параметр с табом ") + kLayerTypeParamName +
                             " на найден",
                         "GetLayerTypeParam");
  param->ConnectEvents(MakeParamEvents(TParamEventsKind::LayerType, link_, "").Get());
  layerTypeParam_ = param;
  return param;
}

// --- scripts ---

ComPtr<IABLScriptExecutor> TspLayer::GetScriptExecutor() {
  // Asked for at the first script run, so a project without an executor causes an error only when
  // a handler has to run.
  if (!executor_ && Project()) executor_ = Project().As<IABLScriptExecutor>();
  if (!executor_) throw EBaseException(kSender, "spLayer: Не могу получить ABLScriptExecutor", "GetScriptExecutor");
  return executor_;
}

void TspLayer::RunConnectionScripts(const Variant& handlersParams) {
  if (!Project()) return;
  auto delegate = MakeCom<TConnectABLHandlersDelegate>(Project(), kConnectionScriptsFolder);
  // The object passes itself along, which lets the scripts call its members, ConnectEventHandler
  // among them.
  delegate->Connect(Variant(ComPtr<IUnknown>(Self())), handlersParams);
}

void TspLayer::RunEventHandlers(THandlerTypeX event) {
  auto found = handlers_.find(event);
  if (found == handlers_.end()) return;
  // A handler may register others; run the ones registered now.
  const auto entries = found->second;
  for (const auto& entry : entries) {
    ComPtr<IABLScriptExecutor> executor = GetScriptExecutor();
    // All entries share one executor, so it is reset before each run and again after it, on
    // success and on failure. No macro or parameters carry over to the next entry.
    executor->Reset();
    const std::string eventName = entry->Get("EventName").AsString();
    executor->SelectMacro(eventName);
    executor->LoadMacro(entry->Get("ScriptHandlerNode").AsString(), eventName);
    ComPtr<IVariables> params = NewVariables();
    const Variant given = entry->Get("Params");
    // The given set is copied into a new one, so the entries added below do not end up in the set
    // the handler was registered with. A value that is not a variable set travels under the single
    // name "Params".
    if (auto collection = given.IsUnknown() ? given.AsInterface<IVariables>() : ComPtr<IVariables>())
      CopyVariables(collection.Get(), params.Get());
    else if (!given.IsNull())
      params->Set("Params", given);
    // Added after the copy, so the chosen layer replaces a LayerID that came with the
    // registration. A negative tag means no layer, and the entry is then left as given.
    if (event == txhAddParams && layerParam_ && layerParam_->Tag() >= 0)
      params->Set("LayerID", Variant(layerParam_->Tag()));
    params->Set("Sender", Variant(ComPtr<IUnknown>(Self())));
    executor->SetParams(Variant::MakeArray({Variant(ComPtr<IUnknown>(params))}));
    try {
      executor->Run(armNormal);
    } catch (...) {
      executor->Reset();
      throw;
    }
    executor->Reset();
  }
}

// --- restriction ---

HRESULT TspLayer::ConditionByPrefix(const std::string& prefix, ComPtr<IVariables>& condition) {
  // If BuildCondition throws, the assignment does not happen and the caller's variable keeps what
  // it held.
  return ComBoundary([&] { condition = BuildCondition(prefix); });
}

ComPtr<ILayer> TspLayer::LayerOfPrefix(const std::string& prefix) {
  // A prefix is known only after AddParams has been called with it. An unknown one is an error
  // here, not an empty restriction.
  auto found = layerMap_.find(prefix);
  if (found == layerMap_.end())
    throw EBaseException(kSender, "spLayer: слой с префиксом \"" + prefix + "\" не добавлен", "LayerOfPrefix");
  return found->second;
}

ComPtr<IParam> TspLayer::AddedParam(const std::string& name) {
  // A parameter with a linked field is passed over, so asking for it by name gives null just as
  // for an unknown name.
  for (const auto& added : added_)
    if (added.name == name && added.linkedField.empty()) return added.param;
  return {};
}

ComPtr<IVariables> TspLayer::BuildCondition(const std::string& prefix) {
  ComPtr<ILayer> layer = LayerOfPrefix(prefix);
  IParamsCollection& collection = Collection();
  // Null means that the parameter does not exist or is hidden. A visible parameter with nothing
  // entered gives a text instead, possibly an empty one.
  auto readResult = [&](const std::string& name) -> Variant {
    if (!collection.Exists(name)) return Variant::Null();
    ComPtr<IParam> param = collection.ParamByName(name);
    return param->Visible() ? Variant(param->ResultText()) : Variant::Null();
  };
  ComPtr<IVariables> result = NewVariables();
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string key = prefix + "." + fields->Get_FieldName();
    const std::string operationKey = key + kRestrictionSuffix;
    Variant value = readResult(key);
    // Set before the test for empty, so every field of the description has an entry in the result.
    // Unrestricted fields have no operation beside it.
    result->Set(key, value);
    if (value.IsNull() || value.AsString().empty()) continue;
    ComPtr<IParam> param = collection.ParamByName(key);
    const int32_t type = fields->Get_FieldType();
    const std::string mask = param->Mask();
    if (param->Marked()) {
      // A marked parameter in list mode holds several codes and is compared with "in". The mask is
      // taken off each code; type 22 keeps it as text, other types turn it into a number.
      if (param->ValueMode() == kParamValueModeList) {
        result->Set(operationKey, Variant("in"));
        std::vector<std::string> items = ReadCommaList(value.AsString());
        if (!mask.empty())
          for (auto& item : items)
            item = type == 22 ? UnFormatClsStr(item, mask) : std::to_string(UnFormatCLS(item, mask));
        value = Variant(CommaText(items));
        result->Set(key, value);
      } else {
        result->Set(operationKey, Variant("="));
      }
    }
    if ((type == 6 || type == 22) && value.AsString().find('_') != std::string::npos) {
      result->Set(operationKey, Variant("LIKE"));
      std::string code = UnFormatClsStr(value.AsString(), mask);
      if (type == 6 && !code.empty()) {
        // Despite its name this is the position of the first character that is not an underscore.
        // For type 6, "__12" gives 2 and becomes "%12", and "____" becomes "%". Otherwise leading
        // zeros are cut, so "012_" becomes "12_". Type 22 keeps its pattern as it is.
        const size_t underscores = code.find_first_not_of('_');
        if (underscores != 0)
          code = "%" + (underscores == std::string::npos ? std::string() : code.substr(underscores));
        else
          code = code.substr(std::min(code.find_first_not_of('0'), code.size()));
      }
      result->Set(key, Variant(code));
    }
    // Read after the automatic choices above, so the operation picked by the user replaces them. A
    // field without a visible operation parameter keeps what was set before.
    const Variant operation = readResult(operationKey);
    if (!operation.IsNull()) result->Set(operationKey, operation);
    if (param->Property("ValueType").AsInt32Or(-1) == 1) {
      const Variant current = result->Get(operationKey);
      // With "=" or no operation, a list of integers such as "3,5" is changed to "in". An
      // operation like ">" was chosen on purpose and is kept.
      const bool otherOperation = result->Has(operationKey) && !current.IsNull() && current.AsString() != "=";
      if (!otherOperation && param->ResultText().find(',') != std::string::npos)
        result->Set(operationKey, Variant("in"));
    }
  }
  for (const char* name : {"ТипДатыУнивер", "НачальнаяДата", "КонечнаяДата"}) result->Set(name, collection.ParamValue(name));
  // These two are copied only if the collection has them, while the three date parameters above
  // are read without such a test.
  for (const char* name : {"СлоиВерсия", "$Version.ВерсияДанных"})
    if (collection.Exists(name)) result->Set(name, collection.ParamValue(name));
  return result;
}

}  // namespace mv
