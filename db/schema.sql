-- The system's own tables: layer metadata, enumerations, control rules, tasks, the shared
-- storage of layer rows and blob values, the one-row table for generator queries, and the
-- generators. Run by the test databases and the demo; statements end with ";", trigger bodies
-- (which hold ";") are written between SET TERM switches.
--
-- Conventions kept throughout:
--   - Identifiers are unquoted (the system's SQL writes them unquoted in any letter case) and
--     none is a reserved word.
--   - Every table with an ID fills a missing one from G_Shared, so rows can be inserted
--     without an ID (the editors insert LayerNeedControl rows that way).
--   - The audit columns CreaterUser / CreateDate (on insert) and UpdaterUser / UpdateDate (on
--     update) are set by triggers and cannot be forged by a client; the save road re-reads them.
--   - RVersion is the row version of the optimistic concurrency check: an update raises it by
--     one (a null version counts as 0, as the client assumes), an insert keeps what the client
--     wrote (normally null), since the client does not re-read it after an insert and checks
--     "RVersion is null" on the next save.
--   - User names are VARCHAR(31), the longest name the server knows.
--   - Rows refer to each other by ID without foreign keys: the editors and the save road write
--     master and detail rows of one batch in their own order, and deleting a layer's fields
--     first is their business. Lookup columns carry plain indexes.

-- Source of every row ID and of the IDs the client assigns to new records.
CREATE GENERATOR G_Shared;
-- IDs of backup layers (the backup copies of layers take theirs from here).
CREATE GENERATOR G_LD_BACKUP;

-- Exactly one row, so that "select Gen_Id(G_Shared, 1) Gen from Single" and similar
-- expressions yield one value. The key and the check keep a second row out.
CREATE TABLE Single (
  ID INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT PK_Single PRIMARY KEY (ID),
  CONSTRAINT CK_Single_OneRow CHECK (ID = 1)
);
INSERT INTO Single (ID) VALUES (1);

-- Long lists of integers a statement filters by: the client puts the values here under a list
-- number in the statement's transaction and the statement reads them by "ListID" through the
-- index, instead of tens of thousands of values in its text. The rows last as long as the
-- transaction and are seen by it alone.
CREATE GLOBAL TEMPORARY TABLE IntegerLists (
  ListID INTEGER NOT NULL,
  Val    BIGINT NOT NULL
) ON COMMIT DELETE ROWS;
CREATE INDEX IX_IntegerLists ON IntegerLists (ListID, Val);
-- The same for lists of texts (up to 255 characters each).
CREATE GLOBAL TEMPORARY TABLE TextLists (
  ListID INTEGER NOT NULL,
  Val    VARCHAR(255) NOT NULL
) ON COMMIT DELETE ROWS;
CREATE INDEX IX_TextLists ON TextLists (ListID, Val);

-- Layer descriptions: one row per layer. TableName is "[database.][sourceLayerID@]table";
-- Alias is the dotted name layers are created by (looked up without regard to case);
-- Version "Generalized" marks a generalized layer; IsMultiBudget marks a layer that keeps
-- several budgets.
CREATE TABLE Layers (
  ID               INTEGER NOT NULL,
  Name             VARCHAR(255) NOT NULL,
  LayerType        INTEGER,
  TableName        VARCHAR(255),
  ReadOnly         INTEGER,
  UseVersions      INTEGER,
  MacrosName       VARCHAR(255),
  FacialAccCls     INTEGER,
  Alias            VARCHAR(255),
  Version          VARCHAR(255),
  IsMultiBudget    INTEGER,
  Note             VARCHAR(1024),
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  RVersion         INTEGER,
  CryptoStatus     INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_Layers PRIMARY KEY (ID)
);
CREATE INDEX IX_Layers_Alias ON Layers COMPUTED BY (UPPER(Alias));

-- Layer types (Layers.LayerType = LayerTypes.ID): a classifier whose IDs are codes under the
-- mask 99.99.99.99 (01000000 a group, 01020000 a type inside it), shown as a tree by the layer
-- handbook; TableName, ReadOnly and UseVersions are what a new layer of the type starts with.
CREATE TABLE LayerTypes (
  ID               INTEGER NOT NULL,
  Name             VARCHAR(255) NOT NULL,
  TableName        VARCHAR(255),
  ReadOnly         INTEGER,
  UseVersions      INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerTypes PRIMARY KEY (ID)
);
CREATE INDEX IX_Layers_LayerType ON Layers (LayerType);

-- Field descriptions of the layers (RecordIndex = Layers.ID). The formula is split into
-- Formula1 and Formula2 after 512 characters; ProgIndex 602 marks the rows the layer editor
-- owns. Mask is sized for the 255-character form the descriptions read it in.
CREATE TABLE LayerFields (
  ID               INTEGER NOT NULL,
  RecordIndex      INTEGER NOT NULL,
  ProgIndex        INTEGER,
  FieldName        VARCHAR(255) NOT NULL,
  DisplayLabel     VARCHAR(255),
  DBName           VARCHAR(255),
  FieldType        INTEGER NOT NULL,
  FieldRole        INTEGER NOT NULL,
  DefaultValue     VARCHAR(255),
  ReadOnly         INTEGER,
  Required         INTEGER,
  Hidden           INTEGER,
  FieldSize        INTEGER,
  Mask             VARCHAR(255),
  ClsName          VARCHAR(255),
  ClsStoredName    VARCHAR(255),
  EnumRef          INTEGER,
  HandlerName      VARCHAR(255),
  LinkedField      INTEGER,
  LinkedName       VARCHAR(255),
  AggregateFunc    VARCHAR(20),
  Formula1         VARCHAR(512),
  Formula2         VARCHAR(512),
  FieldPosition    INTEGER,
  Width            INTEGER,
  ValidateValues   INTEGER,
  AggregationType  INTEGER,
  NaturalKey       INTEGER,
  FieldTypeRef     INTEGER,
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerFields PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerFields_RecordIndex ON LayerFields (RecordIndex);

-- The layers whose control a layer requires (ControlRef = the control layer's ID), for all
-- tasks when TaskRef is null.
CREATE TABLE LayerNeedControl (
  ID               INTEGER NOT NULL,
  LayerRef         INTEGER NOT NULL,
  ControlRef       INTEGER NOT NULL,
  TaskRef          INTEGER,
  SoftControl      INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerNeedControl PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerNeedControl_LayerRef ON LayerNeedControl (LayerRef);

-- Applied types: named kinds of field values (account numbers, codes).
CREATE TABLE LAYERFIELDTYPES (
  ID               INTEGER NOT NULL,
  Alias            VARCHAR(255),
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerFieldTypes PRIMARY KEY (ID)
);

-- Per applied type (RecordIndex = LAYERFIELDTYPES.ID) and context (empty for the default):
-- the mask, size, base field type and regular expression given to fields of that type, and
-- the message shown when a value does not match.
CREATE TABLE LAYERFIELDTYPESDETAIL (
  ID               INTEGER NOT NULL,
  RecordIndex      INTEGER NOT NULL,
  Alias            VARCHAR(255),
  Mask             VARCHAR(255),
  FieldSize        INTEGER,
  RegExp           VARCHAR(2048),
  MasterFieldType  INTEGER,
  Note             VARCHAR(1024),
  Context          VARCHAR(255),
  ErrorMessage     VARCHAR(1024),
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerFieldTypesDetail PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerFieldTypesDetail_Rec ON LAYERFIELDTYPESDETAIL (RecordIndex);

-- Values of blob fields and long texts of every layer: one row per record (RecordID = the
-- layer row's ID) and value index. ValueData is kept as bytes, so binary values stay intact;
-- texts are stored as their UTF-8 bytes.
CREATE TABLE LayerBlobs (
  ID               INTEGER NOT NULL,
  RecordID         INTEGER NOT NULL,
  ValueIndex       INTEGER NOT NULL,
  ValueData        BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_LayerBlobs PRIMARY KEY (ID),
  CONSTRAINT UQ_LayerBlobs_Value UNIQUE (RecordID, ValueIndex)
);

-- The shared storage of layer rows (documents, handbooks and the metadata layers): the system
-- columns of data layers, then general-purpose value columns the field descriptions map onto
-- (DBName). The value columns are a choice of this schema: 30 INTFIELDnn, 20 FLOATFIELDnn,
-- 20 MONEYFIELDnn (exact, four decimals), 10 DATEFIELDnn, and STRFIELDnn with STRFIELD00-09
-- long enough for one 1024-character piece of a long text and STRFIELD10-19 of 255; the
-- row stays within the server's record size limit. IsDeleted defaults to 0 so that rows
-- written without it pass the "IsDeleted <> 1" filter of dummy deletion.
CREATE TABLE LayerData (
  ID                INTEGER NOT NULL,
  LayerRef          INTEGER NOT NULL,
  TaskRef           INTEGER,
  LayerVersion      INTEGER,
  FacialAccCls      INTEGER,
  OwnerUser         INTEGER,
  ExecuterUser      INTEGER,
  RVersion          INTEGER,
  DocStateRef       INTEGER,
  ControlResult     INTEGER,
  ControlMessage    VARCHAR(255),
  UpdateStatus      INTEGER,
  UpdateGroupIndex  INTEGER,
  Author            VARCHAR(255),
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CryptoStatus      INTEGER,
  SenderID          INTEGER,
  SenderRecordID    INTEGER,
  SenderID_forCheck INTEGER,
  AcceptDate        DATE,
  RejectDate        DATE,
  DateOpen          DATE,
  DateClose         DATE,
  RejectCause       VARCHAR(255),
  LockStatus        INTEGER,
  LockInfo          VARCHAR(255),
  NaturalKey        VARCHAR(1024),
  BudgetRef         INTEGER,
  IsDeleted         INTEGER DEFAULT 0,
  FUID              INTEGER,
  INTFIELD00 INTEGER,
  INTFIELD01 INTEGER,
  INTFIELD02 INTEGER,
  INTFIELD03 INTEGER,
  INTFIELD04 INTEGER,
  INTFIELD05 INTEGER,
  INTFIELD06 INTEGER,
  INTFIELD07 INTEGER,
  INTFIELD08 INTEGER,
  INTFIELD09 INTEGER,
  INTFIELD10 INTEGER,
  INTFIELD11 INTEGER,
  INTFIELD12 INTEGER,
  INTFIELD13 INTEGER,
  INTFIELD14 INTEGER,
  INTFIELD15 INTEGER,
  INTFIELD16 INTEGER,
  INTFIELD17 INTEGER,
  INTFIELD18 INTEGER,
  INTFIELD19 INTEGER,
  INTFIELD20 INTEGER,
  INTFIELD21 INTEGER,
  INTFIELD22 INTEGER,
  INTFIELD23 INTEGER,
  INTFIELD24 INTEGER,
  INTFIELD25 INTEGER,
  INTFIELD26 INTEGER,
  INTFIELD27 INTEGER,
  INTFIELD28 INTEGER,
  INTFIELD29 INTEGER,
  FLOATFIELD00 DOUBLE PRECISION,
  FLOATFIELD01 DOUBLE PRECISION,
  FLOATFIELD02 DOUBLE PRECISION,
  FLOATFIELD03 DOUBLE PRECISION,
  FLOATFIELD04 DOUBLE PRECISION,
  FLOATFIELD05 DOUBLE PRECISION,
  FLOATFIELD06 DOUBLE PRECISION,
  FLOATFIELD07 DOUBLE PRECISION,
  FLOATFIELD08 DOUBLE PRECISION,
  FLOATFIELD09 DOUBLE PRECISION,
  FLOATFIELD10 DOUBLE PRECISION,
  FLOATFIELD11 DOUBLE PRECISION,
  FLOATFIELD12 DOUBLE PRECISION,
  FLOATFIELD13 DOUBLE PRECISION,
  FLOATFIELD14 DOUBLE PRECISION,
  FLOATFIELD15 DOUBLE PRECISION,
  FLOATFIELD16 DOUBLE PRECISION,
  FLOATFIELD17 DOUBLE PRECISION,
  FLOATFIELD18 DOUBLE PRECISION,
  FLOATFIELD19 DOUBLE PRECISION,
  MONEYFIELD00 NUMERIC(18,4),
  MONEYFIELD01 NUMERIC(18,4),
  MONEYFIELD02 NUMERIC(18,4),
  MONEYFIELD03 NUMERIC(18,4),
  MONEYFIELD04 NUMERIC(18,4),
  MONEYFIELD05 NUMERIC(18,4),
  MONEYFIELD06 NUMERIC(18,4),
  MONEYFIELD07 NUMERIC(18,4),
  MONEYFIELD08 NUMERIC(18,4),
  MONEYFIELD09 NUMERIC(18,4),
  MONEYFIELD10 NUMERIC(18,4),
  MONEYFIELD11 NUMERIC(18,4),
  MONEYFIELD12 NUMERIC(18,4),
  MONEYFIELD13 NUMERIC(18,4),
  MONEYFIELD14 NUMERIC(18,4),
  MONEYFIELD15 NUMERIC(18,4),
  MONEYFIELD16 NUMERIC(18,4),
  MONEYFIELD17 NUMERIC(18,4),
  MONEYFIELD18 NUMERIC(18,4),
  MONEYFIELD19 NUMERIC(18,4),
  DATEFIELD00 TIMESTAMP,
  DATEFIELD01 TIMESTAMP,
  DATEFIELD02 TIMESTAMP,
  DATEFIELD03 TIMESTAMP,
  DATEFIELD04 TIMESTAMP,
  DATEFIELD05 TIMESTAMP,
  DATEFIELD06 TIMESTAMP,
  DATEFIELD07 TIMESTAMP,
  DATEFIELD08 TIMESTAMP,
  DATEFIELD09 TIMESTAMP,
  STRFIELD00 VARCHAR(1024),
  STRFIELD01 VARCHAR(1024),
  STRFIELD02 VARCHAR(1024),
  STRFIELD03 VARCHAR(1024),
  STRFIELD04 VARCHAR(1024),
  STRFIELD05 VARCHAR(1024),
  STRFIELD06 VARCHAR(1024),
  STRFIELD07 VARCHAR(1024),
  STRFIELD08 VARCHAR(1024),
  STRFIELD09 VARCHAR(1024),
  STRFIELD10 VARCHAR(255),
  STRFIELD11 VARCHAR(255),
  STRFIELD12 VARCHAR(255),
  STRFIELD13 VARCHAR(255),
  STRFIELD14 VARCHAR(255),
  STRFIELD15 VARCHAR(255),
  STRFIELD16 VARCHAR(255),
  STRFIELD17 VARCHAR(255),
  STRFIELD18 VARCHAR(255),
  STRFIELD19 VARCHAR(255),
  CONSTRAINT PK_LayerData PRIMARY KEY (ID)
);
-- A layer's rows by their operation: plain readings take the base rows (no UpdateGroupIndex),
-- applying an amendment the rows of one operation, neither walking the layer's other rows.
CREATE INDEX IX_LayerData_LayerRef ON LayerData (LayerRef, UpdateGroupIndex);
CREATE INDEX IX_LayerData_TaskRef ON LayerData (TaskRef);

-- Backup copies of layers kept inside the database: the rows of every layer of every copy,
-- told apart by LayerRef (the backup layer ID of one layer in one copy, from G_LD_BACKUP);
-- SourceID is the ID of the copied row, DocumentID the copy. The value columns are those of
-- LayerData, so a layer of the shared table keeps its columns in the copy.
CREATE TABLE LayerData_Backup (
  ID                INTEGER NOT NULL,
  SourceID          INTEGER,
  DocumentID        INTEGER NOT NULL,
  BackupDate        TIMESTAMP,
  LayerRef          INTEGER NOT NULL,
  TaskRef           INTEGER,
  LayerVersion      INTEGER,
  FacialAccCls      INTEGER,
  OwnerUser         INTEGER,
  ExecuterUser      INTEGER,
  RVersion          INTEGER,
  DocStateRef       INTEGER,
  ControlResult     INTEGER,
  ControlMessage    VARCHAR(255),
  UpdateStatus      INTEGER,
  UpdateGroupIndex  INTEGER,
  Author            VARCHAR(255),
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CryptoStatus      INTEGER,
  SenderID          INTEGER,
  SenderRecordID    INTEGER,
  SenderID_forCheck INTEGER,
  AcceptDate        DATE,
  RejectDate        DATE,
  DateOpen          DATE,
  DateClose         DATE,
  RejectCause       VARCHAR(255),
  LockStatus        INTEGER,
  LockInfo          VARCHAR(255),
  NaturalKey        VARCHAR(1024),
  BudgetRef         INTEGER,
  IsDeleted         INTEGER DEFAULT 0,
  FUID              INTEGER,
  INTFIELD00 INTEGER,
  INTFIELD01 INTEGER,
  INTFIELD02 INTEGER,
  INTFIELD03 INTEGER,
  INTFIELD04 INTEGER,
  INTFIELD05 INTEGER,
  INTFIELD06 INTEGER,
  INTFIELD07 INTEGER,
  INTFIELD08 INTEGER,
  INTFIELD09 INTEGER,
  INTFIELD10 INTEGER,
  INTFIELD11 INTEGER,
  INTFIELD12 INTEGER,
  INTFIELD13 INTEGER,
  INTFIELD14 INTEGER,
  INTFIELD15 INTEGER,
  INTFIELD16 INTEGER,
  INTFIELD17 INTEGER,
  INTFIELD18 INTEGER,
  INTFIELD19 INTEGER,
  INTFIELD20 INTEGER,
  INTFIELD21 INTEGER,
  INTFIELD22 INTEGER,
  INTFIELD23 INTEGER,
  INTFIELD24 INTEGER,
  INTFIELD25 INTEGER,
  INTFIELD26 INTEGER,
  INTFIELD27 INTEGER,
  INTFIELD28 INTEGER,
  INTFIELD29 INTEGER,
  FLOATFIELD00 DOUBLE PRECISION,
  FLOATFIELD01 DOUBLE PRECISION,
  FLOATFIELD02 DOUBLE PRECISION,
  FLOATFIELD03 DOUBLE PRECISION,
  FLOATFIELD04 DOUBLE PRECISION,
  FLOATFIELD05 DOUBLE PRECISION,
  FLOATFIELD06 DOUBLE PRECISION,
  FLOATFIELD07 DOUBLE PRECISION,
  FLOATFIELD08 DOUBLE PRECISION,
  FLOATFIELD09 DOUBLE PRECISION,
  FLOATFIELD10 DOUBLE PRECISION,
  FLOATFIELD11 DOUBLE PRECISION,
  FLOATFIELD12 DOUBLE PRECISION,
  FLOATFIELD13 DOUBLE PRECISION,
  FLOATFIELD14 DOUBLE PRECISION,
  FLOATFIELD15 DOUBLE PRECISION,
  FLOATFIELD16 DOUBLE PRECISION,
  FLOATFIELD17 DOUBLE PRECISION,
  FLOATFIELD18 DOUBLE PRECISION,
  FLOATFIELD19 DOUBLE PRECISION,
  MONEYFIELD00 NUMERIC(18,4),
  MONEYFIELD01 NUMERIC(18,4),
  MONEYFIELD02 NUMERIC(18,4),
  MONEYFIELD03 NUMERIC(18,4),
  MONEYFIELD04 NUMERIC(18,4),
  MONEYFIELD05 NUMERIC(18,4),
  MONEYFIELD06 NUMERIC(18,4),
  MONEYFIELD07 NUMERIC(18,4),
  MONEYFIELD08 NUMERIC(18,4),
  MONEYFIELD09 NUMERIC(18,4),
  MONEYFIELD10 NUMERIC(18,4),
  MONEYFIELD11 NUMERIC(18,4),
  MONEYFIELD12 NUMERIC(18,4),
  MONEYFIELD13 NUMERIC(18,4),
  MONEYFIELD14 NUMERIC(18,4),
  MONEYFIELD15 NUMERIC(18,4),
  MONEYFIELD16 NUMERIC(18,4),
  MONEYFIELD17 NUMERIC(18,4),
  MONEYFIELD18 NUMERIC(18,4),
  MONEYFIELD19 NUMERIC(18,4),
  DATEFIELD00 TIMESTAMP,
  DATEFIELD01 TIMESTAMP,
  DATEFIELD02 TIMESTAMP,
  DATEFIELD03 TIMESTAMP,
  DATEFIELD04 TIMESTAMP,
  DATEFIELD05 TIMESTAMP,
  DATEFIELD06 TIMESTAMP,
  DATEFIELD07 TIMESTAMP,
  DATEFIELD08 TIMESTAMP,
  DATEFIELD09 TIMESTAMP,
  STRFIELD00 VARCHAR(1024),
  STRFIELD01 VARCHAR(1024),
  STRFIELD02 VARCHAR(1024),
  STRFIELD03 VARCHAR(1024),
  STRFIELD04 VARCHAR(1024),
  STRFIELD05 VARCHAR(1024),
  STRFIELD06 VARCHAR(1024),
  STRFIELD07 VARCHAR(1024),
  STRFIELD08 VARCHAR(1024),
  STRFIELD09 VARCHAR(1024),
  STRFIELD10 VARCHAR(255),
  STRFIELD11 VARCHAR(255),
  STRFIELD12 VARCHAR(255),
  STRFIELD13 VARCHAR(255),
  STRFIELD14 VARCHAR(255),
  STRFIELD15 VARCHAR(255),
  STRFIELD16 VARCHAR(255),
  STRFIELD17 VARCHAR(255),
  STRFIELD18 VARCHAR(255),
  STRFIELD19 VARCHAR(255),
  CONSTRAINT PK_LayerData_Backup PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerData_Backup_LayerRef ON LayerData_Backup (LayerRef, SourceID);
CREATE INDEX IX_LayerData_Backup_DocumentID ON LayerData_Backup (DocumentID);

-- Rows of calculated layers: the system columns a calculated layer carries and the same
-- general-purpose value columns as LayerData.
CREATE TABLE CalcData (
  ID                INTEGER NOT NULL,
  LayerRef          INTEGER,
  TaskRef           INTEGER,
  LayerVersion      INTEGER,
  FacialAccCls      INTEGER,
  OwnerUser         INTEGER,
  ExecuterUser      INTEGER,
  RVersion          INTEGER,
  DocStateRef       INTEGER,
  ControlResult     INTEGER,
  ControlMessage    VARCHAR(255),
  UpdateStatus      INTEGER,
  UpdateGroupIndex  INTEGER,
  AcceptDate        DATE,
  RejectDate        DATE,
  DateOpen          DATE,
  DateClose         DATE,
  NaturalKey        VARCHAR(1024),
  BudgetRef         INTEGER,
  INTFIELD00 INTEGER,
  INTFIELD01 INTEGER,
  INTFIELD02 INTEGER,
  INTFIELD03 INTEGER,
  INTFIELD04 INTEGER,
  INTFIELD05 INTEGER,
  INTFIELD06 INTEGER,
  INTFIELD07 INTEGER,
  INTFIELD08 INTEGER,
  INTFIELD09 INTEGER,
  INTFIELD10 INTEGER,
  INTFIELD11 INTEGER,
  INTFIELD12 INTEGER,
  INTFIELD13 INTEGER,
  INTFIELD14 INTEGER,
  INTFIELD15 INTEGER,
  INTFIELD16 INTEGER,
  INTFIELD17 INTEGER,
  INTFIELD18 INTEGER,
  INTFIELD19 INTEGER,
  INTFIELD20 INTEGER,
  INTFIELD21 INTEGER,
  INTFIELD22 INTEGER,
  INTFIELD23 INTEGER,
  INTFIELD24 INTEGER,
  INTFIELD25 INTEGER,
  INTFIELD26 INTEGER,
  INTFIELD27 INTEGER,
  INTFIELD28 INTEGER,
  INTFIELD29 INTEGER,
  FLOATFIELD00 DOUBLE PRECISION,
  FLOATFIELD01 DOUBLE PRECISION,
  FLOATFIELD02 DOUBLE PRECISION,
  FLOATFIELD03 DOUBLE PRECISION,
  FLOATFIELD04 DOUBLE PRECISION,
  FLOATFIELD05 DOUBLE PRECISION,
  FLOATFIELD06 DOUBLE PRECISION,
  FLOATFIELD07 DOUBLE PRECISION,
  FLOATFIELD08 DOUBLE PRECISION,
  FLOATFIELD09 DOUBLE PRECISION,
  FLOATFIELD10 DOUBLE PRECISION,
  FLOATFIELD11 DOUBLE PRECISION,
  FLOATFIELD12 DOUBLE PRECISION,
  FLOATFIELD13 DOUBLE PRECISION,
  FLOATFIELD14 DOUBLE PRECISION,
  FLOATFIELD15 DOUBLE PRECISION,
  FLOATFIELD16 DOUBLE PRECISION,
  FLOATFIELD17 DOUBLE PRECISION,
  FLOATFIELD18 DOUBLE PRECISION,
  FLOATFIELD19 DOUBLE PRECISION,
  MONEYFIELD00 NUMERIC(18,4),
  MONEYFIELD01 NUMERIC(18,4),
  MONEYFIELD02 NUMERIC(18,4),
  MONEYFIELD03 NUMERIC(18,4),
  MONEYFIELD04 NUMERIC(18,4),
  MONEYFIELD05 NUMERIC(18,4),
  MONEYFIELD06 NUMERIC(18,4),
  MONEYFIELD07 NUMERIC(18,4),
  MONEYFIELD08 NUMERIC(18,4),
  MONEYFIELD09 NUMERIC(18,4),
  MONEYFIELD10 NUMERIC(18,4),
  MONEYFIELD11 NUMERIC(18,4),
  MONEYFIELD12 NUMERIC(18,4),
  MONEYFIELD13 NUMERIC(18,4),
  MONEYFIELD14 NUMERIC(18,4),
  MONEYFIELD15 NUMERIC(18,4),
  MONEYFIELD16 NUMERIC(18,4),
  MONEYFIELD17 NUMERIC(18,4),
  MONEYFIELD18 NUMERIC(18,4),
  MONEYFIELD19 NUMERIC(18,4),
  DATEFIELD00 TIMESTAMP,
  DATEFIELD01 TIMESTAMP,
  DATEFIELD02 TIMESTAMP,
  DATEFIELD03 TIMESTAMP,
  DATEFIELD04 TIMESTAMP,
  DATEFIELD05 TIMESTAMP,
  DATEFIELD06 TIMESTAMP,
  DATEFIELD07 TIMESTAMP,
  DATEFIELD08 TIMESTAMP,
  DATEFIELD09 TIMESTAMP,
  STRFIELD00 VARCHAR(1024),
  STRFIELD01 VARCHAR(1024),
  STRFIELD02 VARCHAR(1024),
  STRFIELD03 VARCHAR(1024),
  STRFIELD04 VARCHAR(1024),
  STRFIELD05 VARCHAR(1024),
  STRFIELD06 VARCHAR(1024),
  STRFIELD07 VARCHAR(1024),
  STRFIELD08 VARCHAR(1024),
  STRFIELD09 VARCHAR(1024),
  STRFIELD10 VARCHAR(255),
  STRFIELD11 VARCHAR(255),
  STRFIELD12 VARCHAR(255),
  STRFIELD13 VARCHAR(255),
  STRFIELD14 VARCHAR(255),
  STRFIELD15 VARCHAR(255),
  STRFIELD16 VARCHAR(255),
  STRFIELD17 VARCHAR(255),
  STRFIELD18 VARCHAR(255),
  STRFIELD19 VARCHAR(255),
  CONSTRAINT PK_CalcData PRIMARY KEY (ID)
);
CREATE INDEX IX_CalcData_LayerRef ON CalcData (LayerRef);

-- Enumerations: small named lists of integer values with captions.
CREATE TABLE Enums (
  ID               INTEGER NOT NULL,
  Name             VARCHAR(255) NOT NULL,
  FacialAccCls     INTEGER,
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  CryptoStatus     INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_Enums PRIMARY KEY (ID)
);

-- The values of the enumerations (EnumRef = Enums.ID): the value Val and its caption Name.
CREATE TABLE EnumValues (
  ID               INTEGER NOT NULL,
  EnumRef          INTEGER NOT NULL,
  Val              INTEGER NOT NULL,
  Name             VARCHAR(255) NOT NULL,
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_EnumValues PRIMARY KEY (ID)
);
CREATE INDEX IX_EnumValues_EnumVal ON EnumValues (EnumRef, Val);

-- Yardsticks of the document forms' handbook kind: measures (YardType 2) and the demands laid on
-- them (ConditionRef = the yardstick's ID).
CREATE TABLE YardSticks (
  ID               INTEGER NOT NULL,
  Name             VARCHAR(255) NOT NULL,
  YardType         INTEGER,
  ConditionRef     INTEGER,
  CONSTRAINT PK_YardSticks PRIMARY KEY (ID)
);
CREATE INDEX IX_YardSticks_ConditionRef ON YardSticks (ConditionRef);

-- Document classes of the hierarchical interfaces: whether their documents need an electronic
-- signature (NeedEDS 1).
CREATE TABLE DocumentTypes (
  ID               INTEGER NOT NULL,
  Name             VARCHAR(255),
  NeedEDS          SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_DocumentTypes PRIMARY KEY (ID)
);

-- Document states of a document class (DocTypeRef).
CREATE TABLE State_DocStates (
  ID               INTEGER NOT NULL,
  DocTypeRef       INTEGER,
  Name             VARCHAR(255),
  CONSTRAINT PK_State_DocStates PRIMARY KEY (ID)
);
CREATE INDEX IX_State_DocStates_DocType ON State_DocStates (DocTypeRef);

-- The accounting operations an interface class (and one of its details) may use, by priority.
CREATE TABLE InterfacesBuhOp (
  ID                   INTEGER NOT NULL,
  InterfaceCls         INTEGER NOT NULL,
  DetailNumber         INTEGER,
  BuhOperationCls      INTEGER NOT NULL,
  BuhOperationPriority INTEGER,
  CONSTRAINT PK_InterfacesBuhOp PRIMARY KEY (ID)
);
CREATE INDEX IX_InterfacesBuhOp_Cls ON InterfacesBuhOp (InterfaceCls, DetailNumber);

-- Control relations of control layers (RecordIndex = the control layer's ID): an expression
-- that holds when it evaluates to 1, the message when it fails, and SoftControl for a warning.
CREATE TABLE LayerControlRules (
  ID               INTEGER NOT NULL,
  RecordIndex      INTEGER NOT NULL,
  ProgIndex        INTEGER,
  ControlRule      VARCHAR(255),
  ControlMessage   VARCHAR(255),
  SoftControl      INTEGER,
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerControlRules PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerControlRules_RecIndex ON LayerControlRules (RecordIndex);

-- Tasks on layers: a task names a layer, optionally a data version, a personal account, an
-- owner and an executer, and moves through document states; rejected tasks carry a reason.
-- TaskNumber holds up to twelve digits, hence BIGINT.
CREATE TABLE LayerTasks (
  ID               INTEGER NOT NULL,
  LayerRef         INTEGER,
  LayerVersion     INTEGER,
  TaskNumber       BIGINT,
  FacialAccCls     INTEGER,
  OwnerUser        INTEGER,
  ExecuterUser     INTEGER,
  DocStateRef      INTEGER,
  AcceptDate       DATE,
  RejectDate       DATE,
  RejectCls        INTEGER,
  RejectCause      VARCHAR(255),
  RVersion         INTEGER,
  SenderID         INTEGER,
  SenderRecordID   INTEGER,
  CryptoStatus     INTEGER,
  CreateDate       TIMESTAMP,
  CreaterUser      VARCHAR(31),
  UpdateDate       TIMESTAMP,
  UpdaterUser      VARCHAR(31),
  CONSTRAINT PK_LayerTasks PRIMARY KEY (ID)
);
CREATE INDEX IX_LayerTasks_LayerRef ON LayerTasks (LayerRef);

-- Attached files of documents. A packet row holds one file; a link row ties it ("ChildID") to
-- the document ("ParentID", the document's ID) through a link type; attached files are the
-- link types from document class 439900 to class 490200. Their signatures live in the
-- signature database (signschema.sql), found by the packet's ID.
CREATE TABLE LinkType (
  ID INTEGER NOT NULL,
  ParentDocCls INTEGER,
  ChildDocCls INTEGER,
  Name VARCHAR(255),
  CONSTRAINT PK_LinkType PRIMARY KEY (ID)
);

CREATE TABLE LinkRecords (
  ID INTEGER NOT NULL,
  LinkTypeRef INTEGER,
  ParentID INTEGER,
  ChildID INTEGER,
  SenderID INTEGER,
  SenderRecordID INTEGER,
  IsRejected SMALLINT,
  CreaterUser VARCHAR(31),
  CreateDate TIMESTAMP,
  UpdaterUser VARCHAR(31),
  UpdateDate TIMESTAMP,
  CONSTRAINT PK_LinkRecords PRIMARY KEY (ID)
);
CREATE INDEX IX_LinkRecords_ParentID ON LinkRecords (ParentID);
CREATE INDEX IX_LinkRecords_LinkTypeRef ON LinkRecords (LinkTypeRef);

CREATE TABLE DataPacket (
  ID INTEGER NOT NULL,
  ClientCode INTEGER,
  PacketID VARCHAR(64),
  RecipientCode INTEGER,
  PacketCreateDate TIMESTAMP,
  RejectDate TIMESTAMP,
  PacketDeliveryDate TIMESTAMP,
  RejectDeliveryDate TIMESTAMP,
  CreateDate TIMESTAMP,
  UpdateDate TIMESTAMP,
  CreaterUser VARCHAR(31),
  UpdaterUser VARCHAR(31),
  PrimaryDocRef INTEGER,
  Note VARCHAR(255),
  RVersion INTEGER,
  ProgIndex INTEGER,
  CryptoStatus INTEGER,
  DocumentData BLOB SUB_TYPE 0,
  SignData BLOB SUB_TYPE 0,
  PacketState INTEGER,
  DocStateRef INTEGER,
  ArchiveDocType INTEGER,
  Name VARCHAR(255),
  DocParams BLOB SUB_TYPE 1,
  BinaryDocData BLOB SUB_TYPE 0,
  BudgetRef INTEGER,
  RSFO INTEGER,
  DocNumber VARCHAR(64),
  RejectCause VARCHAR(255),
  BinaryDataSize INTEGER,
  DataLocation INTEGER,
  PacketTypeCls INTEGER,
  FacialAcc_Cls INTEGER,
  ReportDate INTEGER,
  CONSTRAINT PK_DataPacket PRIMARY KEY (ID)
);

-- Marks of deleted rows: the record's ID and the code of the table it was deleted from (174
-- for the shared table LayerData). A data move that carries a layer's rows elsewhere drops the
-- marks of the moved rows.
CREATE TABLE DelRecIndexes (
  ID INTEGER NOT NULL,
  RecordID INTEGER,
  TableID INTEGER,
  CONSTRAINT PK_DelRecIndexes PRIMARY KEY (ID)
);
CREATE INDEX IX_DelRecIndexes_RecordID ON DelRecIndexes (RecordID);

-- The system's history of layer rows: a table of its own that the data moves and backups of
-- layer tables leave alone.
CREATE TABLE LayerSysHistory (
  ID INTEGER NOT NULL,
  LayerRef INTEGER,
  CONSTRAINT PK_LayerSysHistory PRIMARY KEY (ID)
);

-- Reference-data change requests: request headers, their change rows (one per changed handbook
-- record) and field-change rows (one per changed field), and the list of the handbooks changed
-- through requests. A request is keyed by (FacialAccCls, REQUEST_NO); its rows repeat the key,
-- so the rows of a set of requests are read by one condition over the key.
CREATE TABLE NSI_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, FacialAccCls INTEGER, REQUEST_NO INTEGER,
  LAYER_ALIAS VARCHAR(255), VERSION_NO INTEGER, AcceptDate DATE, RejectDate DATE, NOTE VARCHAR(1024),
  ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
CREATE TABLE NSI_CHANGES (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, FacialAccCls INTEGER, REQUEST_NO INTEGER,
  ALIAS VARCHAR(255), HEADER_KEY VARCHAR(1024), HEADER_ALIAS VARCHAR(255), NATURAL_KEY VARCHAR(1024),
  HEADER_CONTEXT VARCHAR(2048), STATUS_ID INTEGER, DETAIL_CHANGES INTEGER, DECISION INTEGER, AUTHOR_NOTE VARCHAR(1024),
  ADMIN_NOTE VARCHAR(1024), LayerVersion INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255),
  NaturalKey VARCHAR(255), ACCEPT_DATE TIMESTAMP, UPDATE_DATE TIMESTAMP);
CREATE INDEX IX_NSI_CHANGES_REQUEST ON NSI_CHANGES (REQUEST_NO, FacialAccCls);
CREATE TABLE NSI_FIELD_CHANGES (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, FacialAccCls INTEGER, REQUEST_NO INTEGER,
  ALIAS VARCHAR(255), HEADER_KEY VARCHAR(1024), NATURAL_KEY VARCHAR(1024), HEADER_CONTEXT VARCHAR(2048),
  FIELD_NAME VARCHAR(255), NEW_VALUE VARCHAR(2048), OLD_VALUE VARCHAR(2048), STATUS_ID INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
CREATE INDEX IX_NSI_FIELD_CHANGES_REQUEST ON NSI_FIELD_CHANGES (REQUEST_NO, FacialAccCls);
CREATE TABLE NSI_HANDBOOKS (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, LAYER_ALIAS VARCHAR(255),
  COMPONENT_ID INTEGER, LOCK_SCHEMA VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));

SET TERM ^ ;

CREATE TRIGGER Layers_BIU FOR Layers ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerTypes_BIU FOR LayerTypes ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerFields_BIU FOR LayerFields ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerNeedControl_BIU FOR LayerNeedControl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LAYERFIELDTYPES_BIU FOR LAYERFIELDTYPES ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LAYERFIELDTYPESDETAIL_BIU FOR LAYERFIELDTYPESDETAIL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerBlobs_BI FOR LayerBlobs ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER LayerData_BIU FOR LayerData ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
    NEW.RVersion = COALESCE(OLD.RVersion, 0) + 1;
  END
END^

CREATE TRIGGER LayerData_Backup_BI FOR LayerData_Backup ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER CalcData_BIU FOR CalcData ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
  END
  ELSE
  BEGIN
    NEW.RVersion = COALESCE(OLD.RVersion, 0) + 1;
  END
END^

CREATE TRIGGER Enums_BIU FOR Enums ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER EnumValues_BIU FOR EnumValues ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerControlRules_BIU FOR LayerControlRules ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER LayerTasks_BIU FOR LayerTasks ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
    NEW.RVersion = COALESCE(OLD.RVersion, 0) + 1;
  END
END^

CREATE TRIGGER LinkType_BI FOR LinkType ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER LinkRecords_BIU FOR LinkRecords ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^

CREATE TRIGGER DataPacket_BIU FOR DataPacket ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
    NEW.UpdaterUser = CURRENT_USER;
    NEW.UpdateDate = CURRENT_TIMESTAMP;
  END
END^


-- SUBSTR(s, start, length): the piece of a text the statements of data moves cut a column's
-- value into (SUBSTRING with the arguments as a function takes them).
CREATE FUNCTION SUBSTR (S VARCHAR(8191), START_POS INTEGER, LEN INTEGER) RETURNS VARCHAR(8191)
AS
BEGIN
  RETURN SUBSTRING(S FROM START_POS FOR LEN);
END^

CREATE TRIGGER DelRecIndexes_BI FOR DelRecIndexes ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER LayerSysHistory_BI FOR LayerSysHistory ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

SET TERM ; ^
