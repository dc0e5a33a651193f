/*
 * Edits layer definitions: a master list of rows from LAYERS with five detail pages for the
 * current layer, namely its fields, control rules, required controls, and the rights of users and
 * of groups. The constructor gives the data sets their fields, SQL scripts and event handlers,
 * then builds the grid columns whose callbacks write back into those sets. Opening the master
 * first turns the host panel's parameters into a condition; opening the details prepares the
 * rights parameters and afterwards rebuilds the pick lists from the loaded rows. Field edits set
 * off further changes through OnChange handlers, so a new type or role can clear other cells of
 * the same row. The field page's lists, the table column cache and the kept filter texts are
 * members that an open refills and later clicks read.
 */
#include "metaeditors/qt/uAxLayers.h"

#include <fmt/format.h>

#include <QMessageBox>
#include <algorithm>

#include "devtools/qt/fFormulaEdit.h"
#include "devtools/qt/fFormulaGetIn.h"
#include "engine/fields/uCommonUtils.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/uLayerFieldRules.h"
#include "metaeditors/uLayerRights.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uModalFormItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uFbCatalogue.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {

constexpr const char* kSender = "TaxLayers";
constexpr int kTextSize = 255;
constexpr int kUserSize = 31;
// These indexes are the positions of the detail pages, so they have to follow the order of the tab
// texts given in the constructor. Pages 1 and 2 are addressed by plain number.
constexpr int kFieldsDetail = 0;
constexpr int kUserRightsDetail = 3;
constexpr int kGroupRightsDetail = 4;
// This mask serves twice: the caption's LAYERTYPE field edits with it, and the panel's layer type
// parameter is read back into a number with it. Both uses must agree, or the filter would look for
// a different code than the one the grid shows.
constexpr const char* kLayerTypeMask = "99.99.99.99";
constexpr const char* kOwnerMask = "999.99.999.9";
// Names under which the host panel keeps its own owner and layer type parameters. This form only
// reads them, and skips the matching condition when the panel has no such parameter.
constexpr const char* kOwnerParam = "241";
constexpr const char* kLayerTypeParam = "3601";
// The pick list entry that empties a cell. It stands first in the HANDLERNAME and CLSNAME lists
// but last in the LinkedFieldName list, so the handlers recognise it by index in the first two and
// by its negative value in the third.
constexpr const char* kClearItem = "Очистить";
constexpr const char* kRetired = "Данная операция больше не поддерживается! Используйте новый интерфейс редактора слоев.";
constexpr const char* kCacheController = "Платформа.Слои.СброситьКэш";

// The field grid's columns as the GetFrom builder reads and fills them (the grid keeps no
// applied type of its own).
const devtools::TGetFromColumns kGetFromColumns{.name = "FIELDNAME",
                                                .formula = "FORMULA",
                                                .role = "FIELDROLE",
                                                .type = "FIELDTYPE",
                                                .aggregate = "AGGREGATEFUNC",
                                                .displayLabel = "DISPLAYLABEL",
                                                .dbName = "DBNAME",
                                                .defaultValue = "DEFAULTVALUE",
                                                .size = "FIELDSIZE",
                                                .typeRef = {},
                                                .mask = "MASK",
                                                .position = "FieldPosition",
                                                .width = "Width"};

// The lt.Name column is joined in for display only, and neither the insert nor the update writes
// it. The sender, crypto status and authorship columns are likewise read but not written. The
// pWhere macro is replaced on each open by the condition from BuildMasterCondition.
constexpr const char* kCaptionScript =
    "[PumpData] {select l.ID, l.NAME, l.LAYERTYPE, l.TABLENAME, l.READONLY, l.USEVERSIONS, l.MACROSNAME, "
    "l.FACIALACCCLS, l.SENDERID, l.SENDERRECORDID, l.CRYPTOSTATUS, l.CREATEDATE, l.CREATERUSER, l.UPDATEDATE, "
    "l.UPDATERUSER, lt.Name LayerTypeName, l.Alias, l.Version, l.Note from LAYERS l left join LAYERTYPES lt on "
    "(lt.ID=l.LayerType) where @pWhere}"
    "[InsertData] {insert into LAYERS (ID,NAME,LAYERTYPE,TABLENAME,READONLY,USEVERSIONS,MACROSNAME,FACIALACCCLS,Alias,"
    "Version,Note) values (@ID,~NAME,@LAYERTYPE,~TABLENAME,@READONLY,@USEVERSIONS,~MACROSNAME,@FACIALACCCLS,~Alias,"
    "~Version,~Note)}"
    "[ModifyData] {update LAYERS set ID=@ID, NAME=~NAME, LAYERTYPE=@LAYERTYPE, TABLENAME=~TABLENAME, READONLY=@READONLY, "
    "USEVERSIONS=@USEVERSIONS, MACROSNAME=~MACROSNAME, FACIALACCCLS=@FACIALACCCLS, Alias = ~Alias, Version = ~Version, "
    "Note = ~Note where (ID=@ID)}"
    "[DeleteData] {delete from LAYERS where (ID=@ID)}";

// Every new row gets ProgIndex 602, the same number the select filters on, so a row saved here is
// found again on the next load. LinkedFieldName and EnumName come from joins and are not stored;
// LINKEDFIELD and ENUMREF are. Deleting a field also runs a second statement that empties
// LINKEDFIELD in the rows that pointed to it, which keeps them from naming a field that is gone.
// FORMULA is absent because the table holds only its two halves.
constexpr const char* kFieldsScript =
    "[PumpData] {select lf.ID, lf.RECORDINDEX, lf.PROGINDEX, lf.FIELDNAME, lf.DISPLAYLABEL, lf.DBNAME, lf.FIELDTYPE, "
    "lf.FIELDROLE, lf.DEFAULTVALUE, lf.READONLY, lf.REQUIRED, lf.HIDDEN, lf.FIELDSIZE, lf.MASK, lf.CLSNAME, "
    "lf.CLSSTOREDNAME, lf.ENUMREF, lf.HANDLERNAME, lf.LINKEDFIELD, lf.LINKEDNAME, lf.AGGREGATEFUNC, lf.FORMULA1, "
    "lf.FORMULA2, lf.SENDERID, lf.SENDERRECORDID, lf.CREATEDATE, lf.CREATERUSER, lf.UPDATEDATE, lf.UPDATERUSER, "
    "llf.FieldName LinkedFieldName, es.Name EnumName, lf.FieldPosition, lf.Width, lf.ValidateValues, "
    "lf.AGGREGATIONTYPE, lf.NaturalKey from LAYERFIELDS lf left join LAYERFIELDS llf on (lf.LinkedField = llf.ID) "
    "left join Enums es on (lf.EnumRef = es.ID) where (lf.RecordIndex = @MasterID) and (lf.ProgIndex = 602)}"
    "[InsertData] {insert into LAYERFIELDS (ID,RECORDINDEX,PROGINDEX,FIELDNAME,DISPLAYLABEL,DBNAME,FIELDTYPE,FIELDROLE,"
    "DEFAULTVALUE,READONLY,REQUIRED,HIDDEN,FIELDSIZE,MASK,CLSNAME,ENUMREF,HANDLERNAME,LINKEDFIELD,LINKEDNAME,"
    "AGGREGATEFUNC,FORMULA1,FORMULA2,FieldPosition,Width,ValidateValues, AGGREGATIONTYPE, NaturalKey, CLSSTOREDNAME) "
    "values (@ID,@RECORDINDEX, 602 ,~FIELDNAME,~DISPLAYLABEL,~DBNAME,@FIELDTYPE,@FIELDROLE,~DEFAULTVALUE,@READONLY,"
    "@REQUIRED,@HIDDEN,@FIELDSIZE,~MASK,~CLSNAME,@ENUMREF,~HANDLERNAME,@LINKEDFIELD,~LINKEDNAME,~AGGREGATEFUNC,"
    "~FORMULA1,~FORMULA2,@FieldPosition,@Width,@ValidateValues, @AGGREGATIONTYPE, @NaturalKey, @CLSSTOREDNAME)}"
    "[ModifyData] {update LAYERFIELDS set FIELDNAME=~FIELDNAME, DISPLAYLABEL=~DISPLAYLABEL, DBNAME=~DBNAME, "
    "FIELDTYPE=~FIELDTYPE, FIELDROLE=~FIELDROLE, DEFAULTVALUE=~DEFAULTVALUE, READONLY=@READONLY, REQUIRED=@REQUIRED, "
    "HIDDEN=@HIDDEN, FIELDSIZE=@FIELDSIZE, MASK=@MASK, CLSNAME=~CLSNAME, CLSSTOREDNAME=@CLSSTOREDNAME, "
    "ENUMREF=@ENUMREF, HANDLERNAME=~HANDLERNAME, LINKEDFIELD=@LINKEDFIELD, LINKEDNAME=~LINKEDNAME, "
    "AGGREGATEFUNC=~AGGREGATEFUNC, FORMULA1=~FORMULA1, FORMULA2=~FORMULA2, FieldPosition=@FieldPosition, "
    "Width=@Width, ValidateValues=@ValidateValues, AGGREGATIONTYPE=~AGGREGATIONTYPE, NaturalKey=~NaturalKey "
    "where (ID=@ID)}"
    "[DeleteData] {delete from LAYERFIELDS where (ID=@ID)} {update LAYERFIELDS set LINKEDFIELD=null where "
    "(LINKEDFIELD=@ID)}";

// Follows the same pattern as the fields script: rows belong to the layer through RecordIndex, and
// the select and the insert must both keep ProgIndex 602 for a saved rule to come back.
constexpr const char* kControlRulesScript =
    "[PumpData] {select ID, RECORDINDEX, PROGINDEX, CONTROLRULE, SENDERID, SENDERRECORDID, CREATEDATE, CREATERUSER, "
    "UPDATEDATE, UPDATERUSER, ControlMessage, SoftControl from LAYERCONTROLRULES Where (RecordIndex = @MasterID) and "
    "(ProgIndex = 602)}"
    "[InsertData] {insert into LAYERCONTROLRULES (ID,RECORDINDEX,PROGINDEX,CONTROLRULE,ControlMessage,SoftControl) "
    "values (@ID,@RECORDINDEX,602,~CONTROLRULE,~ControlMessage,@SoftControl)}"
    "[ModifyData] {update LAYERCONTROLRULES set CONTROLRULE=~CONTROLRULE, ControlMessage=~ControlMessage, "
    "SoftControl=@SoftControl where (ID=@ID)}"
    "[DeleteData] {delete from LAYERCONTROLRULES where (ID=@ID)}";

