/*
 * Holds the tables of the type library "Layers" and the lookups over them. Three function-local
 * tables describe interfaces, enumerations and classes, and a separate list of names gives their
 * common order. TAutomationLayout finds its interface here by name, follows the base name to the
 * interface it extends, and keeps pointers to the rows, so the tables stay fixed once built. When
 * a call leaves out an optional argument, the parameter's row decides which value the body
 * receives. Row order matters as well as content, because vtable slots are counted from a member's
 * position.
 */
#include "com/automation/uLayersTypeLibrary.h"

namespace mv::layers_tlb {

namespace {
// Interfaces, classes and enumerations are interleaved here, which the three separate tables
// cannot express: the class LayersMan stands between the interfaces IParamEventsHandler and
// ILayer. Each name has one row in exactly one table: 16 interfaces, 10 classes and 4 enumerations
// make up the 30 names. An entry added to a table needs its name here too, spelled the same, and
// the rows inside each table follow the relative order of this list.
constexpr std::string_view kEntryOrder[] = {
    "ILayersMan", "IParamEventsHandler", "LayersMan", "ILayer", "ILayerDescription",
    "ILayerFieldsDescription", "IEnumStore", "IspLayer", "spLayer", "ILayerCustomizer",
    "MaskParamEventsHandler", "StrMaskParamEventsHandler", "ILayerCalculator", "THandlerTypeX",
    "EnumParamEventsHandler", "PickListValParamEventsHandler", "UserParamEventHandler", "ViewWafer",
    "IWordEventHandler", "IAblParamEventsHandler", "AblParamEventsHandler", "ILayersMan_AutoObject",
    "LayersMan_AutoObject", "ILayersMan_ErrorCodes", "ILayerRegister", "ILayerBuffer", "LayerDataAction",
    "ILayerPainter", "ILayerPaintProps", "LayerPainterOpts",
};

// IUnknown's three and IDispatch's four.
constexpr int kDispatchSlots = 7;
}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// needs no copy. It carries names only; the kind of an entry follows from the table in which its
// name is found.
std::span<const std::string_view> EntryOrder() { return kEntryOrder; }

// The table is built on the first call, and the language guarantees that concurrent first calls
// build it once. Being local to the function, it is also ready for other static objects, such as
// an automation table made during start-up, whatever order the source files are initialized in. A
// base is given by name and looked up later, so a row may refer to an interface placed anywhere in
// the list.
const std::vector<TInterface>& Interfaces() {
  // A row gives name, ID, description, base and members; a member gives name, kind, dispatch ID,
  // parameters and result type, with an empty type for no result. A parameter may add flags and a
  // default. A writable property has two rows with the same name and ID, and the put row ends with
  // an unnamed parameter for the value: Variables takes Name, then the value. Dispatch IDs follow
  // neither row order nor an unbroken sequence: CreateLayer is the eighth row of ILayersMan with
  // ID 1, and ILayerCustomizer has no member 5.
  static const std::vector<TInterface> interfaces = {
  {"ILayersMan", GuidLiteral("{A9E0BDB6-B729-44D0-8BFF-D24315E26536}"), "Dispatch interface for LayersMan Object", "IDispatch",
   {
       {"GetLayerData", TMemberKind::Method, 2, {{"LayerName", "BSTR"}, {"Params", "IDispatch"}}, "IDispatch"},
       {"InsertData", TMemberKind::Method, 3, {{"LayerIdent", "VARIANT"}, {"LayerData", "IDispatch"}}, ""},
       {"ControlData", TMemberKind::Method, 4, {{"LayerIdent", "VARIANT"}, {"LayerData", "IDispatch"}, {"ControlAlias", "BSTR"}}, "VARIANT_BOOL"},
       {"LayerPrototype", TMemberKind::PropertyGet, 5, {{"LayerId", "VARIANT"}}, "ILayer"},
       {"GetLayerIDByAlias", TMemberKind::Method, 6, {{"LayerAlias", "BSTR"}}, "long"},
       {"EnumStore", TMemberKind::PropertyGet, 7, {}, "IEnumStore"},
       {"GetLayerNamedData", TMemberKind::Method, 8, {{"LayerName", "BSTR"}, {"Params", "IDispatch"}}, "IDispatch"},
       {"CreateLayer", TMemberKind::Method, 1, {{"LayerId", "long"}}, "ILayer"},
       {"CreateLayerByAlias", TMemberKind::Method, 9, {{"LayerName", "BSTR"}}, "ILayer"},
       {"RefreshCache", TMemberKind::Method, 10, {}, ""},
       {"RegisterPrototype", TMemberKind::Method, 11, {{"Description", "ILayerDescription"}, {"ReplaceIfExists", "VARIANT_BOOL"}}, ""},
       {"GetMapper", TMemberKind::Method, 13, {{"Layer", "IDispatch"}}, "IDispatch"},
       {"CreateLayerByAliasEx", TMemberKind::Method, 12, {{"LayerName", "BSTR"}, {"Options", "long"}}, "ILayer"},
       {"CreateNewAdapter", TMemberKind::Method, 14, {{"Layer", "IUnknown"}}, "IDispatch"},
       {"PerformController", TMemberKind::Method, 15, {{"Name", "BSTR"}, {"Params", "IDispatch"}}, ""},
       {"SystemProperties", TMemberKind::Method, 16, {{"Key", "BSTR"}}, "BSTR"},
       {"GetControlConditions", TMemberKind::Method, 17, {{"LayerId", "long"}}, "IDispatch"},
       {"GetMaskForAppliedType", TMemberKind::Method, 18, {{"AppliedTypeName", "BSTR"}, {"Context", "BSTR"}}, "BSTR"},
       {"ChangeAppliedTypeInDescriptor", TMemberKind::Method, 19, {{"Source", "ILayerFieldsDescription"}}, ""},
       {"GetAppliedTypeIDByName", TMemberKind::Method, 20, {{"Name", "BSTR"}}, "int"},
       {"GetBudgetsList", TMemberKind::Method, 21, {}, "ILayer"},
       {"IsMultiBudgetOn", TMemberKind::Method, 22, {}, "VARIANT_BOOL"},
       {"SetLayerLog", TMemberKind::Method, 23, {{"Level", "long"}, {"ShowParams", "long", kOptional}}, ""},
       {"PerformController1", TMemberKind::Method, 24, {{"Name", "BSTR"}, {"ParamNames", "VARIANT"}, {"ParamValues", "VARIANT"}}, "IDispatch"},
       {"GetAppliedTypeProperty", TMemberKind::Method, 25, {{"TypeID", "long"}, {"PropIndex", "BSTR"}}, "VARIANT"},
       {"CreateNewRegisterAdapter", TMemberKind::Method, 26, {{"LayerReg", "IUnknown"}}, "ILayerRegister"},
       {"Variables", TMemberKind::PropertyGet, 27, {{"Name", "BSTR"}}, "VARIANT"},
       {"Variables", TMemberKind::PropertyPut, 27, {{"Name", "BSTR"}, {"", "VARIANT"}}, ""},
       {"CheckVariable", TMemberKind::Method, 28, {{"Name", "BSTR"}}, "VARIANT_BOOL"},
   }},
  {"IParamEventsHandler", GuidLiteral("{CB82242C-F83D-48D7-A827-2F334ECF6A06}"), "Dispatch interface for ParamEventsHandler Object", "IDispatch",
   {
       {"OnEditButtonClick", TMemberKind::Method, 1, {{"Sender", "IParam"}}, ""},
       {"Init", TMemberKind::Method, 2, {{"Project", "VARIANT"}}, ""},
       {"OnGetValue", TMemberKind::Method, 3, {{"Prop", "IParam"}, {"OpenText", "VARIANT", kInOut}}, ""},
       {"OnSetValue", TMemberKind::Method, 4, {{"Prop", "IParam"}, {"OpenText", "VARIANT", kInOut}}, ""},
       {"OnGetResult", TMemberKind::Method, 5, {{"Sender", "IParam"}, {"Result", "VARIANT", kInOut}}, ""},
       {"OnSetCheckState", TMemberKind::Method, 6, {{"Prop", "IParam"}, {"Result", "VARIANT", kInOut}}, ""},
   }},
  {"ILayer", GuidLiteral("{59F0D5AF-91FF-4EFC-9F84-7BBB95FA3344}"), "", "IDispatch",
   {
       {"Manager", TMemberKind::PropertyGet, 1, {}, "ILayersMan"},
       {"LayerId", TMemberKind::PropertyGet, 2, {}, "long"},
       {"Description", TMemberKind::PropertyGet, 3, {}, "ILayerDescription"},
       {"Customizer", TMemberKind::PropertyGet, 4, {}, "ILayerCustomizer"},
       {"LayerData", TMemberKind::PropertyGet, 6, {}, "IDispatch"},
       {"Clone", TMemberKind::Method, 7, {}, "ILayer"},
       {"Open", TMemberKind::Method, 8, {}, ""},
       {"OpenWithCalculate", TMemberKind::Method, 9, {}, ""},
       {"OpenEmpty", TMemberKind::Method, 10, {}, ""},
       {"Calculate", TMemberKind::Method, 11, {}, ""},
       {"CalculateFromSource", TMemberKind::Method, 12, {{"SourceLayers", "IDispatch"}}, ""},
       {"InnerObject", TMemberKind::PropertyGet, 13, {}, "long"},
       {"Commit", TMemberKind::Method, 5, {}, ""},
       {"Rollback", TMemberKind::Method, 14, {}, ""},
       {"IsCalculatedLayer", TMemberKind::Method, 15, {}, "VARIANT_BOOL"},
       {"SelectData", TMemberKind::Method, 16, {{"Params", "IDispatch"}}, ""},
       {"ShowModal", TMemberKind::Method, 17, {{"Caption", "BSTR"}, {"Params", "IDispatch"}}, "long"},
       {"EditMode", TMemberKind::PropertyGet, 18, {}, "long"},
       {"EditMode", TMemberKind::PropertyPut, 18, {{"", "long"}}, ""},
       {"CreateLayerCalculator", TMemberKind::Method, 21, {}, "ILayerCalculator"},
       {"CheckData", TMemberKind::Method, 19, {}, "VARIANT_BOOL"},
       {"ControlLayerData", TMemberKind::Method, 20, {{"ControlAlias", "BSTR"}, {"ShowForm", "short", 0, 0}}, "VARIANT_BOOL"},
       {"ContextParams", TMemberKind::PropertyGet, 22, {}, "IDispatch"},
       {"BeginUpdates", TMemberKind::Method, 23, {}, ""},
       {"EndUpdates", TMemberKind::Method, 24, {}, ""},
       {"GetDetail", TMemberKind::Method, 25, {{"Name", "BSTR"}}, "ILayer"},
       {"GetCaption", TMemberKind::Method, 26, {}, "ILayer"},
       {"GetDetailsNames", TMemberKind::Method, 27, {}, "BSTR"},
       {"GetExtendedContext", TMemberKind::Method, 28, {}, "IDispatch"},
       {"DoControl", TMemberKind::Method, 29, {{"ControlLayer", "ILayer"}, {"Sources", "IDispatch"}, {"NeedAnalize", "VARIANT_BOOL"}}, "VARIANT_BOOL"},
       {"FireEvent", TMemberKind::Method, 30, {{"EventName", "BSTR"}, {"Params", "IDispatch"}}, ""},
       {"LocateForDetail", TMemberKind::Method, 31, {{"DetailLayer", "ILayer"}}, "VARIANT_BOOL"},
       {"IsFixedLineLayer", TMemberKind::Method, 32, {}, "VARIANT_BOOL"},
       {"DisableEvents", TMemberKind::Method, 33, {{"EventsName", "BSTR"}}, ""},
       {"EnableEvents", TMemberKind::Method, 34, {{"EventsName", "BSTR"}}, ""},
       {"GetDetailByID", TMemberKind::Method, 35, {{"RecordID", "long"}, {"FieldName", "BSTR"}}, "ILayer"},
       {"DeleteDetailByID", TMemberKind::Method, 36, {{"RecordID", "long"}, {"FieldName", "BSTR"}}, ""},
       {"UpdatesPending", TMemberKind::PropertyGet, 37, {}, "VARIANT_BOOL"},
       {"IsGeneralized", TMemberKind::Method, 38, {}, "VARIANT_BOOL"},
       {"HasChangedDetails", TMemberKind::Method, 39, {{"DetailPath", "BSTR"}, {"RecordID", "long", 0, -1}}, "VARIANT_BOOL"},
       {"IsMultiBudget", TMemberKind::Method, 40, {}, "VARIANT_BOOL"},
       {"GetOptions", TMemberKind::Method, 41, {}, "long"},
       {"SetOptions", TMemberKind::Method, 42, {{"Flags", "long"}}, "long"},
       {"SetControlSources", TMemberKind::Method, 43, {{"Source", "IDispatch"}}, ""},
       {"SolverCache", TMemberKind::PropertyGet, 45, {}, "IDispatch"},
       {"GetHandbookForRecord", TMemberKind::Method, 44, {{"HandbookName", "BSTR"}, {"Found", "int", kOptional | kInOut}}, "ILayer"},
       {"FilterDetailForCaption", TMemberKind::Method, 46, {{"DetailPath", "BSTR"}, {"Layer", "IDispatch"}}, ""},
       {"ReplaceConstsInText", TMemberKind::Method, 47, {{"Text", "BSTR"}}, "BSTR"},
       {"EntityManager", TMemberKind::PropertyGet, 48, {}, "IUnknown"},
       {"EntityManager", TMemberKind::PropertyPut, 48, {{"", "IUnknown"}}, ""},
       {"GroupDataAuto", TMemberKind::Method, 49, {{"Source", "IDispatch"}, {"Mapping", "BSTR"}, {"Flags", "long", 0, 0}}, ""},
       {"CreateBuffer", TMemberKind::Method, 50, {{"CopyData", "long", kOptional, 0}}, "ILayerBuffer"},
       {"GroupDataFromBuffer", TMemberKind::Method, 51, {{"Buffer", "ILayerBuffer"}, {"Flags", "long"}}, ""},
       {"DeleteAllData", TMemberKind::Method, 52, {}, ""},
       {"LocateForBuffer", TMemberKind::Method, 53, {{"Buffer", "ILayerBuffer"}, {"LocateOptions", "long", kOptional, 1}}, "VARIANT_BOOL"},
       {"GroupDataInternal", TMemberKind::Method, 54, {{"Mapping", "BSTR"}}, ""},
       {"CanAction", TMemberKind::Method, 55, {{"Action", "LayerDataAction"}, {"FieldName", "BSTR", kOptional}}, "VARIANT_BOOL"},
       {"Attribute", TMemberKind::PropertyGet, 56, {{"Name", "BSTR"}}, "VARIANT"},
       {"Attribute", TMemberKind::PropertyPut, 56, {{"Name", "BSTR"}, {"", "VARIANT"}}, ""},
   }},
  {"ILayerDescription", GuidLiteral("{BD2A68AA-5AA6-4BD3-9E00-D10DFCD9E1D8}"), "", "IDispatch",
   {
       {"Manager", TMemberKind::PropertyGet, 1, {}, "ILayersMan"},
       {"Fields", TMemberKind::PropertyGet, 2, {}, "ILayerFieldsDescription"},
       {"Params", TMemberKind::PropertyGet, 3, {{"ParamName", "BSTR"}}, "VARIANT"},
       {"Params", TMemberKind::PropertyPut, 3, {{"ParamName", "BSTR"}, {"", "VARIANT"}}, ""},
       {"Pump", TMemberKind::Method, 4, {{"Source", "ILayerDescription"}}, ""},
       {"Data", TMemberKind::PropertyGet, 5, {}, "IDispatch"},
       {"Clone", TMemberKind::Method, 6, {}, "ILayerDescription"},
       {"ResetNaturalKey", TMemberKind::Method, 7, {}, ""},
       {"GetNaturalKeyStoreList", TMemberKind::Method, 8, {{"InclCaptionContext", "VARIANT_BOOL", kOptional, 0}}, "BSTR"},
       {"GetNaturalKeyList", TMemberKind::Method, 9, {}, "BSTR"},
       {"IsDefineNaturalKey", TMemberKind::Method, 10, {}, "VARIANT_BOOL"},
   }},
  {"ILayerFieldsDescription", GuidLiteral("{E5F66E59-AC4F-4223-B897-9768621729E5}"), "", "IDispatch",
   {
       {"Manager", TMemberKind::PropertyGet, 1, {}, "ILayersMan"},
       {"GetLinkedFieldList", TMemberKind::Method, 2, {}, "ILayerFieldsDescription"},
       {"Find", TMemberKind::Method, 3, {{"FieldName", "BSTR"}}, "VARIANT_BOOL"},
       {"First", TMemberKind::Method, 4, {}, ""},
       {"Next", TMemberKind::Method, 5, {}, ""},
       {"Prior", TMemberKind::Method, 6, {}, ""},
       {"Eof", TMemberKind::Method, 7, {}, "VARIANT_BOOL"},
       {"RecordCount", TMemberKind::PropertyGet, 8, {}, "long"},
       {"Params", TMemberKind::PropertyGet, 9, {{"ParamName", "BSTR"}}, "VARIANT"},
       {"Params", TMemberKind::PropertyPut, 9, {{"ParamName", "BSTR"}, {"", "VARIANT"}}, ""},
       {"Data", TMemberKind::PropertyGet, 10, {}, "IDispatch"},
       {"Clone", TMemberKind::Method, 11, {{"CopyFilter", "BSTR"}}, "ILayerFieldsDescription"},
   }},
  {"IEnumStore", GuidLiteral("{11BD2738-FC0D-4936-BDEA-2C23755B74FD}"), "", "IDispatch",
   {
       {"Manager", TMemberKind::PropertyGet, 1, {}, "ILayersMan"},
       {"GetName", TMemberKind::Method, 2, {{"EnumId", "VARIANT"}, {"Value", "long"}}, "BSTR"},
       {"GetValue", TMemberKind::Method, 3, {{"EnumId", "VARIANT"}, {"Name", "BSTR"}}, "long"},
       {"GetNames", TMemberKind::Method, 4, {{"EnumId", "VARIANT"}}, "BSTR"},
       {"GetEnumIDByName", TMemberKind::Method, 5, {{"Name", "BSTR"}}, "long"},
   }},
  {"IspLayer", GuidLiteral("{FF8BF1CA-4890-4738-B9BE-686142FDC27A}"), "", "IDispatch",
   {
       {"AddParams", TMemberKind::Method, 2, {{"LayerId", "VARIANT"}, {"FieldList", "BSTR"}, {"ParamPrefix", "BSTR"}, {"FirstIndex", "long"}, {"Level", "long"}}, ""},
       {"AddLayerParam", TMemberKind::Method, 3, {{"ParamPrefix", "BSTR"}, {"FirstIndex", "long"}, {"LayerId", "VARIANT"}, {"ReadOnly", "VARIANT_BOOL"}}, ""},
       {"ClearParams", TMemberKind::Method, 4, {}, ""},
       {"LayerId", TMemberKind::PropertyGet, 5, {}, "VARIANT"},
       {"ConnectEventHandler", TMemberKind::Method, 6, {{"Event", "THandlerTypeX"}, {"Node", "BSTR"}, {"Name", "BSTR"}, {"Params", "VARIANT"}}, ""},
       {"Condition", TMemberKind::PropertyGet, 1, {}, "IDispatch"},
       {"AddChildParam", TMemberKind::Method, 7, {{"Param", "IDispatch"}}, ""},
       {"AddLayerParamEx", TMemberKind::Method, 8, {{"Params", "IDispatch"}}, ""},
   }},
  {"ILayerCustomizer", GuidLiteral("{8315E718-56F9-4014-B0DC-E3474C8B331E}"), "", "IDispatch",
   {
       {"CustomizeData", TMemberKind::Method, 1, {{"ss", "IDispatch"}, {"Options", "long"}}, ""},
       {"CustomizeGrid", TMemberKind::Method, 2, {{"Grid", "IDispatch"}}, ""},
       {"LinkedFieldsList", TMemberKind::PropertyGet, 3, {}, "VARIANT"},
       {"GetLinkedFieldData", TMemberKind::Method, 4, {{"FieldName", "BSTR"}}, "IDispatch"},
       {"HandbookCache", TMemberKind::PropertyGet, 6, {}, "IDispatch"},
   }},
  {"ILayerCalculator", GuidLiteral("{F14637DC-8A53-4F33-8E8E-2632133B2972}"), "", "IDispatch",
   {
       {"CalcSumLayer", TMemberKind::Method, 1, {{"ListID", "BSTR"}}, ""},
       {"ShowModal", TMemberKind::Method, 2, {{"Caption", "BSTR"}}, "long"},
   }},
  {"IWordEventHandler", GuidLiteral("{61EFF3B5-ADAD-4793-A7F5-B8B9CF177F6B}"), "", "IDispatch",
   {
       {"Event", TMemberKind::Method, 1, {}, ""},
   }},
  {"IAblParamEventsHandler", GuidLiteral("{4274D90A-8399-4C32-A460-016D946DCEEA}"), "", "IParamEventsHandler",
   {
       {"InitPath", TMemberKind::Method, 7, {{"Path", "BSTR"}}, ""},
   }},
  {"ILayersMan_AutoObject", GuidLiteral("{9EB1FE0D-A373-477C-8201-5B4AB303C742}"), "", "IDispatch",
   {
       {"Connect", TMemberKind::Method, 1, {{"Base", "BSTR"}, {"Login", "BSTR"}, {"Password", "BSTR"}}, "char"},
       {"Disconnect", TMemberKind::Method, 2, {}, ""},
       {"Project", TMemberKind::PropertyGet, 3, {}, "IUnknown"},
       {"LayersManager", TMemberKind::PropertyGet, 4, {}, "ILayersMan"},
       {"Workplace", TMemberKind::PropertyGet, 5, {}, "IDispatch"},
   }},
  {"ILayerRegister", GuidLiteral("{A94A4C44-A653-488F-A51C-26D8A52C237F}"), "", "IDispatch",
   {
       {"LayerData", TMemberKind::PropertyGet, 101, {}, "IDispatch"},
       {"ContextParams", TMemberKind::PropertyGet, 102, {}, "IDispatch"},
       {"Description", TMemberKind::PropertyGet, 103, {}, "ILayerDescription"},
       {"InnerObject", TMemberKind::PropertyGet, 104, {}, "long"},
       {"Manager", TMemberKind::PropertyGet, 105, {}, "ILayersMan"},
       {"UpdatesPending", TMemberKind::PropertyGet, 106, {}, "VARIANT_BOOL"},
       {"InternalLayer", TMemberKind::PropertyGet, 107, {}, "ILayer"},
       {"SelectData", TMemberKind::Method, 108, {{"Params", "IDispatch"}}, ""},
       {"Commit", TMemberKind::Method, 109, {}, ""},
       {"Rollback", TMemberKind::Method, 110, {}, ""},
       {"ShowModal", TMemberKind::Method, 111, {{"Caption", "BSTR"}, {"Params", "IDispatch"}}, "long"},
       {"BeginUpdates", TMemberKind::Method, 113, {}, ""},
       {"EndUpdates", TMemberKind::Method, 114, {}, ""},
       {"FireEvent", TMemberKind::Method, 115, {{"EventName", "BSTR"}, {"Params", "IDispatch"}}, ""},
       {"ImportData", TMemberKind::Method, 116, {{"Layer", "ILayer"}, {"ImportType", "long"}}, "VARIANT_BOOL"},
       {"GetCurrentData", TMemberKind::Method, 117, {{"Context", "IDispatch"}}, ""},
       {"EnumDimensionValues", TMemberKind::Method, 118, {{"Dimension", "BSTR"}}, "VARIANT"},
       {"SetDimensionFilter", TMemberKind::Method, 119, {{"Dimension", "BSTR"}, {"Indices", "VARIANT"}, {"ResetPrevious", "VARIANT_BOOL"}}, ""},
       {"SetDimensionOrder", TMemberKind::Method, 120, {{"Dimension", "BSTR"}}, ""},
       {"DimensionChanged", TMemberKind::Method, 121, {}, "long"},
       {"GetDimensionKey", TMemberKind::Method, 122, {{"Dimension", "BSTR"}}, "VARIANT"},
       {"GetDimensionKeyStr", TMemberKind::Method, 123, {{"Dimension", "BSTR"}}, "BSTR"},
       {"ResetDimensionFilter", TMemberKind::Method, 124, {}, ""},
       {"Filter", TMemberKind::PropertyGet, 125, {}, "BSTR"},
       {"Filter", TMemberKind::PropertyPut, 125, {{"", "BSTR"}}, ""},
       {"PushFilter", TMemberKind::Method, 126, {}, ""},
       {"PopFilter", TMemberKind::Method, 127, {}, ""},
   }},
  {"ILayerBuffer", GuidLiteral("{256CF76B-6D38-4DBA-A3BD-D682D1F575D3}"), "", "IDispatch",
   {
       {"GetKeys", TMemberKind::Method, 1, {}, "BSTR"},
       {"GetKeyValues", TMemberKind::Method, 2, {{"Original", "VARIANT_BOOL", kOptional, 0}}, "VARIANT"},
       {"LocateByKeys", TMemberKind::Method, 3, {{"KeyValues", "VARIANT"}}, "VARIANT_BOOL"},
       {"RecordCount", TMemberKind::Method, 4, {}, "long"},
       {"Attribute", TMemberKind::PropertyGet, 5, {{"Name", "BSTR"}}, "VARIANT"},
       {"Attribute", TMemberKind::PropertyPut, 5, {{"Name", "BSTR"}, {"", "VARIANT"}}, ""},
       {"Data", TMemberKind::PropertyGet, 6, {}, "IDispatch"},
       {"ClearFields", TMemberKind::Method, 7, {{"FieldNames", "BSTR"}, {"Revert", "VARIANT_BOOL", kOptional, 0}, {"AllRecords", "long", kOptional, 2}}, ""},
       {"SystemFields", TMemberKind::Method, 10, {}, "IStrings"},
       {"UpdatableFields", TMemberKind::Method, 11, {}, "IStrings"},
       {"SystemFields_Remove", TMemberKind::Method, 8, {{"Names", "BSTR"}}, ""},
       {"AppendData", TMemberKind::Method, 9, {{"Data", "IStaticSet"}, {"Flags", "long", 0, 0}}, ""},
       {"CreateRecord", TMemberKind::Method, 12, {{"FieldValues", "VARIANT"}, {"AlwaysCreate", "long"}}, "VARIANT_BOOL"},
       {"RemoveRecord", TMemberKind::Method, 13, {}, ""},
       {"GroupDataInternal", TMemberKind::Method, 14, {{"Mapping", "BSTR"}, {"RemoveRecords", "VARIANT_BOOL", kOptional}}, ""},
       {"CheckForDuplicates", TMemberKind::Method, 15, {{"Action", "long", kOptional, 0}, {"Mapping", "BSTR", kOptional}}, "IDispatch"},
       {"GroupData", TMemberKind::Method, 16, {{"Src", "IUnknown"}, {"MapStr", "BSTR"}}, ""},
   }},
  {"ILayerPainter", GuidLiteral("{0732D962-47EA-46E6-93CC-6A2C0EA743E2}"), "", "IDispatch",
   {
       {"PropsBuf", TMemberKind::Method, 1, {}, "ILayerPaintProps"},
       {"PropsNew", TMemberKind::Method, 2, {}, "ILayerPaintProps"},
       {"Read", TMemberKind::Method, 4, {{"RecordID", "long"}, {"Fields", "BSTR"}, {"Props", "ILayerPaintProps", kOptional}}, ""},
       {"Write", TMemberKind::Method, 5, {{"RecordID", "long", kOptional, 0}, {"Fields", "BSTR", kOptional}, {"Props", "ILayerPaintProps", kOptional}}, ""},
       {"Seek", TMemberKind::Method, 7, {{"RecordID", "long", kOptional, 0}, {"FieldName", "BSTR", kOptional}}, "VARIANT_BOOL"},
       {"Data", TMemberKind::PropertyGet, 3, {}, "IDispatch"},
       {"Fields", TMemberKind::PropertyGet, 6, {}, "IDispatch"},
       {"Font", TMemberKind::PropertyGet, 8, {{"Face", "BSTR"}}, "long"},
       {"Fetch", TMemberKind::Method, 9, {{"ToProps", "IDispatch", kOptional}}, ""},
       {"Store", TMemberKind::Method, 10, {{"FromProps", "IDispatch", kOptional}}, ""},
       {"StartUpdates", TMemberKind::Method, 12, {}, ""},
   }},
  {"ILayerPaintProps", GuidLiteral("{021C23DF-3794-444B-97BF-71667EE6720A}"), "", "IDispatch",
   {
       {"BgColor", TMemberKind::PropertyGet, 2, {}, "long"},
       {"BgColor", TMemberKind::PropertyPut, 2, {{"", "long"}}, ""},
       {"TextColor", TMemberKind::PropertyGet, 3, {}, "long"},
       {"TextColor", TMemberKind::PropertyPut, 3, {{"", "long"}}, ""},
       {"TextFont", TMemberKind::PropertyGet, 4, {}, "BSTR"},
       {"TextFont", TMemberKind::PropertyPut, 4, {{"", "BSTR"}}, ""},
       {"TextOptions", TMemberKind::PropertyGet, 5, {}, "BSTR"},
       {"TextOptions", TMemberKind::PropertyPut, 5, {{"", "BSTR"}}, ""},
       {"Clear", TMemberKind::Method, 1, {{"Flags", "unsigned long", kOptional, 0}}, ""},
       {"Attribute", TMemberKind::PropertyGet, 6, {{"Name", "BSTR"}}, "VARIANT"},
       {"Attribute", TMemberKind::PropertyPut, 6, {{"Name", "BSTR"}, {"", "VARIANT"}}, ""},
   }},
  };
  // A reference is returned because TAutomationLayout stores the addresses of interface and member
  // rows. Those addresses hold as long as the vectors are neither copied nor resized; a table
  // returned by value would leave such pointers dangling as soon as the temporary was destroyed.
  return interfaces;
}

// Each row pairs the enumeration's name and ID with its named values. Interface rows refer to an
// enumeration by writing its name as a parameter type: CanAction takes a LayerDataAction and
// ConnectEventHandler a THandlerTypeX. Renaming an enumeration therefore means changing those
// parameter rows and the entry order as well, since they are linked by text alone and the compiler
// does not compare them.
const std::vector<TEnumeration>& Enumerations() {
  // The values are signed 32-bit numbers, so the two constants above the signed range need their
  // casts: braces refuse a narrowing conversion. The bit pattern is kept, and 0xFF00FFFF is stored
  // as -16711681, 0xFF00FFFE as -16711682. Code comparing them with an unsigned number must
  // convert one side first. The four style values 1, 2, 4 and 8 are separate bits, so bold with
  // underline gives 5 and can be split again.
  static const std::vector<TEnumeration> enumerations = {
      {"THandlerTypeX", GuidLiteral("{CB05F4EE-16B4-4FCC-985C-54D205FBA56B}"), {{"txhAddParams", 0}, {"txhClearParams", 1}}},
      {"ILayersMan_ErrorCodes",
       GuidLiteral("{FCD236DF-75E0-44A7-8C55-E9515EB501D6}"),
       {{"lmOK", 0},
        {"lmNoWorkplace", 1},
        {"lmNoManager", 2},
        {"lmWrongLogin", 3},
        {"lmWrongDatabase", 4},
        {"lmLoginFailed", 5}}},
      {"LayerDataAction",
       GuidLiteral("{C051CABC-DFC4-4473-9E66-553FEA994986}"),
       {{"laInsert", 1}, {"laModify", 2}, {"laDelete", 3}}},
      {"LayerPainterOpts",
       GuidLiteral("{5AF83A0D-94EC-4E40-A6EC-0BC2066018E4}"),
       {{"lpAllRecords", static_cast<int32_t>(0xFF00FFFFu)},
        {"lptoBold", 1},
        {"lptoItalic", 2},
        {"lptoUnderline", 4},
        {"lptoStrikethrough", 8},
        {"lpGridTitle", static_cast<int32_t>(0xFF00FFFEu)},
        {"lpCurrentRecord", 0}}},
  };
  // The values are the numbers automation clients pass, so changing one alters the meaning of
  // calls from clients that were built with the earlier number.
  return enumerations;
}

// A row holds the class name, the class ID, the name of its interface and a description, which may
// be empty. Several classes can share one interface: five of them name IParamEventsHandler, while
// AblParamEventsHandler names IAblParamEventsHandler, which extends it. An interface name
// therefore does not identify a class, and the class ID is the key to search by.
const std::vector<TCoClass>& CoClasses() {
  // The interface column is plain text and need not have a row in Interfaces(): IHostSection,
  // named by ViewWafer, has none, so FindInterface answers null for it. Code that goes from a
  // class to its interface has to handle that case.
  static const std::vector<TCoClass> coClasses = {
      {"LayersMan", GuidLiteral("{FDEE601E-C3DE-4E55-AAD8-22C664FE12DC}"), "ILayersMan", "LayersMan Object (obsolete)"},
      {"spLayer", GuidLiteral("{2ACC8F84-09B9-4339-B495-A28873FF5E9F}"), "IspLayer", ""},
      {"MaskParamEventsHandler", GuidLiteral("{60569D69-D5E2-4D8B-BC8F-B7E0B334DCCE}"), "IParamEventsHandler",
       "MaskParamEventsHandler Object"},
      {"StrMaskParamEventsHandler", GuidLiteral("{F8D80F51-F2C7-4FB9-AA35-1C24F52AB398}"), "IParamEventsHandler",
       "StrMaskParamEventsHandler Object"},
      {"EnumParamEventsHandler", GuidLiteral("{A24D4D6E-ED72-4409-A2E7-F602E8726888}"), "IParamEventsHandler", ""},
      {"PickListValParamEventsHandler", GuidLiteral("{3791A520-2EFF-4F1F-BB2F-7DA665660F41}"), "IParamEventsHandler",
       "PickListEventsHandler Object"},
      {"UserParamEventHandler", GuidLiteral("{AF791C53-A9DD-4762-B230-8DB0E91C0735}"), "IParamEventsHandler", ""},
      // The host library's section interface.
      {"ViewWafer", GuidLiteral("{12F5694B-B347-4D5E-B25E-138C2A673534}"), "IHostSection", ""},
      {"AblParamEventsHandler", GuidLiteral("{0425E741-D584-4B7D-9C1C-EDB3DD539719}"), "IAblParamEventsHandler",
       "AblParamEventsHandler Object"},
      {"LayersMan_AutoObject", GuidLiteral("{6079A3D9-A666-45EE-8ED4-F7D4B545DD9C}"), "ILayersMan_AutoObject", ""},
  };
  // FindCoClass returns addresses of these elements, so the same vector must serve every call and
  // keep its size.
  return coClasses;
}

// Compares the class ID with each row in turn and returns the address of the first match, so two
// rows with the same ID would leave the second unreachable. The result belongs to the static
// table: the caller must not delete it, and may keep it for the rest of the run. The ID of an
// interface finds nothing here, because only class IDs are compared.
const TCoClass* FindCoClass(const GUID& clsid) {
  for (const TCoClass& coClass : CoClasses())
    if (coClass.clsid == clsid) return &coClass;
  // An unknown ID is an ordinary answer and not an exception, so the caller tests the pointer
  // before using it and chooses its own error.
  return nullptr;
}

// The comparison is exact, including case, unlike the lookup of member names in TAutomationLayout,
// which ignores case. Names from the other two tables are not found: "LayersMan" gives null
// although "ILayersMan" has a row. The scan covers few rows and a layout needs it only while it is
// being built, so the calls that follow do not pay for it.
const TInterface* FindInterface(std::string_view name) {
  for (const TInterface& itf : Interfaces())
    if (itf.name == name) return &itf;
  // Null has two uses. For the layout's constructor it means a misspelled interface name and
  // becomes an exception; for a base name it is the normal end of the chain, as with "IDispatch",
  // which has no row. Giving IDispatch a row would change both the member lists and the slot count
  // below.
  return nullptr;
}

// Turns a member's position in its own interface into its vtable position, counted from zero. Get
// and put rows each take a slot, and dispatch IDs play no part: Commit of ILayer has ID 5 but is
// the thirteenth row, index 12, so its slot is 19. Inserting a row shifts the slots of those after
// it, and lengthening a base shifts the members of the interfaces extending it. `index` is not
// checked against the number of members; the recursion below relies on passing that number itself.
int VtableSlot(const TInterface& itf, size_t index) {
  const TInterface* base = FindInterface(itf.base);
  // Asking the base for the slot just past its last member gives the first free slot here. For
  // IAblParamEventsHandler the base IParamEventsHandler has six members and starts at 7, so the
  // call yields 7 + 6 = 13, and InitPath at index 0 lands on 13. A longer chain adds up the same
  // way, one interface per level. The recursion ends at a base without a row, so base names must
  // not form a circle.
  const int first = base ? VtableSlot(*base, base->members.size()) : kDispatchSlots;
  return first + static_cast<int>(index);
}

// PrepareArguments calls this for an optional parameter that the caller left out or passed as
// missing. ClearFields called with only its field names reaches its body with three arguments: the
// names, then false for Revert and 2 for AllRecords. The parameter's optional flag is not examined
// here, so the caller must already have decided that leaving the argument out is allowed.
Variant OmittedArgument(const TParam& param) {
  // What counts is whether a default is present, not its value: a declared 0 is passed on as 0,
  // while no default gives the missing marker. In CheckForDuplicates an omitted Action becomes 0
  // and an omitted Mapping arrives as missing, which lets the body tell "not given" from an empty
  // text.
  if (!param.defaultValue) return Variant::Missing();
  // The table writes Boolean defaults as numbers, so they are converted here; otherwise the body
  // would get an integer variant where a Boolean is declared. Omitting Original in GetKeyValues
  // gives false. The type is matched by its exact text, so another spelling in a row would skip
  // the conversion.
  if (param.type == "VARIANT_BOOL") return Variant(*param.defaultValue != 0);
  // The remaining defaults keep the one number type of the table, whatever width the parameter
  // declares: ShowForm, a "short", and RecordID of HasChangedDetails, a "long", give the same kind
  // of variant, with 0 and -1. A default that is not a number, such as a text, has no form in
  // these rows; such a parameter can only be marked optional and arrive as missing.
  return Variant(*param.defaultValue);
}

}  // namespace mv::layers_tlb
