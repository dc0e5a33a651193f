-- The FTP exchange's settings: one row per named set of servers, folders and file names, and
-- the post-processing controllers run after a document of a layer was saved for upload. The
-- rows are site data: none is part of the system.
CREATE TABLE FTP_EXCHANGE_SETTINGS (ID INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(100), HOST_ VARCHAR(255), PORT_ INTEGER, USER_ VARCHAR(100), PASSWORD_ VARCHAR(255), REGION_ VARCHAR(50), EXPORT_NAMES VARCHAR(255), EXPORT_LOCAL VARCHAR(1024), EXPORT_REMOTE VARCHAR(1024), ASK_EXTRA INTEGER, CURRENT_FILE VARCHAR(255), IMPORT_REMOTE VARCHAR(1024), IMPORT_LOCAL VARCHAR(1024), IMPORT_MASK VARCHAR(255), IMPORT_ALL INTEGER, DELETE_LOCAL INTEGER, DELETE_REMOTE INTEGER, RVersion INTEGER, LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER,
  ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2976, 'Настройки обмена через FTP', 0, 'FTP_EXCHANGE_SETTINGS', 'Платформа.Синхронизация.ЭкспортИмпортДокументовЧерезFTP');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29760, 2976, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29761, 2976, 'НаименованиеНастроекСервера', 'NAME_', 3, 1, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29762, 2976, 'Хост', 'HOST_', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29763, 2976, 'Порт', 'PORT_', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29764, 2976, 'Пользователь', 'USER_', 3, 2, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29765, 2976, 'Пароль', 'PASSWORD_', 3, 2, 255, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29766, 2976, 'КодРайона', 'REGION_', 3, 2, 50, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29767, 2976, 'НазванияВыгружаемыхФайлов', 'EXPORT_NAMES', 3, 2, 255, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29768, 2976, 'ПутьЛокальныйВыгрузка', 'EXPORT_LOCAL', 3, 2, 1024, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29769, 2976, 'ПутьУдаленныйВыгрузка', 'EXPORT_REMOTE', 3, 2, 1024, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29770, 2976, 'ЗапроситьДопПараметрыВыгрузки', 'ASK_EXTRA', 1, 2, 0, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29771, 2976, 'ТекущийФайлВыгрузки', 'CURRENT_FILE', 3, 2, 255, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29772, 2976, 'ПутьУдаленныйЗагрузка', 'IMPORT_REMOTE', 3, 2, 1024, 12);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29773, 2976, 'ПутьЛокальныйЗагрузка', 'IMPORT_LOCAL', 3, 2, 1024, 13);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29774, 2976, 'НаименованияЗагружаемыхФайлов', 'IMPORT_MASK', 3, 2, 255, 14);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29775, 2976, 'ЗагружатьВсеФайлыИзПапки', 'IMPORT_ALL', 1, 2, 0, 15);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29776, 2976, 'УдалитьФайлыЛокально', 'DELETE_LOCAL', 1, 2, 0, 16);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29777, 2976, 'УдалитьФайлыУдаленно', 'DELETE_REMOTE', 1, 2, 0, 17);
CREATE TABLE FTP_EXCHANGE_POSTPROCESSING (ID INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(100), LAYER_ALIAS VARCHAR(255), HANDLER VARCHAR(255), RVersion INTEGER, LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER,
  ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2977, 'Обработка документов обмена через FTP после выгрузки', 0, 'FTP_EXCHANGE_POSTPROCESSING', 'Платформа.Синхронизация.ЭкспортИмпортДокументовЧерезFTPПостОбработка');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29780, 2977, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29781, 2977, 'НаименованиеНастроекСервера', 'NAME_', 3, 1, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29782, 2977, 'НазваниеСлоя', 'LAYER_ALIAS', 3, 1, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29783, 2977, 'ОбработчикХМЛПослеВыгрузки', 'HANDLER', 3, 2, 255, 3);