// Rows tied to a task are left out by the TaskRef condition, so this page shows only what the
// layer itself demands. The insert names no TaskRef and, unlike the scripts above, passes no ID.
constexpr const char* kNeedControlScript =
    "[PumpData] {Select lnd.ID, lnd.ControlRef, lnd.SoftControl, lnd.CreateDate, lnd.UpdateDate, lnd.CreaterUser, "
    "lnd.UpdaterUser, l.Name LayerName From LayerNeedControl lnd left join Layers l on (l.ID = lnd.ControlRef) Where "
    "(lnd.LayerRef = @MasterID) and (lnd.TaskRef is Null)}"
    "[InsertData] {Insert Into LayerNeedControl (ControlRef, SoftControl, LayerRef) Values (@ControlRef, @SoftControl, "
    "@LayerRef)}"
    "[ModifyData] {Update LayerNeedControl set ControlRef = @ControlRef, SoftControl = @SoftControl Where ID = @ID}"
    "[DeleteData] {Delete From LayerNeedControl Where ID = @ID}";

// The host keeps no remote clients or organisations: their columns read as empty. A user without
// an exclusion row has no IsReject value; a new row of his stores 0 then.
constexpr const char* kUserRightsScript =
    "[PumpData] {select ur1.ID ExecTaskID, ur2.ID ModifyDataID, cast(null as integer) ClientID, "
    "cast(null as varchar(255)) OrgName, dbu.ID UserRef, dbu.USERNAME Name, ur1.IsReject ExecTaskIsReject, "
    "ur2.IsReject ModifyDataIsReject, r1.ObjectKindRef, r1.ID ExecTaskRightRef, r2.ID ModifyDataRightRef, "
    "rr1.RightKindRef ExecTaskRightKindRef, rr2.RightKindRef ModifyDataRightKindRef, 0 InheritedExecTaskRights, "
    "0 InheritedModifyDataRights, 0 ExecTaskOnlyUpdateScript, 0 ModifyDataOnlyUpDateScript from DBUsers dbu "
    "left join DBRights r1 on ((r1.RightKindRef = @pExecTask) and (r1.ObjectKindRef=@pObjectKindRef)) "
    "left join DBRights r2 on ((r2.RightKindRef = @pModifyData) and (r2.ObjectKindRef=@pObjectKindRef)) "
    "left join UsersRights ur1 on ((ur1.UserRef=dbu.ID) and (ur1.ObjectKindRef = @pObjectKindRef) and "
    "(ur1.ObjRef = @MasterID)and (ur1.RightRef = R1.ID)) "
    "left join UsersRights ur2 on ((ur2.UserRef=dbu.ID) and (ur2.ObjectKindRef = @pObjectKindRef) and "
    "(ur2.ObjRef = @MasterID)and (ur2.RightRef = R2.ID)) "
    "left join DBRights rr1 on (rr1.id = ur1.rightref) left join DBRights rr2 on (rr2.id = ur2.rightref)}"
    "{select uig.UserRef, 1 InheritedExecTaskRights from UsersInGroups uig left join DBRights r1 on "
    "((r1.RightKindRef = @pExecTask) and (r1.ObjectKindRef=@pObjectKindRef)) left join GroupsRights gr on "
    "(gr.GroupRef = uig.GroupRef) where (gr.ObjectKindRef = @pObjectKindRef)and (gr.ObjRef = @MasterID) and "
    "(r1.ID=gr.RightRef)}"
    "{select uig.UserRef, 1 InheritedModifyDataRights from UsersInGroups uig left join DBRights r1 on "
    "((r1.RightKindRef = @pModifyData) and (r1.ObjectKindRef=@pObjectKindRef)) left join GroupsRights gr on "
    "(gr.GroupRef = uig.GroupRef) where (gr.ObjectKindRef = @pObjectKindRef)and (gr.ObjRef = @MasterID) and "
    "(r1.ID=gr.RightRef)}"
    "[GroupData] {insert=false;default=false;keys=UserRef;UserRef=UserRef;"
    "InheritedExecTaskRights=Max(InheritedExecTaskRights)}"
    "{insert=false;default=false;keys=UserRef;UserRef=UserRef;InheritedModifyDataRights=Max(InheritedModifyDataRights)}"
    "[ModifyData] {insert into UsersRights(UserRef, RightRef, ObjectKindRef, IsReject, ObjRef) values (@UserRef, "
    "@ExecTaskRightRef, @ObjectKindRef, coalesce(cast(@ExecTaskIsReject as integer), 0), @ObjRef)}"
    "{insert into UsersRights(UserRef, RightRef, ObjectKindRef, IsReject, ObjRef) values (@UserRef, "
    "@ModifyDataRightRef, @ObjectKindRef, coalesce(cast(@ModifyDataIsReject as integer), 0), @ObjRef)}"
    "{delete from UsersRights where (ID = @ExecTaskID)}"
    "{delete from UsersRights where (ID = @ModifyDataID)}"
    "{update UsersRights set IsReject = @ExecTaskIsReject where ID = @ExecTaskID}"
    "{update UsersRights set IsReject = @ModifyDataIsReject where ID = @ModifyDataID}";

// The left joins start from DBGroups, so a group without any right on the layer still gets a row,
// with ExecTaskID and ModifyDataID null. One row stands for up to two records of GroupsRights,
// which is why each right has its own insert and its own delete under ModifyData and there is no
// insert or delete section.
constexpr const char* kGroupRightsScript =
    "[PumpData] {select gr1.ID ExecTaskID, gr2.ID ModifyDataID, dbg.ID GroupRef, dbg.Name GroupName, "
    "r1.ObjectKindRef, r1.ID ExecTaskRightRef, r2.ID ModifyDataRightRef, rr1.RightKindRef ExecTaskRightKindRef, "
    "rr2.RightKindRef ModifyDataRightKindRef from DBGroups dbg "
    "left join DBRights r1 on ((r1.RightKindRef = @pExecTask) and (r1.ObjectKindRef=@pObjectKindRef)) "
    "left join DBRights r2 on ((r2.RightKindRef = @pModifyData) and (r2.ObjectKindRef=@pObjectKindRef)) "
    "left join GroupsRights gr1 on ((gr1.GroupRef=dbg.ID) and (gr1.ObjectKindRef = @pObjectKindRef) and "
    "(gr1.ObjRef = @MasterID) and (gr1.RightRef = R1.ID)) "
    "left join GroupsRights gr2 on ((gr2.GroupRef=dbg.ID) and (gr2.ObjectKindRef = @pObjectKindRef) and "
    "(gr2.ObjRef = @MasterID) and (gr2.RightRef = R2.ID)) "
    "left join DBRights rr1 on (rr1.id = gr1.rightref) left join DBRights rr2 on (rr2.id = gr2.rightref)}"
    "[ModifyData] {insert into GroupsRights(GroupRef, RightRef, ObjectKindRef, ObjRef) values (@GroupRef, "
    "@ExecTaskRightRef, @ObjectKindRef, @ObjRef)}"
    "{insert into GroupsRights(GroupRef, RightRef, ObjectKindRef, ObjRef) values (@GroupRef, @ModifyDataRightRef, "
    "@ObjectKindRef, @ObjRef)}"
    "{delete from GroupsRights where (ID = @ExecTaskID)}"
    "{delete from GroupsRights where (ID = @ModifyDataID)}";

// The columns of a catalogue table with the kind of each.
constexpr const char* kTableColumnsSelect =
    "select trim(rf.rdb$field_name) as ColumnName, f.rdb$field_type as ColumnType, rf.rdb$identity_type as IdentityType "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? order by rf.rdb$field_position";

// The numbers are the rdb$field_type codes that kTableColumnsSelect reads from the Firebird system
// tables. Identity is tested first because such a column also has an ordinary integer type: code 8
// gives Integer, but code 8 with identity gives AutoIncrement. A code without a case becomes
// Other.
ColumnDataKind KindOfCatalogueType(int type, bool identity) {
  if (identity) return ColumnDataKind::AutoIncrement;
  switch (type) {
    case 7: return ColumnDataKind::SmallInt;
    case 8:
    case 16: return ColumnDataKind::Integer;
    case 10:
    case 27: return ColumnDataKind::Float;
    case 12:
    case 35: return ColumnDataKind::DateTime;
    case 14:
    case 37: return ColumnDataKind::String;
    case 23: return ColumnDataKind::Boolean;
    default: return ColumnDataKind::Other;
  }
}

// A column's selection dialog: the form the host's modal-form service makes, its caption, the
// dialog's data set the record is read from, and the row's fields filled from the record's.
struct TSelectionDialog {
  // Compared with the clicked column's field name without regard to case, so an entry takes effect
  // only for a grid column that also has a handbook button.
  const char* column;
  GUID formClass;
  const char* caption;
  // Chooses which data set of the dialog is read. The same form can serve as a choice of a layer
  // type through its caption set, or of a layer through its detail set.
  const char* source;
  // Each pair is the row's field and the dialog's field. The target of the first pair is also
  // passed to the dialog when it is shown, so the list must not be empty and its first entry
  // matters.
  std::vector<std::pair<const char*, const char*>> targetsAndSources;
};

// The table is built on the first call and shared afterwards. LayerName stores both the key and
// the name, while ClsName and ClsStoredName store the alias, so those two links are by alias and
// not by ID.
const std::vector<TSelectionDialog>& SelectionDialogs() {
  static const std::vector<TSelectionDialog> dialogs{
      {"EnumName", CLSID_TaxEnums, "Выбор перечисления", kModalFormCaption, {{"EnumRef", "ID"}, {"EnumName", "Name"}}},
      {"LayerType", CLSID_TaxLayerHandBook, "Выбор типа слоя", kModalFormCaption, {{"LayerType", "ID"}}},
      {"LayerName", CLSID_TaxLayerHandBook, "Выбор слоя", kModalFormDetail, {{"ControlRef", "ID"}, {"LayerName", "Name"}}},
      {"ClsName", CLSID_TaxLayerHandBook, "Выбор слоя", kModalFormDetail, {{"ClsName", "Alias"}}},
      {"ClsStoredName", CLSID_TaxLayerHandBook, "Выбор слоя", kModalFormDetail, {{"ClsStoredName", "Alias"}}},
  };
  return dialogs;
}

