-- Documents with two details, for the layer and grid controllers and the detail builders: the
-- document layer 2000 (number, amount, the detail fields "Строки" and "Платежи", and a hidden
-- detail "Журнал"), its lines 2001 and payments 2002, each linked by the document's ID.
create table LC_DOCS (ID integer not null primary key, NUM varchar(20), AMOUNT numeric(18,2));
insert into LC_DOCS values (1, 'Д-1', 100.50);
insert into LC_DOCS values (2, 'Д 2', 20);
insert into LC_DOCS values (3, 'Д,3', 3);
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
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20003, 2000, 'Сумма', 'Сумма', 'AMOUNT', 23, 2, 0, 2);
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
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (20023, 2002, 'Сумма', 'Сумма', 'AMOUNT', 23, 2, 0, 2);
