-- Workflow metadata over controllers_fixture.sql and locks_fixture.sql (handler connections,
-- controller definitions, lock descriptions 901 and 902).
--   1100..1170 the eight layers "Платформа.Состояния.*"; 1180 "Заявки", documents in LayerData.
-- Scheme 1 "Заявка": Черновик 11 → (Подать 1001) → Подана 12 → (Принять 1002) → Принята 13;
--   actions by button position: Принять 1012 (10), Подать 1011 (20), Всё 1013 (30, jumps Принять
--   then Подать); layer "Заявки" (link 21) with the jump-for-layer row 1021 of Подать; locks:
--   Подать has lock 901 twice (rows 1031, 1032), its row 1021 has 902 (1033), Принять names the
--   missing lock 999 (1034). Handlers: "Тест.Состояния.Запись" after every Подать, and before it
--   for the documents of "Заявки".
-- Scheme 2 "Битая": its jump Никуда 1003 ends in the missing state 99. Scheme 3 "Пустая": nothing.

create table WF_SCHEMES (ID integer not null primary key, ITEM_ID integer, NAME varchar(255));
insert into WF_SCHEMES values (1, 1, 'Заявка');
insert into WF_SCHEMES values (2, 2, 'Битая');
insert into WF_SCHEMES values (3, 3, 'Пустая');
insert into Layers (ID, Name, TableName, Alias) values (1100, 'СхемыДокументооборота', 'WF_SCHEMES', 'Платформа.Состояния.СхемыДокументооборота');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11001, 1100, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11002, 1100, 'Название', 'NAME', 3, 2, 2, 255);

create table WF_STATES (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), SCHEME_ID integer, PICTURE varchar(255));
insert into WF_STATES values (1, 11, 'Черновик', 1, 'черновик.png');
insert into WF_STATES values (2, 12, 'Подана', 1, null);
insert into WF_STATES values (3, 13, 'Принята', 1, null);
insert into WF_STATES values (4, 21, 'Один', 2, null);
insert into Layers (ID, Name, TableName, Alias) values (1110, 'СостоянияДокументов', 'WF_STATES', 'Платформа.Состояния.СостоянияДокументов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11101, 1110, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11102, 1110, 'Название', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11103, 1110, 'ИДСхемы', 'SCHEME_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11104, 1110, 'ИмяКартинки', 'PICTURE', 3, 2, 4, 255);

create table WF_JUMPS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), SCHEME_ID integer, FIRST_ID integer, SECOND_ID integer);
insert into WF_JUMPS values (1, 1001, 'Подать', 1, 11, 12);
insert into WF_JUMPS values (2, 1002, 'Принять', 1, 12, 13);
insert into WF_JUMPS values (3, 1003, 'Никуда', 2, 21, 99);
insert into Layers (ID, Name, TableName, Alias) values (1120, 'Переходы', 'WF_JUMPS', 'Платформа.Состояния.Переходы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11201, 1120, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11202, 1120, 'Название', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11203, 1120, 'ИДСхемы', 'SCHEME_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11204, 1120, 'ИДНачальногоСстояния', 'FIRST_ID', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11205, 1120, 'ИДКонечногоСостояния', 'SECOND_ID', 1, 2, 5, 0);

create table WF_LAYERS (ID integer not null primary key, LINK_ID integer, SCHEME_ID integer, ALIAS varchar(255), STATE_FIELD varchar(255));
insert into WF_LAYERS values (1, 21, 1, 'Заявки', 'Состояние');
insert into Layers (ID, Name, TableName, Alias) values (1130, 'СхемыДокументооборотаВСлоях', 'WF_LAYERS', 'Платформа.Состояния.СхемыДокументооборотаВСлоях');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11301, 1130, 'ИДСвязи', 'LINK_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11302, 1130, 'ИДСхемы', 'SCHEME_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11303, 1130, 'АлиасСлоя', 'ALIAS', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11304, 1130, 'ИмяПоляССостоянием', 'STATE_FIELD', 3, 2, 4, 255);