// A missing field and a null value both give the fallback. With the default of -1 a new row
// without a role or type reaches the field rules as role -1 and type -1.
int IntOf(const TStaticSet& set, const char* name, int missing = -1) {
  const TField* field = set.FindField(name);
  return field && !field->IsNull() ? static_cast<int>(field->AsInteger()) : missing;
}

// Uses INT32_MIN as the fallback so that null does not pass for a real value: a null field is
// neither 0 nor -1 here. SetRightState relies on this when it asks whether an inherited right is
// exactly 0.
bool FieldIs(const TStaticSet& set, const char* name, int value) { return IntOf(set, name, INT32_MIN) == value; }

}  // namespace

// The five passed to the base is the number of detail pages and must equal the number of tab texts
// and cover the indexes 0 to 4 used below.
TaxLayers::TaxLayers() : ComImplements<TaxMasterDetail>(5) {
  Form().SetCaption("Редактор слоёв");
  pcDetail().SetTabTexts({"Поля слоя", "Контрольные соотношения", "Обязательный контроль", "Права пользователей на слой",
                          "Права групп на слой"});
  DefineCaption();
  DefineFields();
  DefineControlRules();
  DefineNeedControl();
  DefineUserRights();
  DefineGroupRights();
  BuildCaptionColumns();
  BuildFieldColumns();
  BuildRightsColumns();
  using TCommand = std::pair<const char*, void (TaxLayers::*)()>;
  // Each pair gives a button its caption and the method it runs. The captions are string literals,
  // so the pointer kept in the click handler stays valid after the loop.
  for (auto [caption, click] : {TCommand{"Проверить формулу", &TaxLayers::btnCheckFormulaClick},
                                TCommand{"ВзятьИз", &TaxLayers::ToolButton3Click},
                                TCommand{"Сбросить кэш", &TaxLayers::miRefreshAllClick},
                                TCommand{"Сбросить кэш слоев", &TaxLayers::nClearClick},
                                TCommand{"Сбросить кэш настроек", &TaxLayers::miClearDataCacheClick}}) {
    auto* button = new TToolBarButton(&tbMain());
    button->SetCaption(QString::fromUtf8(caption));
    // Exceptions from the commands end here and are shown under the button's caption. The commands
    // can therefore throw to report a failure, as nClearClick does when its controller is missing.
    button->OnClick = [this, click, caption](TControl&) {
      try {
        (this->*click)();
      } catch (const std::exception& e) {
        QMessageBox::critical(Window(), QString::fromUtf8(caption), QString::fromUtf8(e.what()));
      }
    };
  }
}

TaxLayers::~TaxLayers() = default;

// --- Data sets -------------------------------------------------------------------------------

void TaxLayers::DefineCaption() {
  TStaticSet& set = ssCaption();
  AddField(set, "ID", FieldType::Integer);
  AddField(set, "NAME", FieldType::String, "Имя слоя", kTextSize, true);
  TField& type = AddField(set, "LAYERTYPE", FieldType::Integer, "Тип слоя", 0, true);
  // Checks the typed code against LayerTypes and fetches its name in the same query. An unknown
  // code throws before LayerTypeName is touched, so the name of a refused code is not shown. Null
  // passes without a query.
  type.OnValidate = [this](TField& field) {
    if (field.IsNull()) return;
    TStaticSet info;
    Queries().FetchInto("select Name from LayerTypes where ID = ?", {Variant(field.AsInteger())}, info);
    info.First();
    if (info.IsEmpty()) throw EBaseException(kSender, "Неверное значение классификатора", "ssCaptionLAYERTYPEChange");
    ssCaption().FieldByName("LayerTypeName").SetAsString(info.Fields(0).AsString());
  };
  AddField(set, "TABLENAME", FieldType::String, "Таблица в БД", kTextSize);
  AddField(set, "READONLY", FieldType::Integer, "Только для чтения");
  AddField(set, "USEVERSIONS", FieldType::Integer, "Многоверсионный");
  AddField(set, "MACROSNAME", FieldType::String, "Макрос вычисления", kTextSize);
  AddField(set, "FACIALACCCLS", FieldType::Integer, "Владелец (автор)").SetEditMask(kOwnerMask);
  AddField(set, "SENDERID", FieldType::Integer);
  AddField(set, "SENDERRECORDID", FieldType::Integer);
  AddField(set, "CRYPTOSTATUS", FieldType::Integer);
  AddAuthorshipFields(set);
  AddField(set, "LayerTypeName", FieldType::String, {}, kTextSize);
  AddField(set, "Alias", FieldType::String, "Алиас", kTextSize, true);
  AddField(set, "Version", FieldType::String, {}, kTextSize);
  AddField(set, "Note", FieldType::String, "Примечание", 1024);
  set.SetSQL(kCaptionScript);
  // A condition that is true for every row, so that the script is complete before OpenCaption puts
  // the real one in.
  set.SetMacro("pWhere", "(1=1)");
  // Fills in the version just before a row is posted: a layer left without one is stored with
  // "1.00", while a version the user typed is kept.
  set.BeforeAction = [](TStaticSet& layers, int action) {
    if (action != SetAction::Post) return;
    TField& version = layers.FieldByName("Version");
    if (version.IsNull() || version.AsString().empty()) version.SetAsString("1.00");
  };
}

void TaxLayers::DefineFields() {
  TStaticSet& set = ssDetail(kFieldsDetail);
  AddField(set, "ID", FieldType::Integer);
  AddField(set, "RECORDINDEX", FieldType::Integer);
  AddField(set, "PROGINDEX", FieldType::Integer);
  AddField(set, "FIELDNAME", FieldType::String, "Имя поля", kTextSize, true);
  AddField(set, "DISPLAYLABEL", FieldType::String, "Название колонки", kTextSize);
  TField& dbName = AddField(set, "DBNAME", FieldType::String, "Имя поля в БД", kTextSize);
  // The type and the role together decide which other cells of the row may be filled, so a change
  // of either one goes through StdFieldChange.
  for (const auto& [name, label] : {std::pair{"FIELDTYPE", "Тип поля"}, std::pair{"FIELDROLE", "Роль поля"}})
    AddField(set, name, FieldType::Integer, label, 0, true).OnChange = [this](TField& field) { StdFieldChange(field); };
  AddField(set, "DEFAULTVALUE", FieldType::String, "Значение по-умолчанию", kTextSize);
  AddField(set, "READONLY", FieldType::Integer, "Редактируемость");
  AddField(set, "REQUIRED", FieldType::Integer, "Обязательное");
  AddField(set, "HIDDEN", FieldType::Integer, "Скрытое");
  AddField(set, "FIELDSIZE", FieldType::Integer, "Размер поля");
  AddField(set, "MASK", FieldType::String, "Маска", 20);
  AddField(set, "CLSNAME", FieldType::String, "Имя классификатора / алиас слоя / имя генератора", kTextSize);
  AddField(set, "CLSSTOREDNAME", FieldType::String, "Имя хранимого справочника", kTextSize);
  AddField(set, "ENUMREF", FieldType::Integer, "Перечисление");
  AddField(set, "HANDLERNAME", FieldType::String, "Обработчик разыменовок", kTextSize);
  AddField(set, "LINKEDFIELD", FieldType::Integer, "Главное поле");
  AddField(set, "LINKEDNAME", FieldType::String, "Тип разыменовки", kTextSize);
  AddField(set, "AGGREGATEFUNC", FieldType::String, "Агрегирующая функция", 20);
  // A formula is stored as two halves of at most kFormulaPartLength each. FORMULA joins them for
  // the user and is twice as long; it is not in the SQL script, so AfterFieldsLoaded fills it and
  // its OnChange handler writes the halves.
  AddField(set, "FORMULA1", FieldType::String, {}, static_cast<int>(kFormulaPartLength));
  AddField(set, "FORMULA2", FieldType::String, {}, static_cast<int>(kFormulaPartLength));
  TField& formula = AddField(set, "FORMULA", FieldType::String, "Формула", 2 * static_cast<int>(kFormulaPartLength));
  AddField(set, "SENDERID", FieldType::Integer);
  AddField(set, "SENDERRECORDID", FieldType::Integer);
  AddAuthorshipFields(set);
  AddField(set, "LinkedFieldName", FieldType::String, "Главное поле", kTextSize);
  // A blanked enumeration name lets go of the enumeration itself.
  AddField(set, "EnumName", FieldType::String, "Перечисление", kTextSize).OnChange = [](TField& field) {
    if (field.AsString().empty()) field.DataSet()->FieldByName("ENUMREF").Clear();
  };
  AddField(set, "FieldPosition", FieldType::Integer, "Позиция").SetEditMask("99.99.99.99.9");
  AddField(set, "Width", FieldType::Integer, "Ширина");
  AddField(set, "ValidateValues", FieldType::Integer, "Проверять значение");
  AddField(set, "AGGREGATIONTYPE", FieldType::Integer, "Тип включения");
  AddField(set, "NaturalKey", FieldType::Integer, "Натуральный ключ");
  set.SetSQL(kFieldsScript);

  // Keeps the stored halves in step with the formula shown. Every edit of FORMULA has to pass
  // through this handler, since only the halves reach the table.
  formula.OnChange = [](TField& field) {
    TStaticSet& fields = *field.DataSet();
    const TFormulaParts parts = SplitFormula(field.IsNull() ? std::string() : field.AsString());
    for (const auto& [name, text] : {std::pair{"FORMULA1", &parts.formula1}, std::pair{"FORMULA2", &parts.formula2}}) {
      TField& half = fields.FieldByName(name);
      // An empty half is stored as null and not as empty text. A short formula thus has a value in
      // FORMULA1 and null in FORMULA2, and a cleared formula leaves both null.
      if (text->empty()) half.Clear();
      else half.SetAsString(*text);
    }
  };
  dbName.OnChange = [this](TField& field) {
    // A type chosen before stays; otherwise the table's column suggests one.
    TStaticSet& fields = *field.DataSet();
    // OldValue is the type the row had before the current edit, so a row loaded with a type keeps
    // it even when DBNAME is changed. A new row has none and takes the suggestion.
    if (!fields.FieldByName("FIELDTYPE").OldValue().IsNull()) return;
    const std::string name = field.AsString();
    // The kinds were read by FillColumnNames for the current layer's table. The comparison minds
    // upper and lower case, which a name picked from the list satisfies because it comes from the
    // same source.
    for (const auto& [column, kind] : columnKinds_) {
      if (column != name) continue;
      const std::optional<int> type = FieldTypeOfColumn(kind, column);
      // This assignment runs the type's own change handler, so cells that the suggested type does
      // not allow are cleared as if the user had chosen it.
      if (type) fields.FieldByName("FIELDTYPE").SetValue(Variant(*type));
      return;
    }
  };
  // The joined formula and the handler list depend on the rows, so they are made again after each
  // open of the set.
  set.AfterAction = [this](TStaticSet&, int action) {
    if (action == SetAction::Open) AfterFieldsLoaded();
  };
}

