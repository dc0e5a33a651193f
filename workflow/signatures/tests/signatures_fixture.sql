-- Signing documents of "Заявки" (workflow_fixture.sql, scheme "Заявка": 11 → Подать → 12 →
-- Принять → 13) on jumps.
--   1180   "Заявки" gets "CryptoStatus" and "Примечание"
--   1500   "Платформа.ЭЦП.НастройкиНаПереходы": Подать signs (and so checks) one slot; Принять
--          checks three
--   1510   "Платформа.ОднаЗапись", the crypto layer's one record (never written)
--   1520   "Платформа.ЭЦП.ПроверкаДокументов", the check list of a run from the grid (never written)
-- A row of DS_FAIL makes every save of a document of "Заявки" fail.

insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11810, 1180, 'CryptoStatus', 'CRYPTOSTATUS', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11811, 1180, 'Примечание', 'STRFIELD01', 3, 2, 6, 100);
update LayerData set STRFIELD01 = 'первая' where ID = 101;

create table DS_JUMP_SETTINGS (ID integer not null primary key, ALIAS varchar(100), JUMP varchar(100), FIRST_ID integer,
  SECOND_ID integer, SIGN_IT integer, CHECK_IT integer, CHECK_COUNT integer, KEEP_IT integer, SCHEME varchar(100),
  FIRST_NAME varchar(100), SECOND_NAME varchar(100));
insert into DS_JUMP_SETTINGS values (1, 'Заявки', 'Подать', 11, 12, 1, 0, 1, 0, 'Заявка', 'Черновик', 'Подана');
insert into DS_JUMP_SETTINGS values (2, 'Заявки', 'Принять', 12, 13, 0, 1, 3, 0, 'Заявка', 'Подана', 'Принята');
insert into Layers (ID, Name, TableName, Alias) values (1500, 'НастройкиНаПереходы', 'DS_JUMP_SETTINGS', 'Платформа.ЭЦП.НастройкиНаПереходы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15000, 1500, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15001, 1500, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15002, 1500, 'ИмяПерехода', 'JUMP', 3, 1, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15003, 1500, 'ИДНачальногоСостояния', 'FIRST_ID', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15004, 1500, 'ИДКонечногоСостояния', 'SECOND_ID', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15005, 1500, 'ПодписыватьВПланировании', 'SIGN_IT', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15006, 1500, 'Проверять', 'CHECK_IT', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15007, 1500, 'СколькоПроверять', 'CHECK_COUNT', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15008, 1500, 'НеСбрасывать', 'KEEP_IT', 1, 2, 8);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15009, 1500, 'СхемаСостояний', 'SCHEME', 3, 2, 9, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15010, 1500, 'НачальноеСостояние', 'FIRST_NAME', 3, 2, 10, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15011, 1500, 'КонечноеСостояние', 'SECOND_NAME', 3, 2, 11, 100);

create table DS_ONE (ID integer not null primary key);
insert into Layers (ID, Name, TableName, Alias) values (1510, 'ОднаЗапись', 'DS_ONE', 'Платформа.ОднаЗапись');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15100, 1510, 'ID', 'ID', 1, 0, 0);

create table DS_CHECKS (ID integer not null primary key, INFO varchar(2048), DOC_ID integer, NK varchar(200),
  CONTROL_RESULT integer, CONTROL_MESSAGE varchar(2048));
insert into Layers (ID, Name, TableName, Alias) values (1520, 'ПроверкаДокументов', 'DS_CHECKS', 'Платформа.ЭЦП.ПроверкаДокументов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15200, 1520, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15201, 1520, 'Информация', 'INFO', 3, 2, 1, 2048);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15202, 1520, 'НомерДокумента', 'DOC_ID', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15203, 1520, 'НатуральныйКлюч', 'NK', 3, 2, 3, 200);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15204, 1520, 'ControlResult', 'CONTROL_RESULT', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15205, 1520, 'ControlMessage', 'CONTROL_MESSAGE', 3, 2, 5, 2048);

create table DS_FAIL (ID integer);
create exception E_DS_REFUSED 'Сохранение документа отклонено';
set term ^ ;
create trigger DS_REFUSE for LayerData before update as
begin
  if (new.LayerRef = 1180 and exists(select 1 from DS_FAIL)) then exception E_DS_REFUSED;
end^
set term ; ^

-- The transition history shows when each row was made.
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13420, 1340, 'CreateDate', 'CREATEDATE', 11, 2, 20);
