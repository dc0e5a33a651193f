-- Enumerations for the enumeration-store tests: one with three values, one without values.
insert into Enums (ID, Name) values (1, 'Виды доходов');
insert into Enums (ID, Name) values (2, 'Пустое');
insert into EnumValues (ID, EnumRef, Val, Name) values (11, 1, 4, 'Прочие, разные');
insert into EnumValues (ID, EnumRef, Val, Name) values (12, 1, 1, 'Налоговые');
insert into EnumValues (ID, EnumRef, Val, Name) values (13, 1, 2, 'Неналоговые');
