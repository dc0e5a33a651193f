-- A panel database without the input-form filter's kind.
DELETE FROM DEMO_PANEL_PARAMS WHERE COMPONENT_NAME = 'Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК';
