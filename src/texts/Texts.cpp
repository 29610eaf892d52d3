// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Texts.h"

#include <iterator>

namespace tamers2 {

namespace {

// Kept in the declared order of TextId; the static_assert below checks the count.
const char *const kTexts[] = {
    "Тамерс2 - Конфигуратор",                              // WindowCaption
    "Ошибка",                                              // ErrorCaption
    "Ошибка чтения файла",                                 // FileReadError
    "Ошибка записи файла",                                 // FileWriteError
    "Ошибка открытия порта",                               // PortOpenError
    "Прибор не отвечает",                                  // DeviceNoAnswer
    "Порт",                                                // PortLabel
    "Прибор",                                              // DeviceLabel
    "Остановить",                                          // Stop
    "Читать из файла",                                     // OpenFromFile
    "Сохранить в файл",                                    // SaveToFile
    "Читать из прибора",                                   // ReadFromDevice
    "Записать в прибор",                                   // WriteToDevice
    "Время в приборе",                                     // DeviceTimeLabel
    "Сохранить полный снимок",                             // SaveFullSnapshot
    "Сделать полный снимок прибора",                       // TakeFullSnapshot
    "Установить время",                                    // SetTime
    "Действие не завершено",                               // ActionNotCompleted
    "Время и дата установлены",                            // TimeAndDateSet
    "Версия прибора не поддерживает это действие",         // VersionNotSupported
    " не существует в этой версии прибора",                // ParamMissingTail
    "№ ст",                                                // RowNumberTitle
    "  Текст",                                             // TextColumnTitle
    "Параметр",                                            // Parameter
    "файлы для печати",                                    // PrintFilesFilter
    "файлы внешней индикации",                             // IndicatorFilesFilter
    "двоичные файлы",                                      // BinaryFilesFilter
    "текстовые файлы",                                     // TextFilesFilter
    "Версия программы",                                    // ProgramVersionLabel
    "копий",                                               // CopiesLabel
    "пустых строк в конце",                                // BlankLinesEndLabel
    "пустых строк в начале",                               // BlankLinesStartLabel
    "Общие",                                               // TabMainCaption
    "Печать",                                              // TabPrintCaption
    "Внеш.инд",                                            // TabExtIndCaption
    "Измерения",                                           // TabLastMeasCaption
    "Общая информация",                                    // GeneralInfoGroup
    "Настройка внешней индикации",                         // ExtIndGroup
    "№ гр.",                                               // GroupNumberTitle
    "Температура",                                         // Temperature
    "Жир",                                                 // Fat
    "СОМО",                                                // Somo
    "Плотность",                                           // Density
    "Белок",                                               // Protein
    "Доб.вода",                                            // AddedWater
    "Лактоза",                                             // Lactose
    "Соли",                                                // Salts
    "СМО",                                                 // Smo
    "Т.замерзания",                                        // FreezingPoint
    "Ст.гомогенизации",                                    // Homogenization
    "Вых.сигнал",                                          // OutputSignal
    "Время",                                               // TimeTitle
    "Дата",                                                // DateTitle
    "<Измерение>",                                         // PrintMeasurement
    "<Температура>",                                       // PrintTemperature
    "<Жир>",                                               // PrintFat
    "<СОМО>",                                              // PrintSomo
    "<Плотность>",                                         // PrintDensity
    "<Белок>",                                             // PrintProtein
    "<Доб.вода>",                                          // PrintAddedWater
    "<Лактоза>",                                           // PrintLactose
    "<Соли>",                                              // PrintSalts
    "<СМО>",                                               // PrintSmo
    "<Т.замерзания>",                                      // PrintFreezingPoint
    "<Ст.гомогенизации>",                                  // PrintHomogenization
    "<Вых.сигнал>",                                        // PrintOutputSignal
    "<Конец чека>",                                        // PrintEndMark
    "Шаблон чека не помещается в память прибора, строка ", // TemplateDoesNotFit
    "Нет прав на порт: добавьте пользователя в группу dialout "
    "(sudo usermod -aG dialout $USER) и войдите в систему заново",                           // PortPermissionHint
    "осталось",                                                                              // TimeLeft
    "Имитатор прибора",                                                                      // SimulatedInstrument
    "пример",                                                                                // ExampleValuesLabel
    "В приборе теперь частично записанный шаблон чека: запишите его снова",                  // PartlyWrittenReceipt
    "В приборе теперь частично записанные настройки внешней индикации: запишите их снова",   // PartlyWrittenIndicators
    "Действие остановлено оператором",                                                       // StoppedByOperator
    "Файл %1 — не шаблон чека, записанный программой; ничего не загружено",                  // NotReceiptFile
    "В файле %1 нет настроек внешней индикации, записанных программой; ничего не загружено", // NotIndicatorFile
    "Файл %1 — не таблица измерений, сохранённая программой; в историю ничего не добавлено", // NotMeasurementTable
    "Файл %1, строка %2: не таблица измерений, сохранённая программой; в историю ничего не добавлено", // NotMeasurementTableLine
    "В снимке %1 нет архива измерений; "
    "в историю ничего не добавлено",                     // SnapshotWithoutArchive
    "Файл %1 не подходит: нужен файл с расширением .%2", // WrongFileSuffix
    "Запись в прибор не завершена. Прервать?",           // CloseDuringWrite
    "Ни в одной строке нет метки <Конец чека>: в прибор уйдут все 49 строк, "
    "пустые тоже. Продолжить?",                                                       // NoEndMarkWarning
    "Символ «%1» нельзя напечатать: его нет в кодовой странице 866",                  // CharNotInOem
    "Номер прибора: целое число от 0 до 65535",                                       // DeviceNumberRange
    "Введите номер прибора: целое число от 0 до 65535",                               // DeviceNumberEmpty
    "Порт %1 не найден: проверьте, что кабель подключён, и выберите порт заново",     // PortMissingDetail
    "Порт %1 занят другой программой: закройте её и повторите",                       // PortBusyDetail
    "Нет прав на порт %1",                                                            // PortDeniedDetail
    "Порт %1 не открылся",                                                            // PortNotOpenedDetail
    "Прибор № %1 не ответил на порту %2: проверьте кабель, порт и номер прибора",     // NoAnswerDetail
    "На порту %1 ответил прибор № %2, а не № %3: проверьте номер прибора",            // WrongDeviceDetail
    "Связь на порту %1 прервалась во время обмена с прибором № %2: проверьте кабель", // LineBrokenDetail
    "Прибор № %1 на порту %2 дал неверный ответ",                                     // BadReplyDetail
    "Прибор № %1 на порту %2 подтвердил не те байты, что ему были посланы",           // WrongWriteEchoDetail
    "Шаблон чека записан в прибор № %1 (%2)",                                         // ReceiptWrittenStatus
    "Настройки внешней индикации записаны в прибор № %1 (%2)",                        // IndicatorsWrittenStatus
    "Шаблон чека прочитан из прибора № %1 (%2)",                                      // ReceiptReadStatus
    "Настройки внешней индикации прочитаны из прибора № %1 (%2)",                     // IndicatorsReadStatus
    "Версия программы прочитана из прибора № %1 (%2)",                                // VersionReadStatus
    "Измерения прочитаны из прибора № %1 (%2)",                                       // ArchiveReadStatus
    "Полный снимок прочитан из прибора № %1 (%2)",                                    // SnapshotReadStatus
    "%1 за %2 с",                                                                     // BytesInTime
    "прибор № %1 (%2)",                                                               // DeviceAndPort
    "Время и дата установлены в приборе № %1 (%2)",                                   // TimeSetStatus
    "Сохранено в файл %1",                                                            // FileSavedStatus
    "Прочитано из файла %1",                                                          // FileOpenedStatus
    "Журнал",                                                                         // LogButton
    "Найти прибор",                                                                   // FindDevice
    "Поиск прибора",                                                                  // FindDeviceTitle
    "Номера с",                                                                       // ScanNumbersFrom
    "по",                                                                             // ScanNumbersTo
    "Искать",                                                                         // ScanStart
    "Номер",                                                                          // ScanNumberTitle
    "Код версии",                                                                     // ScanVersionTitle
    "Версия программы",                                                               // ScanVersionTextTitle
    "Опрошено",                                                                       // ScanAsked
    "из",                                                                             // ScanOf
    "Ни один номер не ответил",                                                       // ScanNothingFound
    "Выберите прибор двойным щелчком или кнопкой «Выбрать»",                          // ScanChooseHint
    "Выбрать",                                                                        // ScanChoose
    "Закрыть",                                                                        // ScanClose
    "Номер прибора можно узнать кнопкой «Найти прибор»",                              // ScanHint
    "Открыть снимок…",                                                                // OpenSnapshot
    "Восстановить…",                                                                  // RestoreCommand
    "Восстановить в прибор",                                                          // RestoreCaption
    "Резервные копии, сохранённые перед каждой записью, или снимок из файла",         // RestoreHint
    "Снимок из файла…",                                                               // RestoreFromSnapshot
    "Время",                                                                          // RestoreColumnTime
    "№ прибора",                                                                      // RestoreColumnDevice
    "Порт",                                                                           // RestoreColumnPort
    "Код версии",                                                                     // RestoreColumnVersion
    "Страница",                                                                       // RestoreColumnPage
    "Шаблон чека",                                                                    // RestoreReceipt
    "Внешняя индикация",                                                              // RestoreIndicators
    "Установить время прибора",                                                       // RestoreSetClock
    "Восстановить",                                                                   // RestoreStart
    "Восстановить из: %1",                                                            // RestoreSourceShown
    "снимок",                                                                         // SnapshotShown
    "Снимок",                                                                         // SnapshotTakenLabel
    "%1, файл от %2",                                                                 // SnapshotTakenValue
    "Открыт снимок %1 от %2, версия программы %3",                                    // SnapshotOpenedStatus
    "спешит на %1",                                                                   // ClockAhead
    "отстаёт на %1",                                                                  // ClockBehind
    "идёт точно",                                                                     // ClockOnTime
    "%1 с",                                                                           // DurationSeconds
    "%1 мин %2 с",                                                                    // DurationMinutes
    "%1 ч %2 мин",                                                                    // DurationHours
    "%1 сут. %2 ч",                                                                   // DurationDays
    "Выбран прибор № %1 на порту %2, код версии %3",                                  // ScanChosenStatus
    "О программе",                                                                    // AboutProgram
    "Версия конфигуратора",                                                           // AboutVersion

    "Сравнить…",                                                            // CompareWith
    "снимки и файлы страниц",                                               // CompareFilesFilter
    "Сравнение: %1",                                                        // CompareTitle
    "В окне",                                                               // CompareWindowSide
    "Что",                                                                  // CompareWhat
    "Окно и файл %1 не содержат ни одной общей области: сравнивать нечего", // CompareNothingInCommon
    "Окно и файл %1 совпадают во всём, что есть у обоих",                   // CompareAgreeStatus
    "Окно и файл %1 различаются: %2",                                       // CompareDifferStatus
    "совпадает",                                                            // CompareAgree
    "нет",                                                                  // CompareNotHeld
    "Версия программы",                                                     // CompareVersionText
    "Часы прибора",                                                         // CompareClock
    "Чек",                                                                  // CompareReceipt
    "строк: %1",                                                            // CompareReceiptLines
    "строка %1 добавлена",                                                  // CompareRowAdded
    "строка %1 удалена",                                                    // CompareRowRemoved
    "строка %1 изменена",                                                   // CompareRowChanged
    "различается байтов, не видимых на странице: %1",                       // CompareHiddenBytes
    "Внешние индикаторы",                                                   // CompareIndicators
    "Индикатор %1",                                                         // CompareIndicator
    "не задан",                                                             // CompareNoParameter
    "Архив измерений",                                                      // CompareArchive
    "поля",                                                                 // CompareArchiveFields
    "записей в кольце",                                                     // CompareArchiveRing
    "последняя запись",                                                     // CompareArchiveLast
    "архива нет",                                                           // CompareArchiveNone
    "различается записей: %1",                                              // CompareRecordsDiffer
    "записи не сопоставить: поля различаются",                              // CompareRecordsNotSet
    "Остальная память",                                                     // CompareMemory
    "адреса %1–%2",                                                         // CompareAddresses
    "различается: %1",                                                      // CompareBytesDiffer
    "только здесь: %1",                                                     // CompareOnlyHere
    "Взять в редактор",                                                     // CompareTake
    "Страница «%1» из файла %2 взята в редактор",                           // CompareTakenStatus

    "Свободная программа: GNU GPL версии 3 или любой более поздней",                  // AboutLicense
    "Построена на Qt %1 (GNU LGPL 3; Qt Charts — GNU GPL 3)",                         // AboutQt
    "Тексты лицензий",                                                                // AboutLicenseTexts
    "копия",                                                                          // CopyOne
    "копии",                                                                          // CopiesFew
    "Чек",                                                                            // ReceiptPreviewTitle
    "32 знака (58 мм)",                                                               // PaperWidth32
    "42 знака (80 мм)",                                                               // PaperWidth42
    "48 знаков (80 мм)",                                                              // PaperWidth48
    "Печать пробного чека…",                                                          // PrintTestReceipt
    "Пробный чек",                                                                    // TestReceiptTitle
    "Строка длиннее бумаги: %1 зн. при ширине %2 зн.",                                // LineTooWide
    "Вставить строку",                                                                // InsertRow
    "Удалить строки",                                                                 // DeleteRows
    "Переместить вверх",                                                              // MoveRowsUp
    "Переместить вниз",                                                               // MoveRowsDown
    "Копировать строки",                                                              // CopyRows
    "Вставить скопированные строки",                                                  // PasteRows
    "Отменить",                                                                       // UndoEdit
    "Повторить",                                                                      // RedoEdit
    "Нет места для новых строк: в шаблоне не больше 49 строк",                        // NoRoomForRows
    "Строки от метки <Конец чека> вниз не печатаются: вставьте строку выше (Insert)", // RowBelowEndMark
    "Страница не меняется, пока идёт обмен с прибором",                               // PageInTransfer
    "%1/%2",                                                                          // ColumnCounter
    "Таблица",                                                                        // ShowTable
    "График",                                                                         // ShowChart
    "без второго",                                                                    // NoSecondColumn
    "Сохранить график…",                                                              // SaveChart
    "изображения PNG или SVG",                                                        // ImageFilesFilter
    "Нет измерений для графика",                                                      // NothingToChart
    "График сохранён в файл %1",                                                      // ChartSavedStatus
    "%1 — %2",                                                                        // ChartCaption
    "с %1 по %2",                                                                     // ChartPeriod
    "Измерение № %1",                                                                 // ChartMeasurementNumber
    "Индикатор %1",                                                                   // IndicatorLabel
    "не прочитано",                                                                   // IndicatorNotRead
    "Сервер порта %1 не найден: проверьте имя или адрес сервера",                     // HostNotFoundDetail
    "Сервер порта %1 отказал в соединении: проверьте номер порта и что линию не "
    "занимает другая программа",                                         // ConnectionRefusedDetail
    "Сервер порта %1 не отвечает: проверьте адрес, сеть и сам сервер",   // ServerSilentDetail
    "Сервер порта %1 закрыл соединение во время обмена с прибором № %2", // ServerClosedDetail
    "Сервер порта %1 не принял настройки линии (9600 бит/с, 8 бит, нечётность, "
    "1 стоповый бит, без управления потоком): проверьте, что это сервер RFC 2217", // SettingsRefusedDetail
    "Сетевой порт (%1): сервер %2, порт %3",                                       // NetworkPortToolTip
    "Сетевой порт…",                                                               // NetworkPortEntry
    "Адрес сетевого порта: tcp://сервер:порт или rfc2217://сервер:порт (порт от 1 до 65535). Enter — добавить, Esc — "
    "отменить",                             // NetworkPortFieldHint
    "Номер сетевого порта — от 1 до 65535", // NetworkPortNumberRange
    "Убрать %1 из списка",                  // NetworkPortRemove
    "Сетевой порт %1 убран из списка",      // NetworkPortRemovedStatus

    // The measurement history.
    "Прибор",                                                                      // HistoryInstrumentTitle
    "№ прибора",                                                                   // HistoryNumberTitle
    "Прибор № %1 (%2)",                                                            // HistoryInstrumentName
    "Измерения прочитаны, но в историю не добавлены",                              // HistoryNotMerged
    "История измерений недоступна: в системе нет драйвера базы данных SQLite",     // HistoryDriverMissing
    "Не удалось открыть или создать файл истории %1: папка недоступна для записи", // HistoryCannotCreate
    "Файл истории %1 повреждён. Он оставлен как есть; можно начать "
    "новую историю, а старый файл останется рядом",                            // HistoryDamaged
    "Файл истории %1 занят другой программой: повторите позже",                // HistoryLocked
    "Нет места на диске для файла истории %1",                                 // HistoryDiskFull
    "Файл истории %1 доступен только для чтения",                              // HistoryReadOnly
    "Файл истории %1 записан более новой версией программы",                   // HistoryTooNew
    "Ошибка файла истории %1",                                                 // HistoryFailed
    "Файл %1 — не история измерений этой программы; он оставлен как есть",     // HistoryNotHistory
    "Общая история недоступна: в системе нет драйвера базы данных PostgreSQL", // HistoryServerDriverMissing
    "Сервер истории %1 недоступен: проверьте адрес, сеть и сам сервер. Измерения сохранены "
    "на этом компьютере и будут переданы позже", // HistoryServerUnreachable
    "Сервер истории %1 не принял вход: проверьте пользователя, базу данных и пароль "
    "в файле паролей PostgreSQL", // HistoryServerLoginRefused
    "У пользователя нет прав на таблицы истории на сервере %1: обратитесь к администратору "
    "сервера",                                                                     // HistoryServerNotPermitted
    "Сервер истории %1 не поддерживает шифрование (TLS), а настройка требует его", // HistoryServerTlsUnavailable
    "Сервер истории %1 не отвечает: соединение принято, но ответа нет (сервер остановлен или "
    "перегружен). Измерения сохранены на этом компьютере и будут переданы позже", // HistoryServerNoAnswer
    "Сертификат сервера истории %1 выдан для другого имени: укажите имя сервера так, как оно "
    "записано в его сертификате", // HistoryServerCertificateNotForHost
    "Сертификат сервера истории %1 нечем проверить: нет файла корневого сертификата "
    "лаборатории %2", // HistoryServerRootCertificateMissing
    "Сертификату сервера истории %1 нет доверия: он не подписан сертификатом из файла "
    "%2", // HistoryServerCertificateUntrusted
    "Файл паролей %1 не используется: его могут прочесть другие пользователи, а PostgreSQL "
    "требует права 0600. Выполните: chmod 600 %1",                                 // HistoryServerPasswordFileIgnored
    "Сервер истории %1 занят передачей с другого компьютера: повторите позже",     // HistoryServerLocked
    "На сервере истории %1 нет места",                                             // HistoryServerDiskFull
    "История на сервере %1 записана более новой версией программы",                // HistoryServerTooNew
    "Ошибка сервера истории %1",                                                   // HistoryServerFailed
    "Ждут передачи на сервер: %1",                                                 // HistoryPendingPush
    "История",                                                                     // TabHistoryCaption
    "Все приборы",                                                                 // HistoryAllInstruments
    "№ %1, порт %2",                                                               // HistoryInstrumentDetail
    "Период",                                                                      // HistoryPeriodLabel
    "сегодня",                                                                     // HistoryPeriodToday
    "неделя",                                                                      // HistoryPeriodWeek
    "месяц",                                                                       // HistoryPeriodMonth
    "всё",                                                                         // HistoryPeriodAll
    "с – по",                                                                      // HistoryPeriodBetween
    "Записей нет",                                                                 // HistoryNoRecords
    "Записей: %1, с %2 по %3",                                                     // HistoryRecordsSpan
    "Начало периода (%1) позже его конца (%2): поменяйте даты местами",            // HistoryRangeReversed
    "Прибор № %1 теперь называется «%2»",                                          // HistoryRenamedStatus
    "На сервер %1 передано записей: %2, из них новых: %3",                         // HistoryServerPushed
    "без даты: %1",                                                                // HistoryUndatedRecords
    "Добавлять прочитанные измерения в историю",                                   // HistoryMergeSetting
    "Читать новые измерения автоматически, каждые",                            // HistoryAutoRead
    "мин",                                                                     // HistoryAutoReadMinutes
    "таблицы CSV или текстовые файлы",                                             // HistoryFilesFilter
    "снимки памяти и таблицы измерений",                                           // HistoryImportFilter
    "История пополнена из прибора № %1 (%2)",                                      // HistorySyncStatus
    "новых записей: %1",                                                           // HistoryNewRecords
    "возможно, потеряны измерения: %1",                                            // HistoryGapFound
    "с %1 по %2, не менее %3 зап.",                                                // HistoryGapSpan
    "время неизвестно",                                                            // HistoryGapTimeUnknown
    "Пропуски в измерениях: %1",                                                   // HistoryGaps
    "Последнее чтение: %1",                                                        // HistoryHealthRead
    "Прибор ещё не читался",                                                       // HistoryHealthNeverRead
    "последний сбой %1: %2",                                                       // HistoryHealthFailure
    "часы прибора: %1 с",                                                          // HistoryHealthClock
    "измерений в сутки: %1",                                                       // HistoryHealthPerDay
    "Файл %1 добавлен в историю, новых записей: %2; "
    "записи отнесены к прибору № %3", // HistoryImportedStatus
    "Файл %1 добавлен в историю, новых записей: %2; "
    "записи отнесены к приборам № %3",                                             // HistoryImportedMany
    "Начать новую историю? Повреждённый файл останется рядом под именем с датой.", // HistoryStartNewQuestion
    "Начата новая история; повреждённый файл сохранён как %1",                     // HistoryMovedAside
    "Повреждённый файл истории %1 не удалось переименовать: он оставлен как есть", // HistoryNotMovedAside
    "Файл истории %1 не повреждён: он оставлен как есть",                          // HistoryNotDamaged
    "В приборе № %1 (%2) нет архива измерений",                                    // HistoryNoArchive
    "Сервер %1: ждут отправки %2",                                                 // HistoryServerState
    "Сервер…",                                                                     // HistoryServerButton
    "Сервер истории",                                                              // HistoryServerDialogTitle
    "Измерения всегда сохраняются на этом компьютере и передаются на сервер PostgreSQL "
    "лаборатории, как только он доступен; на странице «История» тогда видна история всех "
    "приборов лаборатории.",                        // HistoryServerIntro
    "Сервер (имя или адрес)",                       // HistoryServerHost
    "Порт",                                         // HistoryServerPort
    "База данных",                                  // HistoryServerDatabase
    "Пользователь",                                 // HistoryServerUser
    "Шифрование",                                   // HistoryServerTls
    "если сервер поддерживает",                     // HistoryServerTlsPrefer
    "обязательно",                                  // HistoryServerTlsRequire
    "обязательно, с проверкой сертификата сервера", // HistoryServerTlsVerifyFull
    "Пароль программа не хранит: он берётся из файла паролей PostgreSQL %1, строка "
    "«сервер:порт:база:пользователь:пароль».",          // HistoryServerPasswordNote
    "Проверить связь",                                  // HistoryServerCheck
    "Проверка связи с сервером…",                       // HistoryServerChecking
    "Связь с сервером %1 есть, таблицы истории готовы", // HistoryServerCheckOk
    "Без сервера",                                      // HistoryServerClear
    "Пароль",                                           // HistoryServerPassword
    "Записать в файл паролей",                          // HistoryServerWritePassword
    "Пароль для %1 записан в файл паролей %2",          // HistoryServerPasswordWritten
    "Не удалось записать файл паролей %1",              // HistoryServerPasswordNotWritten
    "Отправить сейчас",                                 // HistoryServerPushNow
    "Эта сборка программы хранит историю только на этом компьютере: в ней нет драйвера "
    "PostgreSQL",                                                         // HistoryServerLocalOnly
    "Измерения не переданы на сервер",                                    // HistoryServerNotPushed
    "Показана история этого компьютера",                                  // HistoryServerShownLocal
    "Измерения не переданы на сервер, показана история этого компьютера", // HistoryServerNotPushedShownLocal
    "Отчёт за период",                                                    // ReportTitle
    "Период",                                                             // ReportPeriodLabel
    "вся история",                                                        // ReportWholeHistory
    "Группа",                                                             // ReportGroupColumn
    "Дата",                                                               // ReportDayColumn
    "Прибор",                                                             // ReportInstrumentColumn
    "Название",                                                           // ReportNameColumn
    "Проб",                                                               // ReportCountColumn
    "Среднее",                                                            // ReportMeanColumn
    "Мин.",                                                               // ReportMinColumn
    "Макс.",                                                              // ReportMaxColumn
    "СКО",                                                                // ReportSdColumn
    "Итого",                                                              // ReportTotalRow
    "без номера",                                                         // ReportNoGroup
    "Стр.",                                                               // ReportPageLabel
    "День и группа",                                                      // ReportDayAndGroup
    "Печать…",                                                            // ReportPrint
    "Сохранить PDF…",                                                     // ReportSavePdf
    "файлы PDF",                                                          // ReportPdfFilter
    "Вне пред.",                                                          // ReportOutsideColumn
    "Значения вне пределов качества",                                     // ReportOutsideTitle
    "Все значения в пределах качества",                                   // ReportNoneOutside
    "Время",                                                              // ReportTimeColumn
    "Показатель",                                                         // ReportQuantityColumn
    "Значение",                                                           // ReportValueColumn
    "Предел",                                                             // ReportBoundColumn
    "вне пределов: %1",                                                   // ReportOutsideRecords
    "Пропуск в измерениях",                                               // ReportChartGap
    "Отчёт…",                                                             // HistoryReportButton
    "Вне предела: %1",                                                    // HistoryOutsideLimit
    "не менее %1",                                                        // HistoryLimitLower
    "не более %1",                                                        // HistoryLimitUpper
    "Группы…",                                                            // HistoryGroupsButton
    "Группы проб",                                                        // HistoryGroupsCaption
    "контрольное молоко",                                                 // HistoryGroupControl
    "Пределы…",                                                           // HistoryLimitsButton
    "Пределы качества",                                                   // HistoryLimitsCaption
    "Не менее",                                                           // HistoryLimitsLowerColumn
    "Не более",                                                           // HistoryLimitsUpperColumn
    "%1: «%2» — не число",                                                // HistoryLimitNotNumber
    "%1: нижний предел больше верхнего",                                  // HistoryLimitsCrossed
    "Ни в одной строке нет метки <Конец чека>: в файл войдут все 49 строк, "
    "пустые тоже. Сохранить?",                            // NoEndMarkSaveWarning
    "Файл %1 не найден",                                  // FileNotFoundDetail
    "Папка для файла %1 не найдена",                      // FolderNotFoundDetail
    "%1 — не файл, а папка или устройство",               // NotRegularFileDetail
    "Нет прав на чтение файла %1",                        // NoReadPermissionDetail
    "Нет прав на запись файла %1: выберите другую папку", // NoWritePermissionDetail
    "Файл %1 не записан: на диске не хватило места или файл превысил допустимый размер; "
    "прежний файл не изменён",                                                          // DiskFullDetail
    "В файле %1 всего %2, а нужно не меньше %3",                                        // FileTooShortDetail
    "Файл %1 слишком велик: %2, а можно не больше %3",                                  // FileTooLongDetail
    "Не удалось прочитать файл %1",                                                     // FileReadFailedDetail
    "Не удалось записать файл %1; прежний файл не изменён",                             // FileWriteFailedDetail
    "Ответил %1",                                                                       // ScanAnsweredOne
    "Ответили %1",                                                                      // ScanAnsweredMany
    "Порт не выбран: выберите порт в списке «Порт» вверху окна",                        // NoPortChosen
    "Таблица пуста: сохранять нечего",                                                  // NothingToSave
    "запрошено повторно: %1",                                                           // RetriesCount
    "шаг",                                                                              // StepOne
    "шага",                                                                             // StepsFew
    "шагов",                                                                            // StepsMany
    "байт",                                                                             // ByteOne
    "байта",                                                                            // BytesFew
    "байт",                                                                             // BytesMany
    "прибор",                                                                           // InstrumentOne
    "прибора",                                                                          // InstrumentsFew
    "приборов",                                                                         // InstrumentsMany
    "В строке %1 есть управляющий символ, который оборвал бы шаблон чека",              // TemplateControlChar
    "Записать шаблон чека в прибор № %1 (%2)? Текущий шаблон в приборе будет заменён.", // WriteReceiptQuestion
    "Записать настройки внешней индикации в прибор № %1 (%2)? Текущие настройки в приборе будут заменены.", // WriteIndicatorsQuestion
    "Остановить запись? В приборе останется частично записанный шаблон чека.", // StopReceiptWriteQuestion
    "Остановить запись? В приборе останутся частично записанные настройки внешней индикации.", // StopIndicatorsWriteQuestion
    "Шаблон чека изменён и не сохранён.",                                                      // ReceiptChanged
    "Настройки внешней индикации изменены и не сохранены.",                                    // IndicatorsChanged
    "Сохранить изменения?",                                                                    // SaveChangesQuestion
    "Сохранить",                                                                               // SaveButton
    "Не сохранять",                                                                            // DontSaveButton
    "Отмена",                                                                                  // CancelButton
    "записано и проверено",                                                                    // WrittenAndVerified
    "Проверка записи: по адресу %1 прибор № %2 (%3) хранит %4, а записано %5",                 // VerifyMismatchDetail
    "Записать снова?",                                                                         // WriteAgainQuestion
    "Передано байт: %1 из %2, остановка на адресе %3",                                         // BytesMovedDetail
    "Запись в прибор",                                                                         // WriteSettingsGroup
    "Спрашивать перед каждой записью (первая запись сеанса спрашивает всегда)",                // AskBeforeEveryWrite
    "Проверять записанное чтением",                                                            // VerifyAfterWrite
    "В прибор ушло бы не то, что в файле (адрес %1): ничего не записано",                      // WriteDiffersFromFile
    "Сначала будет прочитано, что прибор хранит сейчас, для резервной копии (около %1 с).", // BackupReadFirst
    "Резервная копия не сохранена: ничего не записано",                                     // BackupNotKept
    "Папка",                                                                                // QtFolder
    "Папка с файлами",                                                                      // QtFileFolder
    "Файл",                                                                                 // QtFile
    "Диск",                                                                                 // QtDrive
    "Ярлык",                                                                                // QtShortcut
    "Псевдоним",                                                                            // QtAlias
    "Неизвестно",                                                                           // QtUnknown
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(TextId::Count), "every TextId needs exactly one text");

} // namespace

QString Text(TextId id)
{
    const auto index = static_cast<std::size_t>(id);
    Q_ASSERT(index < std::size(kTexts));
    return QString::fromUtf8(kTexts[index]);
}

QString ParamMissingMessage(const QString &name)
{
    return Text(TextId::Parameter) + QLatin1Char(' ') + name + Text(TextId::ParamMissingTail);
}

QString ParamMissingEnglish(const QString &name)
{
    return QStringLiteral("the parameter %1 does not exist in this version of the instrument").arg(name);
}

NounForm NounFormAfter(qint64 number)
{
    const qint64 magnitude = number < 0 ? -(number % 100) : number % 100;
    const qint64 last = magnitude % 10;
    if (magnitude >= 11 && magnitude <= 14)
        return NounForm::Many;
    if (last == 1)
        return NounForm::One;
    if (last >= 2 && last <= 4)
        return NounForm::Few;
    return NounForm::Many;
}

QString Counted(qint64 number, CountedNoun noun)
{
    struct Forms
    {
        TextId one, few, many;
    };
    Forms forms{TextId::CopyOne, TextId::CopiesFew, TextId::CopiesLabel};
    switch (noun) {
    case CountedNoun::Copy:
        break;
    case CountedNoun::Byte:
        forms = {TextId::ByteOne, TextId::BytesFew, TextId::BytesMany};
        break;
    case CountedNoun::Instrument:
        forms = {TextId::InstrumentOne, TextId::InstrumentsFew, TextId::InstrumentsMany};
        break;
    case CountedNoun::Step:
        forms = {TextId::StepOne, TextId::StepsFew, TextId::StepsMany};
        break;
    }
    TextId word = forms.many;
    switch (NounFormAfter(number)) {
    case NounForm::One:
        word = forms.one;
        break;
    case NounForm::Few:
        word = forms.few;
        break;
    case NounForm::Many:
        break;
    }
    return QString::number(number) + QLatin1Char(' ') + Text(word);
}

QString CopiesLine(int copies) { return QStringLiteral("× ") + Counted(copies, CountedNoun::Copy); }

} // namespace tamers2
