/* Rows of a new database at version 59. */

INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER, OPIS)
VALUES (59, '5.7.10 Retail', '22/05/2014 Добавление в формы печати заказа со скидкой поля наценки суммой');

/* The identity row: a database without it is refused at start-up. */
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('ONLY_MEROV', 0);

/* Value rows that writers only ever update in place: they must exist from the
   start, holding the state the settings controls have before any setting. */
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('SIMPLY_ZAK', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('SMENA_CLOSE', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('NUMBER_COPY', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('PRINT_CLOSE_ZAKAZ', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('PRINT_PARTNER', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('USE_CARD', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('USE_CARD_LS', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('ALLOW_NEW_LS', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('DELSMENA_2', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('EDIT_SUMM', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, MEMO_PARAM) VALUES ('NAME_CLIENT', 0, '');
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('NUMBER_ZAKAZ', 0);
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('NAME_RUB', 'руб.');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('NAME_KOP', 'коп.');
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('ROD', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('N_TRACK', 2);

/* Rows an upgraded database gains on its way to version 59. */
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('DAYS', 60);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('PERIOD', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('LS_ONLY_CARD', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('MY_ZAKAZ', 1);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('print_del_str', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('del_str_ns', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('my_language', 0);
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, STRING_PARAM) VALUES ('nacenka', 0, ' Без наценки');
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('timealarm', 5);

/* Texts of the direct-printing layouts of the bill and the menu.  Memo
   lines are separated by CR LF; the business name and addresses are
   placeholders for the installation to replace. */
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('DisZakNac', 'Наценка:');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('DisZakSkid', 'Скидка:');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('DisZakItog', 'ИТОГО:');
INSERT INTO MY_PARAM (NAME_PARAM, MEMO_PARAM) VALUES ('DisZakHead', 'Название предприятия');
INSERT INTO MY_PARAM (NAME_PARAM, MEMO_PARAM) VALUES ('DisZakTail',
  '                            = С П А С И Б О =' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'www.example.ru' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'телефон администрации: X-XXX-XXX');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('DisZakTab',
  'N   Наименование                                 К-во     Цена       Сумма');
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('DisZakTabE', 1);
INSERT INTO MY_PARAM (NAME_PARAM, MEMO_PARAM) VALUES ('DisMenuHead',
  'Название предприятия' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  '' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  '' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  '                                                              М Е Н Ю');
INSERT INTO MY_PARAM (NAME_PARAM, MEMO_PARAM) VALUES ('DisMenuTail',
  '' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  '                                                     Приятного аппетита' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  '' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'телефон администрации: Х-ХХХ-ХХХ' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'www.example.ru' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'info@example.ru');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('DisMenuTab',
  'Наименование                                                                                Выход          Цена');

/* The template lists; their templates are added by the template editor or
   an import. */
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (1, 'Печать меню');
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (2, 'Печать заказа со скидкой');
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (3, 'Печать заказа без скидки');
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (4, 'Статистика лицевых счетов');
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (5, 'Итоги смен');
INSERT INTO PRINT_SPISOK (KOD_SPISOK, NAME_SPISOK) VALUES (6, 'Печать секций');