void TaxLayers::DefineControlRules() {
  TStaticSet& set = ssDetail(1);
  AddField(set, "ID", FieldType::Integer);
  AddField(set, "RECORDINDEX", FieldType::Integer);
  AddField(set, "PROGINDEX", FieldType::Integer);
  AddField(set, "CONTROLRULE", FieldType::String, "Соотношение", kTextSize, true);
  AddField(set, "ControlMessage", FieldType::String, "Текст ошибки", kTextSize, true);
  AddField(set, "SoftControl", FieldType::Integer, "Мягкая проверка");
  AddField(set, "SENDERID", FieldType::Integer);
  AddField(set, "SENDERRECORDID", FieldType::Integer);
  AddAuthorshipFields(set);
  set.SetSQL(kControlRulesScript);
}

// Who made a metadata row and who changed it last, and when: the same four columns in every table.
void TaxLayers::AddAuthorshipFields(TStaticSet& set) {
  // None of this document's scripts writes these columns; they are selected for display and show
  // what the database holds.
  AddField(set, "CREATEDATE", FieldType::DateTime, "Дата создания");
  AddField(set, "CREATERUSER", FieldType::String, "Автор", kUserSize);
  AddField(set, "UPDATEDATE", FieldType::DateTime, "Дата изменения");
  AddField(set, "UPDATERUSER", FieldType::String, "Автор изменения", kUserSize);
}

void TaxLayers::DefineNeedControl() {
  TStaticSet& set = ssDetail(2);
  AddField(set, "ID", FieldType::Integer);
  // ControlRef is what the script stores; LayerName is the joined name beside it. The selection
  // dialog fills both, so the row shows the right name before it is saved and read again.
  AddField(set, "ControlRef", FieldType::Integer, "Слой", 0, true);
  AddField(set, "LayerName", FieldType::String, "Слой", kTextSize);
  AddField(set, "SoftControl", FieldType::Integer, "Мягкая проверка");
  AddField(set, "LayerRef", FieldType::Integer);
  AddAuthorshipFields(set);
  set.SetSQL(kNeedControlScript);
}

void TaxLayers::DefineUserRights() {
  TStaticSet& set = ssDetail(kUserRightsDetail);
  for (const char* name : {"ExecTaskID", "ModifyDataID"}) AddField(set, name, FieldType::Integer);
  AddField(set, "ClientID", FieldType::Integer, "Код клиента (УРМ)");
  AddField(set, "OrgName", FieldType::String, "Организация (УРМ)", kTextSize);
  AddField(set, "UserRef", FieldType::Integer);
  AddField(set, "Name", FieldType::String, "Имя пользователя", kUserSize);
  for (const char* name : {"ObjectKindRef", "ExecTaskRightRef", "ModifyDataRightRef", "ExecTaskRightKindRef",
                           "ModifyDataRightKindRef"})
    AddField(set, name, FieldType::Integer);
  // The Check, OLDCheck and Collaps fields are not columns of the select. They live only in the
  // set, and the text of the CollapsAll column is worked out when the cell is drawn.
  AddField(set, "CheckExecTask", FieldType::Integer, "Управление задачами");
  AddField(set, "CheckModifyData", FieldType::Integer, "Изменение данных");
  for (const char* name : {"OLDCheckExecTask", "OLDCheckModifyData"}) AddField(set, name, FieldType::Integer);
  for (const char* name : {"InheritedExecTaskRights", "InheritedModifyDataRights"})
    AddField(set, name, FieldType::Integer, "Примечание");
  for (const char* name : {"OLDNotCheckExecTask", "OLDNotCheckModifyData"}) AddField(set, name, FieldType::Integer);
  for (const char* name : {"ExecTaskIsReject", "ModifyDataIsReject"}) {
    TField& isReject = AddField(set, name, FieldType::Integer, "Искл. право");
    // A changed exclusion updates the user's row instead of replacing it.
    const std::string onlyUpdate = std::string(name) == "ExecTaskIsReject" ? "ExecTaskOnlyUpdateScript"
                                                                            : "ModifyDataOnlyUpDateScript";
    // The flag's name is captured by value because the string is local to this loop and the
    // handler runs long after it. RegroupRights switches field events off while it fills the rows,
    // otherwise loading alone would raise the flag.
    isReject.OnChange = [onlyUpdate](TField& field) { field.DataSet()->FieldByName(onlyUpdate).SetValue(Variant(true)); };
  }
  AddField(set, "CollapsAll", FieldType::String, "Права ", 100);
  AddField(set, "CollapsExec", FieldType::String, "Управление задачами", 50);
  AddField(set, "CollapsModify", FieldType::String, "Изменение данных", 50);
  AddField(set, "ExecTaskOnlyUpdateScript", FieldType::Boolean);
  AddField(set, "ModifyDataOnlyUpDateScript", FieldType::Boolean);
  set.SetSQL(kUserRightsScript);
  // The script returns the user list and the inherited rights as separate selects, so the rows are
  // regrouped into one state per user straight after the open.
  set.AfterAction = [this](TStaticSet& users, int action) {
    if (action == SetAction::Open) RegroupRights(users, kUserRightsGrouping);
  };
}

void TaxLayers::DefineGroupRights() {
  TStaticSet& set = ssDetail(kGroupRightsDetail);
  for (const char* name : {"ExecTaskID", "ModifyDataID", "GroupRef"}) AddField(set, name, FieldType::Integer);
  AddField(set, "GroupName", FieldType::String, "Имя группы", kTextSize);
  AddField(set, "ObjectKindRef", FieldType::Integer);
  AddField(set, "CheckExecTask", FieldType::Integer, "Управление задачами");
  AddField(set, "CheckModifyData", FieldType::Integer, "Изменение данных");
  for (const char* name : {"OLDCheckExecTask", "OLDCheckModifyData", "ExecTaskRightRef", "ModifyDataRightRef",
                           "ExecTaskRightKindRef", "ModifyDataRightKindRef"})
    AddField(set, name, FieldType::Integer);
  set.SetSQL(kGroupRightsScript);
  set.AfterAction = [this](TStaticSet& groups, int action) {
    if (action == SetAction::Open) RegroupRights(groups, kGroupRightsGrouping);
  };
}

void TaxLayers::RegroupRights(TStaticSet& set, const char* grouping) {
  // The rows are moved aside into a local set with the same fields, because the grouping writes
  // its result into the very set it was loaded into. The copy has to be complete before the set is
  // cleared.
  TStaticSet loaded;
  loaded.AssignFields(set);
  loaded.Open();
  loaded.PumpData(set, UpdateStatus::Unmodified);
  // This method runs from the AfterAction handler of the same set, and its assignments would also
  // run the OnChange handlers of the IsReject fields. Both kinds of event are held off until the
  // rows are final.
  set.DisableEvents(SetEvents::Actions);
  set.DisableEvents(SetEvents::FieldChanges);
  // Restores the events in the destructor, so they come back even when the grouping throws.
  // Without it, one failed load would leave the page without its handlers.
  struct TEnable {
    TStaticSet& set;
    ~TEnable() {
      set.EnableEvents(SetEvents::FieldChanges);
      set.EnableEvents(SetEvents::Actions);
    }
  } enable{set};
  set.Clear();
  set.GroupData(&loaded, grouping);
  // The regrouped rows are the loaded state, not changes to write.
  set.CommitUpdates();
  set.First();
}

// --- Grid columns ----------------------------------------------------------------------------

void TaxLayers::AddCheckColumn(TCoolGrid& grid, const std::string& field, std::function<void(int)> setState) {
  TCoolGridColumn& column = AddColumn(grid, field, 70);
  // The edit style ordinals used in these methods are 0 for a check box, 1 for a drop-down list
  // and 2 for a button that opens a dialog or an editor.
  IncludeOrdinal(column.description.editStyle, 0);
  column.description.ticked = [](TField& value, int) { return !value.IsNull() && value.AsInteger() == 1; };
  // A given setState replaces the default write completely and must start the edit itself. Without
  // one the row is put into edit and the new state, 0 or 1, is stored but not yet posted.
  column.description.toggle = [setState](TField& value, int, int state, bool) {
    if (setState) return setState(state);
    EnsureEditing(*value.DataSet());
    value.SetValue(Variant(state));
  };
  // Null shows as an empty cell, which tells a value never set from a stored 0, shown as "Нет".
  column.description.displayText = [](TField& value) -> std::string {
    if (value.IsNull()) return {};
    return value.AsInteger() == 0 ? "Нет" : value.AsInteger() == 1 ? "Да" : "";
  };
  grid.GetActiveColumns().Changed();
}

