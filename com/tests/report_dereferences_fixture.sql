-- Layers the report codes read:
--   500 "Orders": orders keyed by year and number;
--   510 "Коды": a handbook keyed by one code.
create table ORDERS (ID integer not null primary key, ORDER_YEAR integer, NUM integer, SUMMA double precision, NOTE varchar(40));
insert into ORDERS values (1, 2005, 17, 1500.5, 'первый');
insert into ORDERS values (2, 2005, 18, 20, 'второй');
insert into ORDERS values (3, 2006, 17, 300, 'третий');

insert into Layers (ID, Name, TableName, Alias) values (500, 'Заказы', 'ORDERS', 'Orders');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (501, 500, 'Year', 'ORDER_YEAR', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (502, 500, 'Num', 'NUM', 1, 1, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (503, 500, 'Sum', 'SUMMA', 2, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (504, 500, 'Note', 'NOTE', 3, 2, 4, 40);

create table CODES (ID integer not null primary key, CODE varchar(10), NAME varchar(60));
insert into CODES values (1, '110', 'Налоговые доходы');
insert into CODES values (2, '120', 'Неналоговые доходы');

insert into Layers (ID, Name, TableName, Alias) values (510, 'Коды', 'CODES', 'Бюджет.Коды');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (511, 510, 'Код', 'CODE', 3, 1, 1, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (512, 510, 'Наименование', 'NAME', 3, 2, 2, 60);