create table WF_ACTIONS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), NO_BUTTON integer, NOTE varchar(255), ICON varchar(255), MACRO varchar(255), REVERSE integer, BUDGET integer, PARAMS_EVENT varchar(255), POS integer, SCHEME_ID integer);
insert into WF_ACTIONS values (1, 1011, 'Подать', 0, 'подать заявку', 'подать.ico', null, 0, 0, null, 20, 1);
insert into WF_ACTIONS values (2, 1012, 'Принять', 0, null, null, null, 0, 0, null, 10, 1);
insert into WF_ACTIONS values (3, 1013, 'Всё', 1, null, null, null, 0, 0, null, 30, 1);
insert into Layers (ID, Name, TableName, Alias) values (1140, 'Действия', 'WF_ACTIONS', 'Платформа.Состояния.Действия');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11401, 1140, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11402, 1140, 'Название', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11403, 1140, 'БезКнопки', 'NO_BUTTON', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11404, 1140, 'Примечание', 'NOTE', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11405, 1140, 'ИмяИконки', 'ICON', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11406, 1140, 'ИмяМакроса', 'MACRO', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11407, 1140, 'Обратное', 'REVERSE', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11408, 1140, 'ПринадлежитБюджету', 'BUDGET', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11409, 1140, 'СобытиеНаФормированиеПараметров', 'PARAMS_EVENT', 3, 2, 9, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11410, 1140, 'ПозицияКнопки', 'POS', 1, 2, 10, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11411, 1140, 'ИДСхемы', 'SCHEME_ID', 1, 2, 11, 0);

create table WF_ACTION_JUMPS (ID integer not null primary key, ITEM_ID integer, ACTION_ID integer, JUMP_ID integer);
insert into WF_ACTION_JUMPS values (1, 1041, 1011, 1001);
insert into WF_ACTION_JUMPS values (2, 1042, 1012, 1002);
insert into WF_ACTION_JUMPS values (3, 1043, 1013, 1002);
insert into WF_ACTION_JUMPS values (4, 1044, 1013, 1001);
insert into Layers (ID, Name, TableName, Alias) values (1150, 'ДействияПереходов', 'WF_ACTION_JUMPS', 'Платформа.Состояния.ДействияПереходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11501, 1150, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11502, 1150, 'ИДДействия', 'ACTION_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11503, 1150, 'ИДПерехода', 'JUMP_ID', 1, 2, 3, 0);

create table WF_LAYER_JUMPS (ID integer not null primary key, ITEM_ID integer, LINK_ID integer, JUMP_ID integer);
insert into WF_LAYER_JUMPS values (1, 1021, 21, 1001);
insert into Layers (ID, Name, TableName, Alias) values (1160, 'ПереходыДляСлоя', 'WF_LAYER_JUMPS', 'Платформа.Состояния.ПереходыДляСлоя');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11601, 1160, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11602, 1160, 'ИДЗаписиОСлое', 'LINK_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11603, 1160, 'ИДПерехода', 'JUMP_ID', 1, 2, 3, 0);

create table WF_JUMP_LOCKS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, LOCK_ID integer);
insert into WF_JUMP_LOCKS values (1, 1031, 1001, 901);
insert into WF_JUMP_LOCKS values (2, 1032, 1001, 901);
insert into WF_JUMP_LOCKS values (3, 1033, 1021, 902);
insert into WF_JUMP_LOCKS values (4, 1034, 1002, 999);
insert into Layers (ID, Name, TableName, Alias) values (1170, 'БлокировкиДляПереходов', 'WF_JUMP_LOCKS', 'Платформа.Состояния.БлокировкиДляПереходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11701, 1170, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11702, 1170, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11703, 1170, 'ИДБлокировки', 'LOCK_ID', 1, 2, 3, 0);

insert into CONTROLLER_DEFS values (950, 950, 'Тест.Состояния.Запись', 0, 0);
insert into HANDLER_CONNECTIONS values (950, 1050, null, '', 1001, 'ПослеПерехода', 950, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (951, 1051, null, '', 1021, 'ДоПерехода', 950, 0, 0, 0, null);

insert into Layers (ID, Name, TableName, Alias) values (1180, 'Заявки', 'LayerData', 'Заявки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11801, 1180, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11802, 1180, 'Номер', 'INTFIELD00', 1, 1, 1);
insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef) values (101, 1180, 1, 11);
insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef) values (102, 1180, 2, 11);
insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef) values (103, 1180, 3, null);