void TaxLayers::AddHandBookButton(TCoolGrid& grid, const std::string& field) {
  // The column must have been added already, since the lookup result is used without a test. The
  // callers add their columns first and the button afterwards.
  TCoolGridColumn& column = *grid.ColumnByFieldName(field);
  IncludeOrdinal(column.description.editStyle, 2);
  // The grid is captured by reference, so it has to live as long as the column; the grids passed
  // here are those of the form.
  column.editButton = [this, &grid](TCoolGridColumn& clicked) { StdGridHandBook(grid, clicked); };
}

void TaxLayers::BuildCaptionColumns() {
  TCoolGrid& grid = cgCaptions();
  AddColumn(grid, "NAME", 150);
  TCoolGridColumn& type = AddColumn(grid, "LAYERTYPE", 80);
  AddHandBookButton(grid, "LAYERTYPE");
  // The cell shows the bare code and the hint its name. The name comes from the join on load and
  // from the validation after an edit, so both ways keep the hint current.
  type.description.hint = [](TField& field, std::string& hint) {
    hint = field.DataSet()->FieldByName("LayerTypeName").AsString();
    return true;
  };
  AddColumn(grid, "TABLENAME", 150);
  AddCheckColumn(grid, "READONLY");
  AddCheckColumn(grid, "USEVERSIONS");
  AddColumn(grid, "MACROSNAME", 150);
  AddColumn(grid, "FACIALACCCLS", 104);
  AddColumn(grid, "Alias", 100);
  for (const char* name : {"Version", "CREATEDATE", "CREATERUSER", "UPDATEDATE", "UPDATERUSER", "Note"})
    AddColumn(grid, name, 0);
}

void TaxLayers::BuildFieldColumns() {
  TCoolGrid& grid = cgDetail(kFieldsDetail);
  // Builds a column whose value is a position in the names: the first name has code 0 and the
  // third code 2. The order of a name list is therefore part of the stored data, and inserting a
  // name in the middle would give existing rows another meaning.
  auto codeList = [&](const char* field, const std::vector<std::string>& names) -> TCoolGridColumn& {
    TCoolGridColumn& column = AddColumn(grid, field, 100);
    IncludeOrdinal(column.description.editStyle, 1);
    for (size_t i = 0; i < names.size(); ++i) column.description.pickList.push_back({names[i], static_cast<int64_t>(i)});
    // The cell names its code; a code outside the list shows as it is.
    column.description.displayText = [names](TField& value) -> std::string {
      if (value.IsNull()) return {};
      const int64_t code = value.AsInteger();
      return code >= 0 && code < static_cast<int64_t>(names.size()) ? names[static_cast<size_t>(code)] : value.AsString();
    };
    return column;
  };
  AddColumn(grid, "FIELDNAME", 120);
  AddColumn(grid, "DISPLAYLABEL", 150);
  AddColumn(grid, "DBNAME", 100);
  codeList("FIELDTYPE", LayerFieldTypeNames());
  codeList("FIELDROLE", LayerFieldRoleNames());
  // NaturalKey holds a sequence number and not a plain yes or no, so ticking it goes through a
  // method that finds a number.
  AddCheckColumn(grid, "NaturalKey", [this](int state) { cgDetailNaturalKeySetCheckState(state); });
  codeList("AGGREGATIONTYPE", LayerAggregationTypeNames());
  AddColumn(grid, "DEFAULTVALUE", 100);
  codeList("READONLY", LayerFieldReadOnlyNames());
  AddCheckColumn(grid, "REQUIRED");
  AddCheckColumn(grid, "HIDDEN");
  for (const char* name : {"FIELDSIZE", "MASK", "CLSNAME", "CLSSTOREDNAME", "EnumName"}) AddColumn(grid, name, 90);
  for (const char* name : {"CLSNAME", "CLSSTOREDNAME", "EnumName"}) AddHandBookButton(grid, name);
  TCoolGridColumn& handler = AddColumn(grid, "HANDLERNAME", 110);
  // The row stores the handler's name; HandlerCaption only changes the text shown for it.
  handler.description.displayText = [](TField& field) { return HandlerCaption(field.AsString()); };
  for (const char* name : {"LinkedFieldName", "LINKEDNAME", "AGGREGATEFUNC", "FORMULA", "FieldPosition", "Width"})
    AddColumn(grid, name, 90);
  TCoolGridColumn& formula = *grid.ColumnByFieldName("FORMULA");
  IncludeOrdinal(formula.description.editStyle, 2);
  // A formula is edited in its own editor and not chosen from a dialog, so its button does not go
  // through StdGridHandBook, whose table has no entry for FORMULA.
  formula.editButton = [this](TCoolGridColumn&) { cgDetailFORMULA22EditButtonClick(); };
  AddCheckColumn(grid, "ValidateValues");
  for (const char* name : {"CREATEDATE", "CREATERUSER", "UPDATEDATE", "UPDATERUSER"}) AddColumn(grid, name, 0);

  AddColumn(cgDetail(1), "CONTROLRULE", 250);
  AddColumn(cgDetail(1), "ControlMessage", 250);
  AddCheckColumn(cgDetail(1), "SoftControl");
  AddColumn(cgDetail(2), "ControlRef", 0, true);
  AddColumn(cgDetail(2), "LayerName", 300);
  AddHandBookButton(cgDetail(2), "LayerName");
  AddCheckColumn(cgDetail(2), "SoftControl");
}

void TaxLayers::BuildRightsColumns() {
  TCoolGrid& users = cgDetail(kUserRightsDetail);
  AddColumn(users, "Name", 150);
  AddColumn(users, "ClientID", 80);
  AddColumn(users, "OrgName", 150);
  TCoolGridColumn& all = AddColumn(users, "CollapsAll", 200);
  // The text does not use the cell's own value: it is put together from the rights fields of the
  // row, and so follows their changes at once.
  all.description.displayText = [this](TField&) { return CollapsAllText(); };
  // A user's tick may have to lift an exclusion as well, hence the own handler. The group page has
  // no exclusions, and its ticks are written by the default handler of AddCheckColumn.
  AddCheckColumn(users, "CheckExecTask", [this](int state) { cgDetail4CheckExecTaskSetCheckState(state); });
  AddCheckColumn(users, "ExecTaskIsReject");
  AddCheckColumn(users, "CheckModifyData", [this](int state) { cgDetail4CheckModifyDataSetCheckState(state); });
  AddCheckColumn(users, "ModifyDataIsReject");
  TCoolGrid& groups = cgDetail(kGroupRightsDetail);
  AddColumn(groups, "GroupName", 200);
  AddCheckColumn(groups, "CheckExecTask");
  AddCheckColumn(groups, "CheckModifyData");
  // The insert and delete buttons are left out because the rows are the database's users and
  // groups. CanInsertRow and CanDeleteRow refuse the same two actions for these pages when they
  // are asked for in another way.
  const uint32_t browseAndEdit = (1u << NavButton::First) | (1u << NavButton::Prior) | (1u << NavButton::Next) |
                                 (1u << NavButton::Last) | (1u << NavButton::Edit) | (1u << NavButton::Post) |
                                 (1u << NavButton::Cancel);
  navDetail(kUserRightsDetail).SetVisibleButtons(browseAndEdit);
  navDetail(kGroupRightsDetail).SetVisibleButtons(browseAndEdit);
}

// --- Initialisation and the panel ------------------------------------------------------------

void TaxLayers::InitializeItf(IUnknown* project) {
  // The base class gets the project first, since adding the panel parameters needs it through
  // Project().
  TaxMasterDetail::InitializeItf(project);
  FormActivateInterface();
}

std::string TaxLayers::GetRemouteRegBasePath() { return std::string(documents::kInterfacesKey) + "\\Слои"; }

void TaxLayers::FormInitializeItf() {
  ssCaption().FieldByName("LAYERTYPE").SetEditMask(kLayerTypeMask);
  TaxMasterDetail::FormInitializeItf();
}

// Gives nil both without a project and when the project offers no such collection, so each caller
// tests the result before using it.
ComPtr<IParamsCollection> TaxLayers::Params() { return Project() ? QueryAs<IParamsCollection>(Project()) : nullptr; }

void TaxLayers::AddPanelParam(IParamsCollection& params, const std::string& caption, const std::string& name) {
  // The form can be activated repeatedly, and a parameter that is already there keeps its value
  // instead of being added a second time.
  if (params.Exists(name)) return;
  ComPtr<IParam> param = params.Insert(INT32_MAX);
  param->SetCaption(caption);
  param->SetName(name);
  // Gives a newly inserted parameter the text kept by FormDeactivate, so the user's filter returns
  // when the parameter has to be made anew.
  for (const auto& [kept, text] : keptFilters_)
    if (kept == name) param->SetValue(text);
}

void TaxLayers::FormActivateInterface() {
  ComPtr<IParamsCollection> params = Params();
  // Without a panel there is nothing to add, and the filters then come from the kept texts alone.
  if (!params) return;
  AddPanelParam(*params, "Имя слоя", kNameFilter);
  AddPanelParam(*params, "Адиас слоя", kAliasFilter);
}

void TaxLayers::FormDeactivate() {
  ComPtr<IParamsCollection> params = Params();
  if (!params) return;
  // Takes over the texts while the parameters are still on the panel. A parameter that is not
  // there leaves its kept text unchanged.
  for (const char* name : {kNameFilter, kAliasFilter})
    if (params->Exists(name)) SetFilterText(name, params->ParamByName(name)->Value());
}

std::string TaxLayers::FilterText(const std::string& name) {
  // The panel goes before the kept text. When the parameter exists but is empty the answer is an
  // empty text and not the kept one, so emptying the filter on the panel really lifts it.
  if (ComPtr<IParamsCollection> params = Params(); params && params->Exists(name)) {
    const Variant value = params->ParamValue(name);
    return value.IsNullOrEmpty() ? std::string() : value.AsString();
  }
  for (const auto& [kept, text] : keptFilters_)
    if (kept == name) return text;
  return {};
}

void TaxLayers::SetFilterText(const std::string& name, const std::string& text) {
  // There is one entry for each name: an existing one is overwritten and a new name is appended.
  // The readers above depend on this, as they look for the name from the front.
  for (auto& [kept, value] : keptFilters_)
    if (kept == name) {
      value = text;
      return;
    }
  keptFilters_.emplace_back(name, text);
}

