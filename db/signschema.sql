-- The signature database: the signatures of attached-file packets and of documents, kept apart
-- from the main database. "FUID" is the ID of the signed packet (DataPacket.ID of the main
-- database) or document record; rows inserted without an ID take one from the database's own
-- generator. "UUID" is the key the signature store gives a document signature and finds it by;
-- "UniqueNumber" the order of a document's signatures. Statements end with ";",
-- the trigger body is written between SET TERM switches.

CREATE GENERATOR G_SignDocRecords;

CREATE TABLE SignDocRecords (
  ID INTEGER NOT NULL,
  DocumentData BLOB SUB_TYPE 0,
  SignData BLOB SUB_TYPE 0,
  FUID INTEGER,
  UniqueNumber VARCHAR(64),
  DocumentType INTEGER,
  State INTEGER,
  Flag INTEGER,
  SenderID INTEGER,
  BeginState INTEGER,
  CreaterUser VARCHAR(31),
  CreateDate TIMESTAMP,
  PrevData BLOB SUB_TYPE 0,
  BinaryDocDataRef INTEGER,
  FormatType INTEGER,
  CompressionFlags INTEGER,
  UUID VARCHAR(50),
  CONSTRAINT PK_SignDocRecords PRIMARY KEY (ID)
);
CREATE INDEX IX_SignDocRecords_FUID ON SignDocRecords (FUID);
CREATE INDEX IX_SignDocRecords_UUID ON SignDocRecords (UUID);

SET TERM ^ ;

CREATE TRIGGER SignDocRecords_BI FOR SignDocRecords ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_SignDocRecords, 1);
  IF (NEW.CreateDate IS NULL) THEN NEW.CreateDate = CURRENT_TIMESTAMP;
END^

SET TERM ; ^
