-- Documents with two details, for the layer and grid controllers and the detail builders: the
-- document layer 2000 (number, a summed amount, a change status, a year whose title names a
-- context value, the detail fields "Строки" and "Платежи", and a hidden detail "Журнал"), its
-- lines 2001 and payments 2002, each linked by the document's ID. The numbers hold a hyphen, a blank, a comma and a double quote. The documents'
-- table has the system columns a save writes.
create table LC_DOCS (ID integer not null primary key, NUM varchar(20), AMOUNT numeric(18,2), STATUS integer, PLAN_YEAR integer,
  LayerRef integer, ControlResult integer, ControlMessage varchar(255), NaturalKey varchar(1024));
insert into LC_DOCS (ID, NUM, AMOUNT, STATUS) values (1, 'Д-1', 1100.50, 1);
insert into LC_DOCS (ID, NUM, AMOUNT, STATUS) values (2, 'Д 2', 20, 2);
insert into LC_DOCS (ID, NUM, AMOUNT, STATUS) values (3, 'Д,3', 3, 3);
insert into LC_DOCS (ID, NUM, AMOUNT, STATUS) values (4, 'Д"4', 4, 4);
create table LC_LINES (ID integer not null primary key, DOC_ID integer, ITEM varchar(40), AMOUNT numeric(18,2));
insert into LC_LINES values (11, 1, 'бумага', 60.50);
insert into LC_LINES values (12, 1, 'краска', 40);
insert into LC_LINES values (21, 2, 'папки', 20);
create table LC_PAYS (ID integer not null primary key, DOC_ID integer, AMOUNT numeric(18,2));
insert into LC_PAYS values (31, 1, 100.50);

insert into Layers (ID, Name, TableName, Alias) values (2000, 'Документы', 'LC_DOCS', 'Тест.Документы');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20001, 2000, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20002, 2000, 'Номер', 'Номер', 'NUM', 3, 1, 20, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  AggregateFunc)
  values (20003, 2000, 'Сумма', 'Сумма', 'AMOUNT', 4, 2, 0, 2, 'Sum');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20007, 2000, '_History_UpdateStatus', 'Изменение', 'STATUS', 1, 2, 0, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20008, 2000, 'Год', 'План <Тест.Год>', 'PLAN_YEAR', 1, 2, 0, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  values (20004, 2000, 'Строки', 'Строки документа', 14, 4, 3, 'Тест.Документы.Строки', 'Документ=ID', 2);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  values (20005, 2000, 'Платежи', 'Платежи', 14, 4, 4, 'Тест.Документы.Платежи', 'Документ=ID', 2);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType, Hidden)
  values (20006, 2000, 'Журнал', 'Журнал', 14, 4, 5, 'Тест.Документы.Платежи', 'Документ=ID', 2, 1);

insert into Layers (ID, Name, TableName, Alias) values (2001, 'Строки документов', 'LC_LINES', 'Тест.Документы.Строки');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20011, 2001, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20012, 2001, 'Документ', 'Документ', 'DOC_ID', 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20013, 2001, 'Товар', 'Товар', 'ITEM', 3, 1, 40, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20014, 2001, 'Сумма', 'Сумма', 'AMOUNT', 23, 2, 0, 3);

insert into Layers (ID, Name, TableName, Alias) values (2002, 'Платежи документов', 'LC_PAYS', 'Тест.Документы.Платежи');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20021, 2002, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20022, 2002, 'Документ', 'Документ', 'DOC_ID', 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  AggregateFunc)
  values (20023, 2002, 'Сумма', 'Сумма', 'AMOUNT', 23, 2, 0, 2, 'sum');

-- A workplace (layer 2003) whose detail "Интерфейсы" (layer 2004) lists its interfaces as a tree:
-- a row heads the rows whose "ИДЗаглавногоИнтерфейса" is its "ИДИнтерфейса". The row "Петля"
-- heads the interface 10 again, a loop the tree must not follow.
create table LC_PLACES (ID integer not null primary key, NAME varchar(40));
insert into LC_PLACES values (1, 'Бюджет');
create table LC_ITFS (ID integer not null primary key, PLACE_ID integer, PARENT_ID integer, ITF_ID integer,
  POS integer, CAPTION varchar(40), NAME varchar(80));
insert into LC_ITFS values (1, 1, 0, 10, 2, 'Бюджет', 'Тест.Бюджет');
insert into LC_ITFS values (2, 1, 0, 20, 1, 'Отчёты', 'Тест.Отчёты');
insert into LC_ITFS values (3, 1, 10, 30, 1, 'Расходы', 'Тест.Расходы');
insert into LC_ITFS values (4, 1, 30, 10, 1, 'Петля', 'Тест.Петля');

insert into Layers (ID, Name, TableName, Alias) values (2003, 'Рабочие места', 'LC_PLACES', 'Тест.РабочиеМеста');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20031, 2003, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20032, 2003, 'Имя', 'Имя', 'NAME', 3, 1, 40, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  values (20033, 2003, 'Интерфейсы', 'Интерфейсы', 14, 4, 2, 'Тест.РабочиеМеста.Интерфейсы', 'Место=ID', 2);

insert into Layers (ID, Name, TableName, Alias) values (2004, 'Интерфейсы мест', 'LC_ITFS', 'Тест.РабочиеМеста.Интерфейсы');
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20041, 2004, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20042, 2004, 'Место', 'Место', 'PLACE_ID', 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20043, 2004, 'ИДЗаглавногоИнтерфейса', 'Заглавный', 'PARENT_ID', 1, 2, 0, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20044, 2004, 'ИДИнтерфейса', 'Интерфейс', 'ITF_ID', 1, 2, 0, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20045, 2004, 'Позиция', 'Позиция', 'POS', 1, 2, 0, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20046, 2004, 'Заголовок', 'Заголовок', 'CAPTION', 3, 2, 40, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20047, 2004, 'Имя', 'Имя', 'NAME', 3, 2, 80, 6);