// --- Master ----------------------------------------------------------------------------------

std::string TaxLayers::BuildMasterCondition(std::vector<Variant>& values) {
  // Starts from a condition that is always true so that each part can be appended with "and". With
  // the name filter "abc" and nothing else the result is " (1=1) and (l.Name CONTAINING ?)" and
  // values holds "abc".
  std::string condition = "(1=1)";
  // A code parameter narrows by its code: exactly when ticked, else the code and all below it.
  // Any failure to read it leaves the condition as it is.
  auto codeCondition = [&](const char* param, const char* mask, const char* column) {
    ComPtr<IParamsCollection> params = Params();
    if (!params) return;
    try {
      if (!params->Exists(param)) return;
      ComPtr<IParam> found = params->ParamByName(param);
      // The panel's masked text becomes an integer before it enters the statement, so only a
      // number is ever written there and no placeholder is needed.
      const int64_t code = UnFormatCLS(found->Value(), mask);
      // Marked asks for the code alone. Otherwise the range runs from the code to the upper bound
      // that UpLastNullsClsVal gives for it under the same mask, which takes in the codes below
      // it.
      condition = found->Marked()
                      ? fmt::format(" {} and ({} = {})", condition, column, code)
                      : fmt::format(" {} and ({} between {} and {})", condition, column, code, UpLastNullsClsVal(mask, code));
    } catch (const std::exception&) {
    }
  };
  codeCondition(kOwnerParam, kOwnerMask, "l.FacialAccCls");
  codeCondition(kLayerTypeParam, kLayerTypeMask, "l.LayerType");
  // The typed texts are values, never statement text.
  for (const auto& [name, column] : {std::pair{kNameFilter, "l.Name"}, std::pair{kAliasFilter, "l.Alias"}}) {
    const std::string text = FilterText(name);
    if (text.empty()) continue;
    // The placeholder and its value are added in the same pass, so the nth question mark always
    // matches the nth entry of values. A new text filter has to keep to this order.
    condition = fmt::format(" {} and ({} CONTAINING ?)", condition, column);
    values.emplace_back(text);
  }
  return condition;
}

void TaxLayers::OpenCaption() {
  TStaticSet& master = ssCaption();
  // The set is closed before its macro is changed, and the base method opens it again at the end
  // with the new condition.
  master.Close();
  // The tables are looked up again: one may have been made or altered since.
  catalogueColumns_.clear();
  std::vector<Variant> values;
  const std::string condition = BuildMasterCondition(values);
  // The condition and its values go in together, since the question marks in the text only have a
  // meaning with this list.
  master.SetMacro("pWhere", condition, std::move(values));
  TaxMasterDetail::OpenCaption();
}

void TaxLayers::OpenDetail() {
  // Stays empty when no layer is current, for instance when the filter finds none. The rights
  // pages then get an empty key in place of the key of a layer shown earlier.
  const std::string masterId = ssCaption().Active() && !ssCaption().IsEmpty() ? ssCaption().FieldByName("ID").AsString()
                                                                              : std::string();
  if (!rightsEnsured_) {
    // The two rights must exist before a page can name them in a user's or group's row.
    EnsureLayerRights(Queries());
    // Set only after the call has succeeded, so a failure is tried again at the next open. After a
    // success the check is not repeated for this form.
    rightsEnsured_ = true;
  }
  // The two rights scripts use parameters beyond the master's key, such as @pExecTask and
  // @pObjectKindRef, and these must be in place before the base class opens the pages.
  SetRightsParams(ssDetail(kUserRightsDetail), masterId);
  SetRightsParams(ssDetail(kGroupRightsDetail), masterId);
  TaxMasterDetail::OpenDetail();
  // Both lists are built from the field rows and the current layer, so they can be filled only
  // after the base class has loaded the details.
  RebuildLinkedFieldItems();
  FillColumnNames();
}

void TaxLayers::InitPKDetail(TStaticSet& set) {
  TaxMasterDetail::InitPKDetail(set);
  const Variant masterId = ssCaption().FieldByName("ID").Value();
  // The new row is tied to its layer by the column that the page's select filters on: RECORDINDEX
  // for fields and control rules, LayerRef for required controls. Without it the saved row would
  // not show under its layer again. The rights pages take no new rows and need nothing here.
  if (&set == &ssDetail(kFieldsDetail) || &set == &ssDetail(1)) set.FieldByName("RECORDINDEX").SetValue(masterId);
  if (&set == &ssDetail(2)) set.FieldByName("LayerRef").SetValue(masterId);
}

// --- Field rows ------------------------------------------------------------------------------

void TaxLayers::AfterFieldsLoaded() {
  // Works on the columns of the relation instead of the data set's fields, which lets it visit
  // every record without moving the current row.
  TStaticSet& fields = ssDetail(kFieldsDetail);
  TRelation& rel = fields.Relation();
  Column& formula = rel.ColumnAt(fields.FieldByName("FORMULA").Index());
  const Column& first = rel.ColumnAt(fields.FieldByName("FORMULA1").Index());
  const Column& second = rel.ColumnAt(fields.FieldByName("FORMULA2").Index());
  const Column& name = rel.ColumnAt(fields.FieldByName("FIELDNAME").Index());
  fieldNames_.clear();
  // Writes straight into the record buffers, so the OnChange handler of FORMULA does not run and
  // no row is marked as changed. Halves "A+" and "B" give the formula "A+B".
  for (RecBuf record : fields.RecordBuffers()) {
    // The loaded formula is not a change of the row.
    const std::string text = first.GetString(record) + second.GetString(record);
    // Null is used for an empty formula, matching the null that the FORMULA handler puts into an
    // empty half.
    if (text.empty()) formula.SetNull(record);
    else formula.SetString(record, text);
    // Collected in the same pass for the formula editor, which is offered these names.
    fieldNames_.push_back(name.GetString(record));
  }
  if (TCoolGridColumn* handler = cgDetail(kFieldsDetail).ColumnByFieldName("HANDLERNAME")) {
    // The list is cleared first because this runs after every open and would otherwise grow each
    // time. With the clearing entry at position 0, handler i stands at position i + 1, which
    // cgDetailHANDLERNAMECloseUpList takes back off.
    handler->description.pickList.clear();
    handler->description.pickList.push_back({kClearItem, -1});
    for (size_t i = 0; i < DereferenceHandlers().size(); ++i)
      handler->description.pickList.push_back({DereferenceHandlers()[i].name, static_cast<int64_t>(i)});
  }
}

void TaxLayers::RebuildLinkedFieldItems() {
  linkedFieldItems_.clear();
  TStaticSet& fields = ssDetail(kFieldsDetail);
  if (fields.Active()) {
    // InitTempBuffer makes FieldByName read the given record without moving the current row, and
    // DoneTempBuffer ends that. The two must stay paired, so a record that is no candidate still
    // has to reach the end of the loop body.
    for (RecBuf record : fields.VisibleRecords()) {
      fields.InitTempBuffer(record);
      // A row can serve as the main field when it has a dereference handler or when its type is
      // 13. The row being edited is not left out.
      const bool candidate = !fields.FieldByName("HANDLERNAME").AsString().empty() || FieldIs(fields, "FIELDTYPE", 13);
      if (candidate)
        linkedFieldItems_.push_back({fields.FieldByName("FIELDNAME").AsString(), fields.FieldByName("ID").AsInteger()});
      fields.DoneTempBuffer();
    }
  }
  // The value -1 marks the clearing entry. cgDetailLinkedFieldNameCloseUpList takes any negative
  // value that way, so real entries carry the field's ID.
  linkedFieldItems_.push_back({kClearItem, -1});
  if (TCoolGridColumn* column = cgDetail(kFieldsDetail).ColumnByFieldName("LinkedFieldName"))
    column->description.pickList = linkedFieldItems_;
}

const std::vector<std::pair<std::string, ColumnDataKind>>& TaxLayers::CatalogueColumns(const std::string& table) {
  // The cache key is in upper case, so "Layers" and "LAYERS" share one entry and one pair of
  // queries.
  const std::string key = UpperCase(table);
  auto known = catalogueColumns_.find(key);
  if (known != catalogueColumns_.end()) return known->second;
  std::vector<std::pair<std::string, ColumnDataKind>> read;
  try {
    // Only a table the catalogue knows is read, by the name the catalogue gives it.
    TStaticSet found;
    Queries().FetchInto(kCatalogueTableSelect, {Variant(std::string()), Variant(table)}, found);
    found.First();
    if (!found.IsEmpty()) {
      TStaticSet columns;
      Queries().FetchInto(kTableColumnsSelect, {found.FieldByName("TableName").Value()}, columns);
      // The third selected column is the identity type, which is null for an ordinary column, so a
      // value there is what marks the column as identity.
      for (columns.First(); !columns.Eof(); columns.Next())
        read.emplace_back(columns.Fields(0).AsString(),
                          KindOfCatalogueType(static_cast<int>(columns.Fields(1).AsInteger()), !columns.Fields(2).IsNull()));
    }
  } catch (const std::exception&) {
    // A table whose columns cannot be read offers none.
    read.clear();
  }
  // An empty result is kept as well, so a table that is unknown or cannot be read is not asked for
  // again until OpenCaption clears the cache. The reference returned points into the cache and
  // must not be held beyond that.
  return catalogueColumns_.emplace(key, std::move(read)).first->second;
}

void TaxLayers::FillColumnNames() {
  // Everything is emptied before the first early return. A layer without a usable table thus ends
  // up with no names, no kinds and no drop-down, instead of those of the layer shown before.
  columnNames_.clear();
  columnKinds_.clear();
  TCoolGridColumn* column = cgDetail(kFieldsDetail).ColumnByFieldName("DBNAME");
  if (column) {
    column->description.pickList.clear();
    ExcludeOrdinal(column->description.editStyle, 1);
  }
  TStaticSet& master = ssCaption();
  if (!master.Active() || master.IsEmpty()) return;
  std::string table = Trim(master.FieldByName("TABLENAME").AsString());
  // For a layer whose table is given as "CalcData" the columns of "LayerData" are offered.
  if (table == "CalcData") table = "LayerData";
  // Without a table name, or with one that contains a dot, no columns are looked up and DBNAME
  // stays a plain text cell.
  if (table.empty() || table.find('.') != std::string::npos) return;
  columnKinds_ = CatalogueColumns(table);
  // The names go into the list in the same order as the kinds, so position i in the list is entry
  // i of columnKinds_, which the DBNAME change handler searches.
  for (const auto& [name, kind] : columnKinds_) columnNames_.push_back(name);
  if (!column || columnNames_.empty()) return;
  for (size_t i = 0; i < columnNames_.size(); ++i) column->description.pickList.push_back({columnNames_[i], static_cast<int64_t>(i)});
  // The drop-down is switched on only when there is something to choose from; it was switched off
  // at the start of the method.
  IncludeOrdinal(column->description.editStyle, 1);
}

