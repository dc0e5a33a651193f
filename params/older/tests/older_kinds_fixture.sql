-- Added by the tests of the older panel's classifier, enumeration and handbook parameters.

-- A newer-panel kind an older panel knows only through its definition row: a handbook list of
-- value type 4 whose edit button is answered by the controller "Тест.Старый.Выбор".
INSERT INTO DEMO_PANEL_PARAMS VALUES (2201, 92201, 'Тест.Старый.Справочник', 'Справочник', 'Справочник', NULL, 0,
  '"а=1"', 0, 1, 1, 1, 4, NULL, NULL);
INSERT INTO DEMO_CONTROLLERS VALUES (2201, 2201, 'Тест.Старый.Выбор', 0, 0);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (2201, 92211, '', '', 92201, 'ВызватьСправочник', 2201, 0, 0, 0, NULL);