void TaxLayers::EnsureEditing(TStaticSet& set) {
  // A row already being edited or inserted is left in its state. Calling Edit only when needed
  // lets every cell handler use this method without knowing whether the edit has begun.
  if (set.State() != DataSetState::Edit && set.State() != DataSetState::Insert) set.Edit();
}

void TaxLayers::cgDetailNaturalKeySetCheckState(int state) {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  EnsureEditing(fields);
  TField& key = fields.FieldByName("NaturalKey");
  if (state == 1) {
    // The smallest positive number no other row uses.
    std::vector<int64_t> used;
    const int column = key.Index();
    // The current row is left out of the search because its own number is about to be replaced.
    // Ticking a row that already holds 2, while others hold 1 and 3, gives it 2 again.
    const RecBuf current = fields.CurrentRecord();
    for (RecBuf record : fields.VisibleRecords())
      if (record != current && !fields.Relation().ColumnAt(column).IsNull(record))
        used.push_back(fields.Relation().ColumnAt(column).GetInt(record));
    // Gaps are filled before the sequence grows: with 1, 2 and 4 in use the row gets 3, and with
    // no numbers in use it gets 1.
    int64_t next = 1;
    while (std::find(used.begin(), used.end(), next) != used.end()) ++next;
    key.SetValue(Variant(next));
  } else {
    // Only this row loses its number. The others keep theirs, and the gap is taken by the next row
    // that is ticked.
    key.Clear();
  }
  // The row is posted at once, unlike the other check columns, whose change waits for the user to
  // post the row.
  fields.Post();
}

std::vector<std::string> TaxLayers::cgDetailAGGREGATIONTYPEDropDownList() {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  // The choice depends on the row's role and type, so the list is worked out afresh each time it
  // drops down. A role or type not yet chosen is passed as -1.
  return AggregationTypeItems(IntOf(fields, "FIELDROLE"), IntOf(fields, "FIELDTYPE"));
}

void TaxLayers::cgDetailAGGREGATIONTYPECloseUpList(int index) {
  // The index refers to the list as it was shown. The same call with the same role and type
  // rebuilds it, so it has to come before anything in the row changes.
  const std::vector<std::string> items = cgDetailAGGREGATIONTYPEDropDownList();
  TStaticSet& fields = ssDetail(kFieldsDetail);
  EnsureEditing(fields);
  fields.FieldByName("AGGREGATIONTYPE").SetValue(AggregationTypeValue(items, index));
}

std::vector<std::string> TaxLayers::cgDetailCLSNAMEDropDownList() {
  std::vector<std::string> items{kClearItem};
  // Classifier names are offered only for a field of type 6. For other types the list holds just
  // the clearing entry, and for types 13 and 14 the cell's button picks a layer instead.
  if (FieldIs(ssDetail(kFieldsDetail), "FIELDTYPE", 6))
    for (const TClassifierKind& kind : ClassifierKinds()) items.emplace_back(kind.name);
  return items;
}

void TaxLayers::cgDetailCLSNAMECloseUpList(int index) {
  const std::vector<std::string> items = cgDetailCLSNAMEDropDownList();
  // An index of -1, as for a list closed without a choice, changes nothing and does not put the
  // row into edit.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  TStaticSet& fields = ssDetail(kFieldsDetail);
  EnsureEditing(fields);
  // The mask belongs to the classifier, so it is cleared together with the name, just as the two
  // are set together below.
  if (index == 0) {
    fields.FieldByName("MASK").Clear();
    fields.FieldByName("CLSNAME").Clear();
    return;
  }
  const std::string& name = items[static_cast<size_t>(index)];
  fields.FieldByName("MASK").SetAsString(ClassifierCodeMask(ClassifierTypeOf(name)));
  fields.FieldByName("CLSNAME").SetAsString(name);
}

void TaxLayers::cgDetailHANDLERNAMECloseUpList(int index) {
  const auto& handlers = DereferenceHandlers();
  // The upper bound includes handlers.size() because the clearing entry takes position 0. With
  // five handlers the valid indexes are 0 to 5, and index 5 means handlers[4].
  if (index < 0 || index > static_cast<int>(handlers.size())) return;
  TStaticSet& fields = ssDetail(kFieldsDetail);
  EnsureEditing(fields);
  if (index == 0) fields.FieldByName("HANDLERNAME").Clear();
  else fields.FieldByName("HANDLERNAME").SetAsString(handlers[static_cast<size_t>(index - 1)].name);
}

void TaxLayers::cgDetailLinkedFieldNameCloseUpList(int index) {
  if (index < 0 || index >= static_cast<int>(linkedFieldItems_.size())) return;
  const TPickItem item = linkedFieldItems_[static_cast<size_t>(index)];
  TStaticSet& fields = ssDetail(kFieldsDetail);
  EnsureEditing(fields);
  if (item.value < 0) {
    // The ID is what gets stored and the name is what the grid shows, so both are cleared here and
    // both are set below. Changing one alone would show a link that the row does not have.
    fields.FieldByName("LinkedField").Clear();
    fields.FieldByName("LinkedFieldName").Clear();
    return;
  }
  fields.FieldByName("LinkedField").SetValue(Variant(item.value));
  fields.FieldByName("LinkedFieldName").SetAsString(item.text);
}

std::vector<std::string> TaxLayers::cgDetailLINKEDNAMEDropDownList() {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  std::vector<std::string> names;
  TStaticSet found;
  const bool layerLink = FieldIs(fields, "FIELDTYPE", 14);
  // There are two ways to the names. Without a main field, a row of type 14 lists those fields of
  // the layer named in CLSNAME that point back: for a layer "A" and CLSNAME "B", the fields of B
  // with type 13 whose ClsName is A. With a main field, the list holds the fields of the layer
  // which that main field names.
  if (fields.FieldByName("LINKEDFIELD").IsNull()) {
    if (!layerLink || fields.FieldByName("CLSNAME").AsString().empty()) return names;
    Queries().FetchInto(
        "select lf.FieldName from LayerFields lf inner join Layers l on (lf.RecordIndex = l.ID) where (l.Alias = ?) "
        "and (lf.FieldType = 13) and (upper(lf.ClsName) = upper(?))",
        {Variant(fields.FieldByName("CLSNAME").AsString()), Variant(ssCaption().FieldByName("Alias").AsString())}, found);
  } else {
    TStaticSet main;
    Queries().FetchInto("select ClsName from LayerFields where (ID = ?) and (FieldType in (13, 14))",
                        {fields.FieldByName("LINKEDFIELD").Value()}, main);
    main.First();
    // The main field must be of type 13 or 14 and name a layer; otherwise there is no layer to
    // list fields from and the list stays empty.
    if (main.IsEmpty() || main.Fields(0).AsString().empty()) return names;
    // Takes all fields of the named layer except those with role 4. The alias is compared without
    // regard to case.
    Queries().FetchInto(
        "select lf.FieldName from LayerFields lf inner join Layers l on (lf.RecordIndex = l.ID) where "
        "(upper(l.Alias) = upper(?)) and not (lf.FieldRole in (4))",
        {main.Fields(0).Value()}, found);
  }
  for (found.First(); !found.Eof(); found.Next()) names.push_back(found.Fields(0).AsString());
  return names;
}

void TaxLayers::ShowInfo(const std::string& text) {
  ComPtr<IDialogService> dialogs = Project() ? QueryAs<IDialogService>(Project()) : nullptr;
  // When the host offers no dialog service the text travels as an exception, so the toolbar's
  // click handler still shows it to the user.
  if (!dialogs) throw EBaseException(kSender, text, "ShowMessage");
  TDialogRequest request;
  request.text = text;
  request.icon = TDialogIcon::Information;
  dialogs->Ask(request);
}

void TaxLayers::btnCheckFormulaClick() { ShowInfo(kRetired); }

void TaxLayers::cgDetailFORMULA22EditButtonClick() {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  // Without a current row there is no formula to edit and nowhere to put the result.
  if (!fields.Active() || fields.IsEmpty()) return;
  const std::string formula = fields.FieldByName("FORMULA").AsString();
  std::string result;
  devtools::ShowFormulaEditor(formula, CommaText(fieldNames_), result);
  // An unchanged formula ends here, so looking at it in the editor does not put the row into edit
  // or mark it as changed.
  if (result == formula) return;
  EnsureEditing(fields);
  // Assigning FORMULA through the field runs its change handler, which splits the new text into
  // the two stored halves.
  fields.FieldByName("FORMULA").SetAsString(result);
}

void TaxLayers::ToolButton3Click() {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  if (!fields.Active() || fields.IsEmpty()) return;
  // The engine, when it runs in the process, describes the source layers.
  ComPtr<ILayersManager> layers = CreateObjectAs<ILayersManager>("TLayersManager");
  devtools::TfFormulaGetIn builder(Window());
  builder.Execute(Project(), layers.Get(), fields, kGetFromColumns);
}

// --- Selection dialogs and re-checks -----------------------------------------------------------

void TaxLayers::StdGridHandBook(TCoolGrid& grid, TCoolGridColumn& column) {
  const auto& dialogs = SelectionDialogs();
  // The clicked column decides which dialog opens, through the SelectionDialogs table. A further
  // column needs an entry there and a button from AddHandBookButton, but no change here.
  const auto dialog = std::find_if(dialogs.begin(), dialogs.end(),
                                   [&](const TSelectionDialog& d) { return SameText(d.column, column.FieldName()); });
  TStaticSet* set = grid.GetActiveDataSet();
  // Asks CanModifyColumn itself, so the button cannot fill a cell that the row's role, type or
  // rights state keeps from being typed into.
  if (dialog == dialogs.end() || !set || !set->Active() || !CanModifyColumn(grid, column)) return;
  // Only a field linking a layer record or a layer names a layer in CLSNAME.
  if (SameText(dialog->column, "ClsName") && !FieldIs(*set, "FIELDTYPE", 13) && !FieldIs(*set, "FIELDTYPE", 14)) return;
  ComPtr<IModalFormX> forms = Project() ? QueryAs<IModalFormX>(Project()) : nullptr;
  if (!forms) throw EBaseException(kSender, "TaxLayers.GetModalFormEx: Не могу получить IModalFormX", "StdGridHandBook");
  ComPtr<IModalForm> form = forms->CreateForm(dialog->formClass);
  form->SetCaption(dialog->caption);
  // Any result other than 1 leaves the row untouched.
  if (ShowModalFormWithSetParamEvent(*forms, *form, dialog->targetsAndSources.front().first) != 1) return;
  // Every record of the dialog has an ID: none means nothing was chosen.
  if (form->GetDataSetValue(dialog->source, "ID").IsNull()) {
    // The handbook's detail set may have no current layer although the dialog was confirmed, and
    // the user is told so. For a caption set an empty choice simply ends the command. The names
    // are compared by content, since the table holds plain character pointers.
    if (dialog->source == std::string_view(kModalFormDetail))
      throw EBaseException(kSender, devtools::kLayerNotFromDetail, "StdGridHandBook");
    return;
  }
  // The whole record is read before the row changes, so that a failing read leaves it as it was.
  std::vector<std::pair<const char*, Variant>> chosen;
  for (const auto& [target, source] : dialog->targetsAndSources)
    chosen.emplace_back(target, form->GetDataSetValue(dialog->source, source));
  EnsureEditing(*set);
  // The fields are set in the order of the table, and their handlers run as for typed values:
  // LAYERTYPE is validated and fetches its name, and an empty EnumName would clear the EnumRef set
  // just before it.
  for (const auto& [target, value] : chosen) set->FieldByName(target).SetValue(value);
}

void TaxLayers::StdFieldChange(TField& field) {
  TStaticSet& fields = ssDetail(kFieldsDetail);
  // Reacts only to the role and type of the fields page, so the clearing below, which can run
  // other fields' handlers, does not start again for them.
  if (field.DataSet() != &fields || !(SameText(field.FieldName(), "FIELDROLE") || SameText(field.FieldName(), "FIELDTYPE")))
    return;
  TCoolGrid& grid = cgDetail(kFieldsDetail);
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // Columns that are not editable in the grid are passed over: they are closed for every row, so
    // being closed says nothing about the new role or type, and their values must stay.
    if (!HasOrdinal(column.description.options, ColumnOption::Editable) || CanModifyColumn(grid, column)) continue;
    // What the row's role and type no longer allow must not be stored with it.
    if (TField* cell = fields.FindField(column.FieldName()); cell && !cell->IsNull()) cell->Clear();
  }
}

// --- Cache menu ------------------------------------------------------------------------------

void TaxLayers::nClearClick() {
  // The layers' cache is reset by a registered controller, run without parameters. When it cannot
  // be found the user gets an error, since the old definitions would stay in use.
  ComPtr<IController> reset = FindController(kCacheController);
  if (!reset) throw EBaseException(kSender, "Не могу получить манеджер слоев.", "nClearClick");
  reset->Execute(MakeCom<TParamValues>().Get());
}

void TaxLayers::miClearDataCacheClick() {
  try {
    // Both the object factory and the entity manager are asked for IRefreshable, and one that does
    // not offer it is passed over.
    if (auto factory = QueryAs<IRefreshable>(ObjectFactory().Get())) factory->Refresh();
    if (auto entities = CreateObjectAs<IRefreshable>("LayersEntityManager")) entities->Refresh();
  } catch (const std::exception&) {
    // The settings caches fill again on their next use; a failure here loses nothing.
  }
}

void TaxLayers::miRefreshAllClick() {
  // The layers go first. If their controller is missing, the exception leaves this method at once,
  // the toolbar shows it, and the settings caches are not touched.
  nClearClick();
  miClearDataCacheClick();
}

// --- Editability and rows --------------------------------------------------------------------

bool TaxLayers::CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) {
  // The rules below can only narrow what the base class allows; its refusal is final.
  if (!TaxMasterDetail::CanModifyColumn(grid, column)) return false;
  if (&grid == &cgDetail(kFieldsDetail)) {
    TStaticSet& fields = ssDetail(kFieldsDetail);
    const std::optional<bool> allowed =
        CanModifyFieldColumn(column.FieldName(), IntOf(fields, "FIELDROLE"), IntOf(fields, "FIELDTYPE"));
    // A column for which the field rules have no answer counts as allowed, so a new column is
    // editable until a rule names it.
    return allowed.value_or(true);
  }
  if (&grid == &cgDetail(kUserRightsDetail)) {
    TStaticSet& users = ssDetail(kUserRightsDetail);
    const std::string& name = column.FieldName();
    // For each right just one of the two cells is open. With InheritedExecTaskRights at 1 the user
    // holds the right through a group, so his own tick is locked and the exclusion is open; at 0
    // or null it is the other way round.
    if (SameText(name, "CheckExecTask")) return !FieldIs(users, "InheritedExecTaskRights", 1);
    if (SameText(name, "CheckModifyData")) return !FieldIs(users, "InheritedModifyDataRights", 1);
    if (SameText(name, "ExecTaskIsReject")) return IntOf(users, "InheritedExecTaskRights", 0) != 0;
    if (SameText(name, "ModifyDataIsReject")) return IntOf(users, "InheritedModifyDataRights", 0) != 0;
  }
  return true;
}

bool TaxLayers::CanInsertRow(TStaticSet& set) {
  // The rows of the rights pages are the users and groups of the database, and these are not
  // created here.
  if (&set == &ssDetail(kUserRightsDetail) || &set == &ssDetail(kGroupRightsDetail)) return false;
  return TaxMasterDetail::CanInsertRow(set);
}

bool TaxLayers::CanDeleteRow(TStaticSet& set) {
  // Taking a right away changes the row's ticks and does not delete the row, as the row stands for
  // the user or group and not for a single right.
  if (&set == &ssDetail(kUserRightsDetail) || &set == &ssDetail(kGroupRightsDetail)) return false;
  return TaxMasterDetail::CanDeleteRow(set);
}

void TaxLayers::ApplySet(TStaticSet& set) {
  // One row of a rights page covers two rights, each with its own record in UsersRights or
  // GroupsRights. Writing it is therefore left to WriteRightsChanges and does not go through the
  // base class.
  if (&set == &ssDetail(kUserRightsDetail)) return WriteRightsChanges(set, RightsPage::Users);
  if (&set == &ssDetail(kGroupRightsDetail)) return WriteRightsChanges(set, RightsPage::Groups);
  if (&set == &ssDetail(kFieldsDetail) && set.UpdatesPending()) {
    // The keys of all visible rows are gathered, unchanged ones included, because a changed row
    // may clash with one that was not touched. The check comes before the base class writes
    // anything.
    std::vector<Variant> keys;
    const int column = set.FieldByName("NaturalKey").Index();
    for (RecBuf record : set.VisibleRecords()) keys.push_back(set.Relation().ColumnAt(column).Get(record));
    CheckNaturalKeysUnique(keys);
  }
  TaxMasterDetail::ApplySet(set);
}

// --- Rights pages ----------------------------------------------------------------------------

void TaxLayers::SetRightState(const char* check, const char* isReject, const char* inherited, const char* oldCheck,
                              int state) {
  TStaticSet& users = ssDetail(kUserRightsDetail);
  EnsureEditing(users);
  users.FieldByName(check).SetValue(Variant(state));
  // Handles a user who has an exclusion left over but no longer inherits the right. Ticking him
  // with IsReject 1 and the inherited right at 0 sets IsReject to 0, whose handler marks the row
  // for an update, and sets the old tick to 1, as a record of his already exists. In other cases
  // only the tick changes.
  if (state == 1 && FieldIs(users, isReject, 1) && FieldIs(users, inherited, 0)) {
    users.FieldByName(isReject).SetValue(Variant(0));
    users.FieldByName(oldCheck).SetValue(Variant(1));
  }
}

void TaxLayers::cgDetail4CheckExecTaskSetCheckState(int state) {
  SetRightState("CheckExecTask", "ExecTaskIsReject", "InheritedExecTaskRights", "OLDCheckExecTask", state);
}

void TaxLayers::cgDetail4CheckModifyDataSetCheckState(int state) {
  SetRightState("CheckModifyData", "ModifyDataIsReject", "InheritedModifyDataRights", "OLDCheckModifyData", state);
}

namespace {
std::string RightText(const TStaticSet& users, const char* title, const char* inherited, const char* isReject,
                      const char* check) {
  // An inherited right holds unless the exclusion is set, and the user's own tick counts only when
  // nothing is inherited. Inherited 1, exclusion 1 and tick 1 thus give " - Нет", while inherited
  // 0 and tick 1 give " - Да".
  const bool held = FieldIs(users, inherited, 1) ? !FieldIs(users, isReject, 1) : FieldIs(users, check, 1);
  return std::string(title) + (held ? " - Да" : " - Нет");
}
}  // namespace

std::string TaxLayers::CollapsExecText() {
  return RightText(ssDetail(kUserRightsDetail), "Управление задачами", "InheritedExecTaskRights", "ExecTaskIsReject",
                   "CheckExecTask");
}

std::string TaxLayers::CollapsModifyText() {
  return RightText(ssDetail(kUserRightsDetail), "Изменение данных", "InheritedModifyDataRights", "ModifyDataIsReject",
                   "CheckModifyData");
}

// Joins both rights into one line, for example "Управление задачами - Да и Изменение данных -
// Нет".
std::string TaxLayers::CollapsAllText() { return fmt::format("{} и {}", CollapsExecText(), CollapsModifyText()); }

}  // namespace mv
