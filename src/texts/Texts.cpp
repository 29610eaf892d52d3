// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Texts.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <iterator>

namespace tamers2 {

namespace {

// The table's Russian and, for the one word English splits, a disambiguation.
// Marked for lupdate, which writes them into translations/tamers2_*.ts.
struct Entry
{
    // The Russian text in UTF-8, which is also the key its translation is looked up by. Changing
    // even one character here cuts the row off from its translation, and the Russian text is shown
    // in every language until the translation files follow. Rows with the same text and no
    // disambiguation, such as the three that read "Порт", share one key and so one translation.
    // The pointer refers to a string literal; nothing is owned or freed.
    const char *source;
    // The second part of the lookup key, null where the source text is enough. BytesMany is the
    // one row that sets it: its Russian text "байт" is spelled like that of ByteOne, and without
    // the extra words the singular and the plural could not be translated differently.
    // QT_TRANSLATE_NOOP3 expands to a braced pair of text and disambiguation, which is why that
    // row has no braces of its own.
    const char *disambiguation = nullptr;
};

// Consulted in this source by Counted alone, to choose between the English and the Russian way of
// counting. It does not select translations: those come from the translators installed in the
// application. The two have to agree, or a word of one language is chosen by the rule of the
// other. With English set and no translator installed, for example, 2 copies would read "2 копий".
// It is a plain variable without a lock, so set it before other threads make texts.
TextLanguage g_language = TextLanguage::Russian;

// Kept in the declared order of TextId; the static_assert below checks the count.
const Entry kTexts[] = {
    {QT_TRANSLATE_NOOP("tamers2", "Тамерс2 - Конфигуратор")},                              // WindowCaption
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка")},                                              // ErrorCaption
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка чтения файла")},                                 // FileReadError
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка записи файла")},                                 // FileWriteError
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка открытия порта")},                               // PortOpenError
    {QT_TRANSLATE_NOOP("tamers2", "Прибор не отвечает")},                                  // DeviceNoAnswer
    {QT_TRANSLATE_NOOP("tamers2", "Порт")},                                                // PortLabel
    {QT_TRANSLATE_NOOP("tamers2", "Прибор")},                                              // DeviceLabel
    {QT_TRANSLATE_NOOP("tamers2", "Остановить")},                                          // Stop
    {QT_TRANSLATE_NOOP("tamers2", "Читать из файла")},                                     // OpenFromFile
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить в файл")},                                    // SaveToFile
    {QT_TRANSLATE_NOOP("tamers2", "Читать из прибора")},                                   // ReadFromDevice
    {QT_TRANSLATE_NOOP("tamers2", "Записать в прибор")},                                   // WriteToDevice
    {QT_TRANSLATE_NOOP("tamers2", "Время в приборе")},                                     // DeviceTimeLabel
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить полный снимок")},                             // SaveFullSnapshot
    {QT_TRANSLATE_NOOP("tamers2", "Сделать полный снимок прибора")},                       // TakeFullSnapshot
    {QT_TRANSLATE_NOOP("tamers2", "Установить время")},                                    // SetTime
    {QT_TRANSLATE_NOOP("tamers2", "Действие не завершено")},                               // ActionNotCompleted
    {QT_TRANSLATE_NOOP("tamers2", "Время и дата установлены")},                            // TimeAndDateSet
    {QT_TRANSLATE_NOOP("tamers2", "Версия прибора не поддерживает это действие")},         // VersionNotSupported
    {QT_TRANSLATE_NOOP("tamers2", " не существует в этой версии прибора")},                // ParamMissingTail
    {QT_TRANSLATE_NOOP("tamers2", "№ ст")},                                                // RowNumberTitle
    {QT_TRANSLATE_NOOP("tamers2", "  Текст")},                                             // TextColumnTitle
    {QT_TRANSLATE_NOOP("tamers2", "Параметр")},                                            // Parameter
    {QT_TRANSLATE_NOOP("tamers2", "файлы для печати")},                                    // PrintFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "файлы внешней индикации")},                             // IndicatorFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "двоичные файлы")},                                      // BinaryFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "текстовые файлы")},                                     // TextFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "Версия программы")},                                    // ProgramVersionLabel
    {QT_TRANSLATE_NOOP("tamers2", "копий")},                                               // CopiesLabel
    {QT_TRANSLATE_NOOP("tamers2", "пустых строк в конце")},                                // BlankLinesEndLabel
    {QT_TRANSLATE_NOOP("tamers2", "пустых строк в начале")},                               // BlankLinesStartLabel
    {QT_TRANSLATE_NOOP("tamers2", "Общие")},                                               // TabMainCaption
    {QT_TRANSLATE_NOOP("tamers2", "Печать")},                                              // TabPrintCaption
    {QT_TRANSLATE_NOOP("tamers2", "Внеш.инд")},                                            // TabExtIndCaption
    {QT_TRANSLATE_NOOP("tamers2", "Измерения")},                                           // TabLastMeasCaption
    {QT_TRANSLATE_NOOP("tamers2", "Общая информация")},                                    // GeneralInfoGroup
    {QT_TRANSLATE_NOOP("tamers2", "Настройка внешней индикации")},                         // ExtIndGroup
    {QT_TRANSLATE_NOOP("tamers2", "№ гр.")},                                               // GroupNumberTitle
    {QT_TRANSLATE_NOOP("tamers2", "Температура")},                                         // Temperature
    {QT_TRANSLATE_NOOP("tamers2", "Жир")},                                                 // Fat
    {QT_TRANSLATE_NOOP("tamers2", "СОМО")},                                                // Somo
    {QT_TRANSLATE_NOOP("tamers2", "Плотность")},                                           // Density
    {QT_TRANSLATE_NOOP("tamers2", "Белок")},                                               // Protein
    {QT_TRANSLATE_NOOP("tamers2", "Доб.вода")},                                            // AddedWater
    {QT_TRANSLATE_NOOP("tamers2", "Лактоза")},                                             // Lactose
    {QT_TRANSLATE_NOOP("tamers2", "Соли")},                                                // Salts
    {QT_TRANSLATE_NOOP("tamers2", "СМО")},                                                 // Smo
    {QT_TRANSLATE_NOOP("tamers2", "Т.замерзания")},                                        // FreezingPoint
    {QT_TRANSLATE_NOOP("tamers2", "Ст.гомогенизации")},                                    // Homogenization
    {QT_TRANSLATE_NOOP("tamers2", "Вых.сигнал")},                                          // OutputSignal
    {QT_TRANSLATE_NOOP("tamers2", "Время")},                                               // TimeTitle
    {QT_TRANSLATE_NOOP("tamers2", "Дата")},                                                // DateTitle
    {QT_TRANSLATE_NOOP("tamers2", "<Измерение>")},                                         // PrintMeasurement
    {QT_TRANSLATE_NOOP("tamers2", "<Температура>")},                                       // PrintTemperature
    {QT_TRANSLATE_NOOP("tamers2", "<Жир>")},                                               // PrintFat
    {QT_TRANSLATE_NOOP("tamers2", "<СОМО>")},                                              // PrintSomo
    {QT_TRANSLATE_NOOP("tamers2", "<Плотность>")},                                         // PrintDensity
    {QT_TRANSLATE_NOOP("tamers2", "<Белок>")},                                             // PrintProtein
    {QT_TRANSLATE_NOOP("tamers2", "<Доб.вода>")},                                          // PrintAddedWater
    {QT_TRANSLATE_NOOP("tamers2", "<Лактоза>")},                                           // PrintLactose
    {QT_TRANSLATE_NOOP("tamers2", "<Соли>")},                                              // PrintSalts
    {QT_TRANSLATE_NOOP("tamers2", "<СМО>")},                                               // PrintSmo
    {QT_TRANSLATE_NOOP("tamers2", "<Т.замерзания>")},                                      // PrintFreezingPoint
    {QT_TRANSLATE_NOOP("tamers2", "<Ст.гомогенизации>")},                                  // PrintHomogenization
    {QT_TRANSLATE_NOOP("tamers2", "<Вых.сигнал>")},                                        // PrintOutputSignal
    {QT_TRANSLATE_NOOP("tamers2", "<Конец чека>")},                                        // PrintEndMark
    {QT_TRANSLATE_NOOP("tamers2", "Шаблон чека не помещается в память прибора, строка ")}, // TemplateDoesNotFit
    {QT_TRANSLATE_NOOP("tamers2", "Нет прав на порт: добавьте пользователя в группу dialout "
                                  "(sudo usermod -aG dialout $USER) и войдите в систему заново")}, // PortPermissionHint
    {QT_TRANSLATE_NOOP("tamers2", "осталось")},                                                    // TimeLeft
    {QT_TRANSLATE_NOOP("tamers2", "Имитатор прибора")}, // SimulatedInstrument
    {QT_TRANSLATE_NOOP("tamers2", "пример")},           // ExampleValuesLabel
    {QT_TRANSLATE_NOOP("tamers2",
                       "В приборе теперь частично записанный шаблон чека: запишите его снова")}, // PartlyWrittenReceipt
    {QT_TRANSLATE_NOOP("tamers2", "В приборе теперь частично записанные настройки внешней индикации: запишите их "
                                  "снова")},                           // PartlyWrittenIndicators
    {QT_TRANSLATE_NOOP("tamers2", "Действие остановлено оператором")}, // StoppedByOperator
    {QT_TRANSLATE_NOOP("tamers2",
                       "Файл %1 — не шаблон чека, записанный программой; ничего не загружено")}, // NotReceiptFile
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "В файле %1 нет настроек внешней индикации, записанных программой; ничего не загружено")}, // NotIndicatorFile
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 — не таблица измерений, сохранённая программой; в историю ничего не "
                                  "добавлено")}, // NotMeasurementTable
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1, строка %2: не таблица измерений, сохранённая программой; в историю ничего "
                                  "не добавлено")}, // NotMeasurementTableLine
    {QT_TRANSLATE_NOOP("tamers2", "В снимке %1 нет архива измерений; "
                                  "в историю ничего не добавлено")},                     // SnapshotWithoutArchive
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 не подходит: нужен файл с расширением .%2")}, // WrongFileSuffix
    {QT_TRANSLATE_NOOP("tamers2", "Запись в прибор не завершена. Прервать?")},           // CloseDuringWrite
    {QT_TRANSLATE_NOOP("tamers2", "Ни в одной строке нет метки <Конец чека>: в прибор уйдут все 49 строк, "
                                  "пустые тоже. Продолжить?")},                                      // NoEndMarkWarning
    {QT_TRANSLATE_NOOP("tamers2", "Символ «%1» нельзя напечатать: его нет в кодовой странице 866")}, // CharNotInOem
    {QT_TRANSLATE_NOOP("tamers2", "Номер прибора: целое число от 0 до 65535")},         // DeviceNumberRange
    {QT_TRANSLATE_NOOP("tamers2", "Введите номер прибора: целое число от 0 до 65535")}, // DeviceNumberEmpty
    {QT_TRANSLATE_NOOP(
        "tamers2", "Порт %1 не найден: проверьте, что кабель подключён, и выберите порт заново")}, // PortMissingDetail
    {QT_TRANSLATE_NOOP("tamers2", "Порт %1 занят другой программой: закройте её и повторите")},    // PortBusyDetail
    {QT_TRANSLATE_NOOP("tamers2", "Нет прав на порт %1")},                                         // PortDeniedDetail
    {QT_TRANSLATE_NOOP("tamers2", "Порт %1 не открылся")}, // PortNotOpenedDetail
    {QT_TRANSLATE_NOOP("tamers2",
                       "Прибор № %1 не ответил на порту %2: проверьте кабель, порт и номер прибора")}, // NoAnswerDetail
    {QT_TRANSLATE_NOOP("tamers2",
                       "На порту %1 ответил прибор № %2, а не № %3: проверьте номер прибора")}, // WrongDeviceDetail
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Связь на порту %1 прервалась во время обмена с прибором № %2: проверьте кабель")}, // LineBrokenDetail
    {QT_TRANSLATE_NOOP("tamers2", "Прибор № %1 на порту %2 дал неверный ответ")},           // BadReplyDetail
    {QT_TRANSLATE_NOOP("tamers2",
                       "Прибор № %1 на порту %2 подтвердил не те байты, что ему были посланы")}, // WrongWriteEchoDetail
    {QT_TRANSLATE_NOOP("tamers2", "Шаблон чека записан в прибор № %1 (%2)")},                    // ReceiptWrittenStatus
    {QT_TRANSLATE_NOOP("tamers2",
                       "Настройки внешней индикации записаны в прибор № %1 (%2)")}, // IndicatorsWrittenStatus
    {QT_TRANSLATE_NOOP("tamers2", "Шаблон чека прочитан из прибора № %1 (%2)")},    // ReceiptReadStatus
    {QT_TRANSLATE_NOOP("tamers2",
                       "Настройки внешней индикации прочитаны из прибора № %1 (%2)")},          // IndicatorsReadStatus
    {QT_TRANSLATE_NOOP("tamers2", "Версия программы прочитана из прибора № %1 (%2)")},          // VersionReadStatus
    {QT_TRANSLATE_NOOP("tamers2", "Измерения прочитаны из прибора № %1 (%2)")},                 // ArchiveReadStatus
    {QT_TRANSLATE_NOOP("tamers2", "Полный снимок прочитан из прибора № %1 (%2)")},              // SnapshotReadStatus
    {QT_TRANSLATE_NOOP("tamers2", "%1 за %2 с")},                                               // BytesInTime
    {QT_TRANSLATE_NOOP("tamers2", "прибор № %1 (%2)")},                                         // DeviceAndPort
    {QT_TRANSLATE_NOOP("tamers2", "Время и дата установлены в приборе № %1 (%2)")},             // TimeSetStatus
    {QT_TRANSLATE_NOOP("tamers2", "Сохранено в файл %1")},                                      // FileSavedStatus
    {QT_TRANSLATE_NOOP("tamers2", "Прочитано из файла %1")},                                    // FileOpenedStatus
    {QT_TRANSLATE_NOOP("tamers2", "Журнал")},                                                   // LogButton
    {QT_TRANSLATE_NOOP("tamers2", "Найти прибор")},                                             // FindDevice
    {QT_TRANSLATE_NOOP("tamers2", "Поиск прибора")},                                            // FindDeviceTitle
    {QT_TRANSLATE_NOOP("tamers2", "Номера с")},                                                 // ScanNumbersFrom
    {QT_TRANSLATE_NOOP("tamers2", "по")},                                                       // ScanNumbersTo
    {QT_TRANSLATE_NOOP("tamers2", "Искать")},                                                   // ScanStart
    {QT_TRANSLATE_NOOP("tamers2", "Номер")},                                                    // ScanNumberTitle
    {QT_TRANSLATE_NOOP("tamers2", "Код версии")},                                               // ScanVersionTitle
    {QT_TRANSLATE_NOOP("tamers2", "Версия программы")},                                         // ScanVersionTextTitle
    {QT_TRANSLATE_NOOP("tamers2", "Опрошено")},                                                 // ScanAsked
    {QT_TRANSLATE_NOOP("tamers2", "из")},                                                       // ScanOf
    {QT_TRANSLATE_NOOP("tamers2", "Ни один номер не ответил")},                                 // ScanNothingFound
    {QT_TRANSLATE_NOOP("tamers2", "Выберите прибор двойным щелчком или кнопкой «Выбрать»")},    // ScanChooseHint
    {QT_TRANSLATE_NOOP("tamers2", "Выбрать")},                                                  // ScanChoose
    {QT_TRANSLATE_NOOP("tamers2", "Отметьте несколько, чтобы выполнить для них одно задание")}, // ScanTickHint
    {QT_TRANSLATE_NOOP("tamers2", "Закрыть")},                                                  // ScanClose
    {QT_TRANSLATE_NOOP("tamers2", "Номер прибора можно узнать кнопкой «Найти прибор»")},        // ScanHint
    {QT_TRANSLATE_NOOP("tamers2", "Открыть снимок…")},                                          // OpenSnapshot
    {QT_TRANSLATE_NOOP("tamers2", "Восстановить…")},                                            // RestoreCommand
    {QT_TRANSLATE_NOOP("tamers2", "Восстановить в прибор")},                                    // RestoreCaption
    {QT_TRANSLATE_NOOP("tamers2",
                       "Резервные копии, сохранённые перед каждой записью, или снимок из файла")}, // RestoreHint
    {QT_TRANSLATE_NOOP("tamers2", "Снимок из файла…")},                               // RestoreFromSnapshot
    {QT_TRANSLATE_NOOP("tamers2", "Время")},                                          // RestoreColumnTime
    {QT_TRANSLATE_NOOP("tamers2", "№ прибора")},                                      // RestoreColumnDevice
    {QT_TRANSLATE_NOOP("tamers2", "Порт")},                                           // RestoreColumnPort
    {QT_TRANSLATE_NOOP("tamers2", "Код версии")},                                     // RestoreColumnVersion
    {QT_TRANSLATE_NOOP("tamers2", "Страница")},                                       // RestoreColumnPage
    {QT_TRANSLATE_NOOP("tamers2", "Шаблон чека")},                                    // RestoreReceipt
    {QT_TRANSLATE_NOOP("tamers2", "Внешняя индикация")},                              // RestoreIndicators
    {QT_TRANSLATE_NOOP("tamers2", "Установить время прибора")},                       // RestoreSetClock
    {QT_TRANSLATE_NOOP("tamers2", "Восстановить")},                                   // RestoreStart
    {QT_TRANSLATE_NOOP("tamers2", "Восстановить из: %1")},                            // RestoreSourceShown
    {QT_TRANSLATE_NOOP("tamers2", "Задание для отмеченных…")},                        // FleetCommand
    {QT_TRANSLATE_NOOP("tamers2", "Задание для нескольких приборов")},                // FleetTitle
    {QT_TRANSLATE_NOOP("tamers2", "Что сделать:")},                                   // FleetWorkLabel
    {QT_TRANSLATE_NOOP("tamers2", "Записать шаблон чека из окна")},                   // FleetWriteReceiptWindow
    {QT_TRANSLATE_NOOP("tamers2", "Записать шаблон чека из файла…")},                 // FleetWriteReceiptFile
    {QT_TRANSLATE_NOOP("tamers2", "Записать настройки внешней индикации из окна")},   // FleetWriteIndicatorsWindow
    {QT_TRANSLATE_NOOP("tamers2", "Записать настройки внешней индикации из файла…")}, // FleetWriteIndicatorsFile
    {QT_TRANSLATE_NOOP("tamers2", "Восстановить страницы снимка…")},                  // FleetRestoreSnapshot
    {QT_TRANSLATE_NOOP("tamers2", "Начать")},                                         // FleetStart
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить таблицу…")},                             // FleetSaveTable
    {QT_TRANSLATE_NOOP("tamers2", "таблицы CSV")},                                    // FleetTableFilter
    {QT_TRANSLATE_NOOP("tamers2", "Таблица сохранена в %1")},                         // FleetTableSaved
    {QT_TRANSLATE_NOOP(
        "tamers2", "Записать шаблон чека в %1: %2? Текущий шаблон в приборах будет заменён.")}, // FleetReceiptQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Записать настройки внешней индикации в %1: %2? Текущие настройки в приборах будут "
                                  "заменены.")}, // FleetIndicatorsQuestion
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Восстановить из %1 (%2) в %3: %4? То, что приборы хранят сейчас, будет заменено.")}, // FleetRestoreQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Установить время компьютера в %1: %2?")},                  // FleetClockQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Перед записью каждый прибор будет прочитан для резервной копии (около %1 с на "
                                  "прибор).")}, // FleetBackupReadFirst
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "В окне нет страницы для записи: прочитайте её из прибора, из файла или снимка")}, // FleetNothingToWrite
    {QT_TRANSLATE_NOOP("tamers2", "Задание завершено: выполнено — %1 из %2")},             // FleetFinished
    {QT_TRANSLATE_NOOP(
        "tamers2", "Задание остановлено: выполнено — %1 из %2, остальные приборы не тронуты")}, // FleetStoppedStatus
    {QT_TRANSLATE_NOOP("tamers2", "Действие")},                                                 // FleetColumnAction
    {QT_TRANSLATE_NOOP("tamers2", "Итог")},                                                     // FleetColumnStatus
    {QT_TRANSLATE_NOOP("tamers2", "Результат")},                                                // FleetColumnResult
    {QT_TRANSLATE_NOOP("tamers2", "Расхождение часов, с")},                          // FleetColumnClockOffset
    {QT_TRANSLATE_NOOP("tamers2", "выполнено")},                                     // FleetStatusDone
    {QT_TRANSLATE_NOOP("tamers2", "не выполнено")},                                  // FleetStatusFailed
    {QT_TRANSLATE_NOOP("tamers2", "ждёт очереди")},                                  // FleetWaiting
    {QT_TRANSLATE_NOOP("tamers2", "опрос прибора")},                                 // FleetAsking
    {QT_TRANSLATE_NOOP("tamers2", "чтение")},                                        // FleetReading
    {QT_TRANSLATE_NOOP("tamers2", "запись")},                                        // FleetWriting
    {QT_TRANSLATE_NOOP("tamers2", "не выполнено: задание остановлено")},             // FleetNotDone
    {QT_TRANSLATE_NOOP("tamers2", "записано, без проверки")},                        // FleetWrittenNotVerified
    {QT_TRANSLATE_NOOP("tamers2", "код версии %1; версия программы: %2; часы: %3")}, // FleetInfoDone
    {QT_TRANSLATE_NOOP("tamers2", "снимок")},                                        // SnapshotShown
    {QT_TRANSLATE_NOOP("tamers2", "Снимок")},                                        // SnapshotTakenLabel
    {QT_TRANSLATE_NOOP("tamers2", "%1, файл от %2")},                                // SnapshotTakenValue
    {QT_TRANSLATE_NOOP("tamers2", "Открыт снимок %1 от %2, версия программы %3")},   // SnapshotOpenedStatus
    {QT_TRANSLATE_NOOP("tamers2", "спешит на %1")},                                  // ClockAhead
    {QT_TRANSLATE_NOOP("tamers2", "отстаёт на %1")},                                 // ClockBehind
    {QT_TRANSLATE_NOOP("tamers2", "идёт точно")},                                    // ClockOnTime
    {QT_TRANSLATE_NOOP("tamers2", "%1 с")},                                          // DurationSeconds
    {QT_TRANSLATE_NOOP("tamers2", "%1 мин %2 с")},                                   // DurationMinutes
    {QT_TRANSLATE_NOOP("tamers2", "%1 ч %2 мин")},                                   // DurationHours
    {QT_TRANSLATE_NOOP("tamers2", "%1 сут. %2 ч")},                                  // DurationDays
    {QT_TRANSLATE_NOOP("tamers2", "Выбран прибор № %1 на порту %2, код версии %3")}, // ScanChosenStatus
    {QT_TRANSLATE_NOOP("tamers2", "О программе")},                                   // AboutProgram
    {QT_TRANSLATE_NOOP("tamers2", "Версия конфигуратора")},                          // AboutVersion

    {QT_TRANSLATE_NOOP("tamers2", "Сравнить…")},              // CompareWith
    {QT_TRANSLATE_NOOP("tamers2", "снимки и файлы страниц")}, // CompareFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "Сравнение: %1")},          // CompareTitle
    {QT_TRANSLATE_NOOP("tamers2", "В окне")},                 // CompareWindowSide
    {QT_TRANSLATE_NOOP("tamers2", "Что")},                    // CompareWhat
    {QT_TRANSLATE_NOOP(
        "tamers2", "Окно и файл %1 не содержат ни одной общей области: сравнивать нечего")}, // CompareNothingInCommon
    {QT_TRANSLATE_NOOP("tamers2", "Окно и файл %1 совпадают во всём, что есть у обоих")},    // CompareAgreeStatus
    {QT_TRANSLATE_NOOP("tamers2", "Окно и файл %1 различаются: %2")},                        // CompareDifferStatus
    {QT_TRANSLATE_NOOP("tamers2", "совпадает")},                                             // CompareAgree
    {QT_TRANSLATE_NOOP("tamers2", "нет")},                                                   // CompareNotHeld
    {QT_TRANSLATE_NOOP("tamers2", "Версия программы")},                                      // CompareVersionText
    {QT_TRANSLATE_NOOP("tamers2", "Часы прибора")},                                          // CompareClock
    {QT_TRANSLATE_NOOP("tamers2", "Чек")},                                                   // CompareReceipt
    {QT_TRANSLATE_NOOP("tamers2", "строк: %1")},                                             // CompareReceiptLines
    {QT_TRANSLATE_NOOP("tamers2", "строка %1 добавлена")},                                   // CompareRowAdded
    {QT_TRANSLATE_NOOP("tamers2", "строка %1 удалена")},                                     // CompareRowRemoved
    {QT_TRANSLATE_NOOP("tamers2", "строка %1 изменена")},                                    // CompareRowChanged
    {QT_TRANSLATE_NOOP("tamers2", "различается байтов, не видимых на странице: %1")},        // CompareHiddenBytes
    {QT_TRANSLATE_NOOP("tamers2", "Внешние индикаторы")},                                    // CompareIndicators
    {QT_TRANSLATE_NOOP("tamers2", "Индикатор %1")},                                          // CompareIndicator
    {QT_TRANSLATE_NOOP("tamers2", "не задан")},                                              // CompareNoParameter
    {QT_TRANSLATE_NOOP("tamers2", "Архив измерений")},                                       // CompareArchive
    {QT_TRANSLATE_NOOP("tamers2", "поля")},                                                  // CompareArchiveFields
    {QT_TRANSLATE_NOOP("tamers2", "записей в кольце")},                                      // CompareArchiveRing
    {QT_TRANSLATE_NOOP("tamers2", "последняя запись")},                                      // CompareArchiveLast
    {QT_TRANSLATE_NOOP("tamers2", "архива нет")},                                            // CompareArchiveNone
    {QT_TRANSLATE_NOOP("tamers2", "различается записей: %1")},                               // CompareRecordsDiffer
    {QT_TRANSLATE_NOOP("tamers2", "записи не сопоставить: поля различаются")},               // CompareRecordsNotSet
    {QT_TRANSLATE_NOOP("tamers2", "Остальная память")},                                      // CompareMemory
    {QT_TRANSLATE_NOOP("tamers2", "адреса %1–%2")},                                          // CompareAddresses
    {QT_TRANSLATE_NOOP("tamers2", "различается: %1")},                                       // CompareBytesDiffer
    {QT_TRANSLATE_NOOP("tamers2", "только здесь: %1")},                                      // CompareOnlyHere
    {QT_TRANSLATE_NOOP("tamers2", "Взять в редактор")},                                      // CompareTake
    {QT_TRANSLATE_NOOP("tamers2", "Страница «%1» из файла %2 взята в редактор")},            // CompareTakenStatus

    {QT_TRANSLATE_NOOP("tamers2", "Свободная программа: GNU GPL версии 3 или любой более поздней")}, // AboutLicense
    {QT_TRANSLATE_NOOP("tamers2", "Построена на Qt %1 (GNU LGPL 3; Qt Charts — GNU GPL 3)")},        // AboutQt
    {QT_TRANSLATE_NOOP("tamers2", "Тексты лицензий")},                                         // AboutLicenseTexts
    {QT_TRANSLATE_NOOP("tamers2", "копия")},                                                   // CopyOne
    {QT_TRANSLATE_NOOP("tamers2", "копии")},                                                   // CopiesFew
    {QT_TRANSLATE_NOOP("tamers2", "Чек")},                                                     // ReceiptPreviewTitle
    {QT_TRANSLATE_NOOP("tamers2", "32 знака (58 мм)")},                                        // PaperWidth32
    {QT_TRANSLATE_NOOP("tamers2", "42 знака (80 мм)")},                                        // PaperWidth42
    {QT_TRANSLATE_NOOP("tamers2", "48 знаков (80 мм)")},                                       // PaperWidth48
    {QT_TRANSLATE_NOOP("tamers2", "Печать пробного чека…")}, // PrintTestReceipt
    {QT_TRANSLATE_NOOP("tamers2", "Пробный чек")}, // TestReceiptTitle
    {QT_TRANSLATE_NOOP("tamers2", "Строка длиннее бумаги: %1 зн. при ширине %2 зн.")},         // LineTooWide
    {QT_TRANSLATE_NOOP("tamers2", "Вставить строку")},                                         // InsertRow
    {QT_TRANSLATE_NOOP("tamers2", "Удалить строки")},                                          // DeleteRows
    {QT_TRANSLATE_NOOP("tamers2", "Переместить вверх")},                                       // MoveRowsUp
    {QT_TRANSLATE_NOOP("tamers2", "Переместить вниз")},                                        // MoveRowsDown
    {QT_TRANSLATE_NOOP("tamers2", "Копировать строки")},                                       // CopyRows
    {QT_TRANSLATE_NOOP("tamers2", "Вставить скопированные строки")},                           // PasteRows
    {QT_TRANSLATE_NOOP("tamers2", "Отменить")},                                                // UndoEdit
    {QT_TRANSLATE_NOOP("tamers2", "Повторить")},                                               // RedoEdit
    {QT_TRANSLATE_NOOP("tamers2", "Нет места для новых строк: в шаблоне не больше 49 строк")}, // NoRoomForRows
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Строки от метки <Конец чека> вниз не печатаются: вставьте строку выше (Insert)")}, // RowBelowEndMark
    {QT_TRANSLATE_NOOP("tamers2", "Страница не меняется, пока идёт обмен с прибором")},     // PageInTransfer
    {QT_TRANSLATE_NOOP("tamers2", "%1/%2")},                                                // ColumnCounter
    {QT_TRANSLATE_NOOP("tamers2", "Таблица")},                                              // ShowTable
    {QT_TRANSLATE_NOOP("tamers2", "График")},                                               // ShowChart
    {QT_TRANSLATE_NOOP("tamers2", "без второго")},                                          // NoSecondColumn
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить график…")},                                    // SaveChart
    {QT_TRANSLATE_NOOP("tamers2", "изображения PNG или SVG")},                              // ImageFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "Нет измерений для графика")},                            // NothingToChart
    {QT_TRANSLATE_NOOP("tamers2", "График сохранён в файл %1")},                            // ChartSavedStatus
    {QT_TRANSLATE_NOOP("tamers2", "%1 — %2")},                                              // ChartCaption
    {QT_TRANSLATE_NOOP("tamers2", "с %1 по %2")},                                           // ChartPeriod
    {QT_TRANSLATE_NOOP("tamers2", "Измерение № %1")},                                       // ChartMeasurementNumber
    {QT_TRANSLATE_NOOP("tamers2", "Индикатор %1")},                                         // IndicatorLabel
    {QT_TRANSLATE_NOOP("tamers2", "не прочитано")},                                         // IndicatorNotRead
    {QT_TRANSLATE_NOOP("tamers2", "Сервер порта %1 не найден: проверьте имя или адрес сервера")}, // HostNotFoundDetail
    {QT_TRANSLATE_NOOP("tamers2", "Сервер порта %1 отказал в соединении: проверьте номер порта и что линию не "
                                  "занимает другая программа")}, // ConnectionRefusedDetail
    {QT_TRANSLATE_NOOP("tamers2",
                       "Сервер порта %1 не отвечает: проверьте адрес, сеть и сам сервер")}, // ServerSilentDetail
    {QT_TRANSLATE_NOOP("tamers2",
                       "Сервер порта %1 закрыл соединение во время обмена с прибором № %2")}, // ServerClosedDetail
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Сервер порта %1 не принял настройки линии (9600 бит/с, 8 бит, нечётность, "
        "1 стоповый бит, без управления потоком): проверьте, что это сервер RFC 2217")}, // SettingsRefusedDetail
    {QT_TRANSLATE_NOOP("tamers2", "Сетевой порт (%1): сервер %2, порт %3")},             // NetworkPortToolTip
    {QT_TRANSLATE_NOOP("tamers2", "Сетевой порт…")},                                     // NetworkPortEntry
    {QT_TRANSLATE_NOOP("tamers2", "Адрес сетевого порта: tcp://сервер:порт или rfc2217://сервер:порт (порт от 1 до "
                                  "65535). Enter — добавить, Esc — "
                                  "отменить")},                             // NetworkPortFieldHint
    {QT_TRANSLATE_NOOP("tamers2", "Номер сетевого порта — от 1 до 65535")}, // NetworkPortNumberRange
    {QT_TRANSLATE_NOOP("tamers2", "Убрать %1 из списка")},                  // NetworkPortRemove
    {QT_TRANSLATE_NOOP("tamers2", "Сетевой порт %1 убран из списка")},      // NetworkPortRemovedStatus

    // The measurement history.
    {QT_TRANSLATE_NOOP("tamers2", "Прибор")},                                         // HistoryInstrumentTitle
    {QT_TRANSLATE_NOOP("tamers2", "№ прибора")},                                      // HistoryNumberTitle
    {QT_TRANSLATE_NOOP("tamers2", "Прибор № %1 (%2)")},                               // HistoryInstrumentName
    {QT_TRANSLATE_NOOP("tamers2", "Измерения прочитаны, но в историю не добавлены")}, // HistoryNotMerged
    {QT_TRANSLATE_NOOP(
        "tamers2", "История измерений недоступна: в системе нет драйвера базы данных SQLite")}, // HistoryDriverMissing
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Не удалось открыть или создать файл истории %1: папка недоступна для записи")}, // HistoryCannotCreate
    {QT_TRANSLATE_NOOP("tamers2", "Файл истории %1 повреждён. Он оставлен как есть; можно начать "
                                  "новую историю, а старый файл останется рядом")},             // HistoryDamaged
    {QT_TRANSLATE_NOOP("tamers2", "Файл истории %1 занят другой программой: повторите позже")}, // HistoryLocked
    {QT_TRANSLATE_NOOP("tamers2", "Нет места на диске для файла истории %1")},                  // HistoryDiskFull
    {QT_TRANSLATE_NOOP("tamers2", "Файл истории %1 доступен только для чтения")},               // HistoryReadOnly
    {QT_TRANSLATE_NOOP("tamers2", "Файл истории %1 записан более новой версией программы")},    // HistoryTooNew
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка файла истории %1")},                                  // HistoryFailed
    {QT_TRANSLATE_NOOP("tamers2",
                       "Файл %1 — не история измерений этой программы; он оставлен как есть")}, // HistoryNotHistory
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Общая история недоступна: в системе нет драйвера базы данных PostgreSQL")}, // HistoryServerDriverMissing
    {QT_TRANSLATE_NOOP("tamers2",
                       "Сервер истории %1 недоступен: проверьте адрес, сеть и сам сервер. Измерения сохранены "
                       "на этом компьютере и будут переданы позже")}, // HistoryServerUnreachable
    {QT_TRANSLATE_NOOP("tamers2", "Сервер истории %1 не принял вход: проверьте пользователя, базу данных и пароль "
                                  "в файле паролей PostgreSQL")}, // HistoryServerLoginRefused
    {QT_TRANSLATE_NOOP("tamers2",
                       "У пользователя нет прав на таблицы истории на сервере %1: обратитесь к администратору "
                       "сервера")}, // HistoryServerNotPermitted
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Сервер истории %1 не поддерживает шифрование (TLS), а настройка требует его")}, // HistoryServerTlsUnavailable
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Сервер истории %1 не отвечает: соединение принято, но ответа нет (сервер остановлен или "
        "перегружен). Измерения сохранены на этом компьютере и будут переданы позже")}, // HistoryServerNoAnswer
    {QT_TRANSLATE_NOOP("tamers2",
                       "Сертификат сервера истории %1 выдан для другого имени: укажите имя сервера так, как оно "
                       "записано в его сертификате")}, // HistoryServerCertificateNotForHost
    {QT_TRANSLATE_NOOP("tamers2", "Сертификат сервера истории %1 нечем проверить: нет файла корневого сертификата "
                                  "лаборатории %2")}, // HistoryServerRootCertificateMissing
    {QT_TRANSLATE_NOOP("tamers2", "Сертификату сервера истории %1 нет доверия: он не подписан сертификатом из файла "
                                  "%2")}, // HistoryServerCertificateUntrusted
    {QT_TRANSLATE_NOOP("tamers2",
                       "Файл паролей %1 не используется: его могут прочесть другие пользователи, а PostgreSQL "
                       "требует права 0600. Выполните: chmod 600 %1")}, // HistoryServerPasswordFileIgnored
    {QT_TRANSLATE_NOOP(
        "tamers2", "Сервер истории %1 занят передачей с другого компьютера: повторите позже")}, // HistoryServerLocked
    {QT_TRANSLATE_NOOP("tamers2", "На сервере истории %1 нет места")},                          // HistoryServerDiskFull
    {QT_TRANSLATE_NOOP("tamers2",
                       "История на сервере %1 записана более новой версией программы")}, // HistoryServerTooNew
    {QT_TRANSLATE_NOOP("tamers2", "Ошибка сервера истории %1")},                         // HistoryServerFailed
    {QT_TRANSLATE_NOOP("tamers2", "Ждут передачи на сервер: %1")},                       // HistoryPendingPush
    {QT_TRANSLATE_NOOP("tamers2", "История")},                                           // TabHistoryCaption
    {QT_TRANSLATE_NOOP("tamers2", "Все приборы")},                                       // HistoryAllInstruments
    {QT_TRANSLATE_NOOP("tamers2", "№ %1, порт %2")},                                     // HistoryInstrumentDetail
    {QT_TRANSLATE_NOOP("tamers2", "Период")},                                            // HistoryPeriodLabel
    {QT_TRANSLATE_NOOP("tamers2", "сегодня")},                                           // HistoryPeriodToday
    {QT_TRANSLATE_NOOP("tamers2", "неделя")},                                            // HistoryPeriodWeek
    {QT_TRANSLATE_NOOP("tamers2", "месяц")},                                             // HistoryPeriodMonth
    {QT_TRANSLATE_NOOP("tamers2", "всё")},                                               // HistoryPeriodAll
    {QT_TRANSLATE_NOOP("tamers2", "с – по")},                                            // HistoryPeriodBetween
    {QT_TRANSLATE_NOOP("tamers2", "Записей нет")},                                       // HistoryNoRecords
    {QT_TRANSLATE_NOOP("tamers2", "Записей: %1, с %2 по %3")},                           // HistoryRecordsSpan
    {QT_TRANSLATE_NOOP("tamers2",
                       "Начало периода (%1) позже его конца (%2): поменяйте даты местами")}, // HistoryRangeReversed
    {QT_TRANSLATE_NOOP("tamers2", "Прибор № %1 теперь называется «%2»")},                    // HistoryRenamedStatus
    {QT_TRANSLATE_NOOP("tamers2", "На сервер %1 передано записей: %2, из них новых: %3")},   // HistoryServerPushed
    {QT_TRANSLATE_NOOP("tamers2", "без даты: %1")},                                          // HistoryUndatedRecords
    {QT_TRANSLATE_NOOP("tamers2", "Добавлять прочитанные измерения в историю")},             // HistoryMergeSetting
    {QT_TRANSLATE_NOOP("tamers2", "Читать новые измерения автоматически, каждые")},          // HistoryAutoRead
    {QT_TRANSLATE_NOOP("tamers2", "мин")},                                                   // HistoryAutoReadMinutes
    {QT_TRANSLATE_NOOP("tamers2", "таблицы CSV или текстовые файлы")},                       // HistoryFilesFilter
    {QT_TRANSLATE_NOOP("tamers2", "снимки памяти и таблицы измерений")},                     // HistoryImportFilter
    {QT_TRANSLATE_NOOP("tamers2", "История пополнена из прибора № %1 (%2)")},                // HistorySyncStatus
    {QT_TRANSLATE_NOOP("tamers2", "новых записей: %1")},                                     // HistoryNewRecords
    {QT_TRANSLATE_NOOP("tamers2", "возможно, потеряны измерения: %1")},                      // HistoryGapFound
    {QT_TRANSLATE_NOOP("tamers2", "с %1 по %2, не менее %3 зап.")},                          // HistoryGapSpan
    {QT_TRANSLATE_NOOP("tamers2", "время неизвестно")},                                      // HistoryGapTimeUnknown
    {QT_TRANSLATE_NOOP("tamers2", "Пропуски в измерениях: %1")},                             // HistoryGaps
    {QT_TRANSLATE_NOOP("tamers2", "Последнее чтение: %1")},                                  // HistoryHealthRead
    {QT_TRANSLATE_NOOP("tamers2", "Прибор ещё не читался")},                                 // HistoryHealthNeverRead
    {QT_TRANSLATE_NOOP("tamers2", "последний сбой %1: %2")},                                 // HistoryHealthFailure
    {QT_TRANSLATE_NOOP("tamers2", "часы прибора: %1 с")},                                    // HistoryHealthClock
    {QT_TRANSLATE_NOOP("tamers2", "измерений в сутки: %1")},                                 // HistoryHealthPerDay
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 добавлен в историю, новых записей: %2; "
                                  "записи отнесены к прибору № %3")}, // HistoryImportedStatus
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 добавлен в историю, новых записей: %2; "
                                  "записи отнесены к приборам № %3")}, // HistoryImportedMany
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Начать новую историю? Повреждённый файл останется рядом под именем с датой.")}, // HistoryStartNewQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Начата новая история; повреждённый файл сохранён как %1")}, // HistoryMovedAside
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Повреждённый файл истории %1 не удалось переименовать: он оставлен как есть")},  // HistoryNotMovedAside
    {QT_TRANSLATE_NOOP("tamers2", "Файл истории %1 не повреждён: он оставлен как есть")}, // HistoryNotDamaged
    {QT_TRANSLATE_NOOP("tamers2", "В приборе № %1 (%2) нет архива измерений")},           // HistoryNoArchive
    {QT_TRANSLATE_NOOP("tamers2", "Сервер %1: ждут отправки %2")},                        // HistoryServerState
    {QT_TRANSLATE_NOOP("tamers2", "Сервер…")},                                            // HistoryServerButton
    {QT_TRANSLATE_NOOP("tamers2", "Сервер истории")},                                     // HistoryServerDialogTitle
    {QT_TRANSLATE_NOOP("tamers2", "Измерения всегда сохраняются на этом компьютере и передаются на сервер PostgreSQL "
                                  "лаборатории, как только он доступен; на странице «История» тогда видна история всех "
                                  "приборов лаборатории.")},                        // HistoryServerIntro
    {QT_TRANSLATE_NOOP("tamers2", "Сервер (имя или адрес)")},                       // HistoryServerHost
    {QT_TRANSLATE_NOOP("tamers2", "Порт")},                                         // HistoryServerPort
    {QT_TRANSLATE_NOOP("tamers2", "База данных")},                                  // HistoryServerDatabase
    {QT_TRANSLATE_NOOP("tamers2", "Пользователь")},                                 // HistoryServerUser
    {QT_TRANSLATE_NOOP("tamers2", "Шифрование")},                                   // HistoryServerTls
    {QT_TRANSLATE_NOOP("tamers2", "если сервер поддерживает")},                     // HistoryServerTlsPrefer
    {QT_TRANSLATE_NOOP("tamers2", "обязательно")},                                  // HistoryServerTlsRequire
    {QT_TRANSLATE_NOOP("tamers2", "обязательно, с проверкой сертификата сервера")}, // HistoryServerTlsVerifyFull
    {QT_TRANSLATE_NOOP("tamers2", "Пароль программа не хранит: он берётся из файла паролей PostgreSQL %1, строка "
                                  "«сервер:порт:база:пользователь:пароль».")},          // HistoryServerPasswordNote
    {QT_TRANSLATE_NOOP("tamers2", "Проверить связь")},                                  // HistoryServerCheck
    {QT_TRANSLATE_NOOP("tamers2", "Проверка связи с сервером…")},                       // HistoryServerChecking
    {QT_TRANSLATE_NOOP("tamers2", "Связь с сервером %1 есть, таблицы истории готовы")}, // HistoryServerCheckOk
    {QT_TRANSLATE_NOOP("tamers2", "Без сервера")},                                      // HistoryServerClear
    {QT_TRANSLATE_NOOP("tamers2", "Пароль")},                                           // HistoryServerPassword
    {QT_TRANSLATE_NOOP("tamers2", "Записать в файл паролей")},                          // HistoryServerWritePassword
    {QT_TRANSLATE_NOOP("tamers2", "Пароль для %1 записан в файл паролей %2")},          // HistoryServerPasswordWritten
    {QT_TRANSLATE_NOOP("tamers2", "Не удалось записать файл паролей %1")}, // HistoryServerPasswordNotWritten
    {QT_TRANSLATE_NOOP("tamers2", "Отправить сейчас")},                    // HistoryServerPushNow
    {QT_TRANSLATE_NOOP("tamers2", "Эта сборка программы хранит историю только на этом компьютере: в ней нет драйвера "
                                  "PostgreSQL")},                        // HistoryServerLocalOnly
    {QT_TRANSLATE_NOOP("tamers2", "Измерения не переданы на сервер")},   // HistoryServerNotPushed
    {QT_TRANSLATE_NOOP("tamers2", "Показана история этого компьютера")}, // HistoryServerShownLocal
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Измерения не переданы на сервер, показана история этого компьютера")}, // HistoryServerNotPushedShownLocal
    {QT_TRANSLATE_NOOP("tamers2", "Отчёт за период")},                          // ReportTitle
    {QT_TRANSLATE_NOOP("tamers2", "Период")},                                   // ReportPeriodLabel
    {QT_TRANSLATE_NOOP("tamers2", "вся история")},                              // ReportWholeHistory
    {QT_TRANSLATE_NOOP("tamers2", "с %1")},                                     // ReportFromDay
    {QT_TRANSLATE_NOOP("tamers2", "по %1")},                                    // ReportToDay
    {QT_TRANSLATE_NOOP("tamers2", "Группа")},                                   // ReportGroupColumn
    {QT_TRANSLATE_NOOP("tamers2", "Дата")},                                     // ReportDayColumn
    {QT_TRANSLATE_NOOP("tamers2", "Прибор")},                                   // ReportInstrumentColumn
    {QT_TRANSLATE_NOOP("tamers2", "Название")},                                 // ReportNameColumn
    {QT_TRANSLATE_NOOP("tamers2", "Проб")},                                     // ReportCountColumn
    {QT_TRANSLATE_NOOP("tamers2", "Среднее")},                                  // ReportMeanColumn
    {QT_TRANSLATE_NOOP("tamers2", "Мин.")},                                     // ReportMinColumn
    {QT_TRANSLATE_NOOP("tamers2", "Макс.")},                                    // ReportMaxColumn
    {QT_TRANSLATE_NOOP("tamers2", "СКО")},                                      // ReportSdColumn
    {QT_TRANSLATE_NOOP("tamers2", "Итого")},                                    // ReportTotalRow
    {QT_TRANSLATE_NOOP("tamers2", "без номера")},                               // ReportNoGroup
    {QT_TRANSLATE_NOOP("tamers2", "Стр.")},                                     // ReportPageLabel
    {QT_TRANSLATE_NOOP("tamers2", "День и группа")},                            // ReportDayAndGroup
    {QT_TRANSLATE_NOOP("tamers2", "Печать…")},                                  // ReportPrint
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить PDF…")},                           // ReportSavePdf
    {QT_TRANSLATE_NOOP("tamers2", "файлы PDF")},                                // ReportPdfFilter
    {QT_TRANSLATE_NOOP("tamers2", "Вне пред.")}, // ReportOutsideColumn
    {QT_TRANSLATE_NOOP("tamers2", "Значения вне пределов качества")}, // ReportOutsideTitle
    {QT_TRANSLATE_NOOP("tamers2", "Все значения в пределах качества")}, // ReportNoneOutside
    {QT_TRANSLATE_NOOP("tamers2", "Время")}, // ReportTimeColumn
    {QT_TRANSLATE_NOOP("tamers2", "Показатель")}, // ReportQuantityColumn
    {QT_TRANSLATE_NOOP("tamers2", "Значение")}, // ReportValueColumn
    {QT_TRANSLATE_NOOP("tamers2", "Предел")}, // ReportBoundColumn
    {QT_TRANSLATE_NOOP("tamers2", "вне пределов: %1")}, // ReportOutsideRecords
    {QT_TRANSLATE_NOOP("tamers2", "Пропуск в измерениях")}, // ReportChartGap
    {QT_TRANSLATE_NOOP("tamers2", "Отчёт…")},                                   // HistoryReportButton
    {QT_TRANSLATE_NOOP("tamers2", "Вне предела: %1")},                          // HistoryOutsideLimit
    {QT_TRANSLATE_NOOP("tamers2", "не менее %1")},                              // HistoryLimitLower
    {QT_TRANSLATE_NOOP("tamers2", "не более %1")},                              // HistoryLimitUpper
    {QT_TRANSLATE_NOOP("tamers2", "Группы…")},                                  // HistoryGroupsButton
    {QT_TRANSLATE_NOOP("tamers2", "Группы проб")},                              // HistoryGroupsCaption
    {QT_TRANSLATE_NOOP("tamers2", "контрольное молоко")},                       // HistoryGroupControl
    {QT_TRANSLATE_NOOP("tamers2", "Контроль…")},                                // ControlButton
    {QT_TRANSLATE_NOOP("tamers2", "Контрольная карта")},                        // ControlTitle
    {QT_TRANSLATE_NOOP("tamers2", "Контрольное молоко")},                       // ControlMilkLabel
    {QT_TRANSLATE_NOOP("tamers2", "Показатель")},                               // ControlQuantityLabel
    {QT_TRANSLATE_NOOP("tamers2", "группа %1")},                                // ControlGroupText
    {QT_TRANSLATE_NOOP("tamers2", "Задать опорное значение и СКО")},            // ControlGiveReference
    {QT_TRANSLATE_NOOP("tamers2", "Опорное значение")},                         // ControlMeanLabel
    {QT_TRANSLATE_NOOP("tamers2", "Опорное значение %1, СКО %2: заданы лабораторией")}, // ControlReferenceGiven
    {QT_TRANSLATE_NOOP("tamers2",
                       "Опорное значение %1, СКО %2: по первым %3 контрольным измерениям")}, // ControlReferenceComputed
    {QT_TRANSLATE_NOOP(
        "tamers2", "Контрольных измерений %1, для опорного значения нужно не менее %2: задайте его")}, // ControlTooFew
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Первые %1 контрольных измерений равны: СКО не вычислить, задайте опорное значение")}, // ControlNoSpread
    {QT_TRANSLATE_NOOP(
        "tamers2", "Контрольных измерений за период нет (контрольное молоко отмечают в «Группы…»)")}, // ControlNoValues
    {QT_TRANSLATE_NOOP("tamers2", "Правило")},                       // ControlRuleColumn
    {QT_TRANSLATE_NOOP("tamers2", "Вид")},                           // ControlKindColumn
    {QT_TRANSLATE_NOOP("tamers2", "Измерения")},                     // ControlRecordsColumn
    {QT_TRANSLATE_NOOP("tamers2", "предупреждение")},                // ControlWarning
    {QT_TRANSLATE_NOOP("tamers2", "отбраковка")},                    // ControlRejection
    {QT_TRANSLATE_NOOP("tamers2", "Нарушения правил Вестгарда")},    // ControlViolationsHeading
    {QT_TRANSLATE_NOOP("tamers2", "Правила Вестгарда не нарушены")}, // ControlNoViolations
    {QT_TRANSLATE_NOOP("tamers2", "Последний контроль")},            // ControlLastLabel
    {QT_TRANSLATE_NOOP("tamers2", "пройден")},                       // ControlPassed
    {QT_TRANSLATE_NOOP("tamers2", "не пройден (%1)")},               // ControlFailed
    {QT_TRANSLATE_NOOP("tamers2", "не оценён: мало измерений")},     // ControlUnchecked
    {QT_TRANSLATE_NOOP("tamers2", "время неизвестно")},              // ControlNoTime
    {QT_TRANSLATE_NOOP("tamers2", "Пределы…")}, // HistoryLimitsButton
    {QT_TRANSLATE_NOOP("tamers2", "Пределы качества")}, // HistoryLimitsCaption
    {QT_TRANSLATE_NOOP("tamers2", "Не менее")}, // HistoryLimitsLowerColumn
    {QT_TRANSLATE_NOOP("tamers2", "Не более")}, // HistoryLimitsUpperColumn
    {QT_TRANSLATE_NOOP("tamers2", "%1: «%2» — не число")}, // HistoryLimitNotNumber
    {QT_TRANSLATE_NOOP("tamers2", "%1: нижний предел больше верхнего")}, // HistoryLimitsCrossed
    {QT_TRANSLATE_NOOP("tamers2", "Строка %1: «%2» — не номер группы (0–255)")}, // HistoryGroupNotNumber
    {QT_TRANSLATE_NOOP("tamers2", "Ни в одной строке нет метки <Конец чека>: в файл войдут все 49 строк, "
                                  "пустые тоже. Сохранить?")},                            // NoEndMarkSaveWarning
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 не найден")},                                  // FileNotFoundDetail
    {QT_TRANSLATE_NOOP("tamers2", "Папка для файла %1 не найдена")},                      // FolderNotFoundDetail
    {QT_TRANSLATE_NOOP("tamers2", "%1 — не файл, а папка или устройство")},               // NotRegularFileDetail
    {QT_TRANSLATE_NOOP("tamers2", "Нет прав на чтение файла %1")},                        // NoReadPermissionDetail
    {QT_TRANSLATE_NOOP("tamers2", "Нет прав на запись файла %1: выберите другую папку")}, // NoWritePermissionDetail
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 не записан: на диске не хватило места или файл превысил допустимый размер; "
                                  "прежний файл не изменён")},                              // DiskFullDetail
    {QT_TRANSLATE_NOOP("tamers2", "В файле %1 всего %2, а нужно не меньше %3")},            // FileTooShortDetail
    {QT_TRANSLATE_NOOP("tamers2", "Файл %1 слишком велик: %2, а можно не больше %3")},      // FileTooLongDetail
    {QT_TRANSLATE_NOOP("tamers2", "Не удалось прочитать файл %1")},                         // FileReadFailedDetail
    {QT_TRANSLATE_NOOP("tamers2", "Не удалось записать файл %1; прежний файл не изменён")}, // FileWriteFailedDetail
    {QT_TRANSLATE_NOOP("tamers2", "Ответил %1")},                                           // ScanAnsweredOne
    {QT_TRANSLATE_NOOP("tamers2", "Ответили %1")},                                          // ScanAnsweredMany
    {QT_TRANSLATE_NOOP("tamers2", "Порт не выбран: выберите порт в списке «Порт» вверху окна")}, // NoPortChosen
    {QT_TRANSLATE_NOOP("tamers2", "Таблица пуста: сохранять нечего")},                           // NothingToSave
    {QT_TRANSLATE_NOOP("tamers2", "запрошено повторно: %1")},                                    // RetriesCount
    {QT_TRANSLATE_NOOP("tamers2", "шаг")},                                                       // StepOne
    {QT_TRANSLATE_NOOP("tamers2", "шага")},                                                      // StepsFew
    {QT_TRANSLATE_NOOP("tamers2", "шагов")},                                                     // StepsMany
    {QT_TRANSLATE_NOOP("tamers2", "байт")},                                                      // ByteOne
    {QT_TRANSLATE_NOOP("tamers2", "байта")},                                                     // BytesFew
    QT_TRANSLATE_NOOP3("tamers2", "байт", "after a number that takes the plural"),               // BytesMany
    {QT_TRANSLATE_NOOP("tamers2", "прибор")},                                                    // InstrumentOne
    {QT_TRANSLATE_NOOP("tamers2", "прибора")},                                                   // InstrumentsFew
    {QT_TRANSLATE_NOOP("tamers2", "приборов")},                                                  // InstrumentsMany
    {QT_TRANSLATE_NOOP("tamers2",
                       "В строке %1 есть управляющий символ, который оборвал бы шаблон чека")}, // TemplateControlChar
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Записать шаблон чека в прибор № %1 (%2)? Текущий шаблон в приборе будет заменён.")}, // WriteReceiptQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Записать настройки внешней индикации в прибор № %1 (%2)? Текущие настройки в "
                                  "приборе будут заменены.")}, // WriteIndicatorsQuestion
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Остановить запись? В приборе останется частично записанный шаблон чека.")}, // StopReceiptWriteQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Остановить запись? В приборе останутся частично записанные настройки внешней "
                                  "индикации.")},                         // StopIndicatorsWriteQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Шаблон чека изменён и не сохранён.")}, // ReceiptChanged
    {QT_TRANSLATE_NOOP("tamers2", "Настройки внешней индикации изменены и не сохранены.")}, // IndicatorsChanged
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить изменения?")},                                 // SaveChangesQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Сохранить")},                                            // SaveButton
    {QT_TRANSLATE_NOOP("tamers2", "Не сохранять")},                                         // DontSaveButton
    {QT_TRANSLATE_NOOP("tamers2", "Отмена")},                                               // CancelButton
    {QT_TRANSLATE_NOOP("tamers2", "записано и проверено")},                                 // WrittenAndVerified
    {QT_TRANSLATE_NOOP(
        "tamers2", "Проверка записи: по адресу %1 прибор № %2 (%3) хранит %4, а записано %5")}, // VerifyMismatchDetail
    {QT_TRANSLATE_NOOP("tamers2", "Записать снова?")},                                          // WriteAgainQuestion
    {QT_TRANSLATE_NOOP("tamers2", "Передано байт: %1 из %2, остановка на адресе %3")},          // BytesMovedDetail
    {QT_TRANSLATE_NOOP("tamers2", "Запись в прибор")},                                          // WriteSettingsGroup
    {QT_TRANSLATE_NOOP(
        "tamers2", "Спрашивать перед каждой записью (первая запись сеанса спрашивает всегда)")}, // AskBeforeEveryWrite
    {QT_TRANSLATE_NOOP("tamers2", "Проверять записанное чтением")},                              // VerifyAfterWrite
    {QT_TRANSLATE_NOOP("tamers2", "Резервных копий каждого прибора хранить:")},                  // BackupsKeptLabel
    {QT_TRANSLATE_NOOP("tamers2",
                       "В прибор ушло бы не то, что в файле (адрес %1): ничего не записано")}, // WriteDiffersFromFile
    {QT_TRANSLATE_NOOP(
        "tamers2",
        "Сначала будет прочитано, что прибор хранит сейчас, для резервной копии (около %1 с).")}, // BackupReadFirst
    {QT_TRANSLATE_NOOP("tamers2", "Резервная копия не сохранена: ничего не записано")},           // BackupNotKept
    {QT_TRANSLATE_NOOP("tamers2", "Язык / Language")},                                            // LanguageGroup
    {QT_TRANSLATE_NOOP("tamers2", "Как в системе")},                                              // LanguageSystem
    {QT_TRANSLATE_NOOP("tamers2", "Русский")},                                                    // LanguageRussian
    {QT_TRANSLATE_NOOP("tamers2", "English")},                                                    // LanguageEnglish
    {QT_TRANSLATE_NOOP("tamers2", "Язык окна сменится при следующем запуске программы")},         // LanguageAtNextStart
    {QT_TRANSLATE_NOOP("tamers2", "Папка")},                                                      // QtFolder
    {QT_TRANSLATE_NOOP("tamers2", "Папка с файлами")},                                            // QtFileFolder
    {QT_TRANSLATE_NOOP("tamers2", "Файл")},                                                       // QtFile
    {QT_TRANSLATE_NOOP("tamers2", "Диск")},                                                       // QtDrive
    {QT_TRANSLATE_NOOP("tamers2", "Ярлык")},                                                      // QtShortcut
    {QT_TRANSLATE_NOOP("tamers2", "Псевдоним")},                                                  // QtAlias
    {QT_TRANSLATE_NOOP("tamers2", "Неизвестно")},                                                 // QtUnknown
};
// Stops the build when a row is missing or left over, but cannot notice two rows in exchanged
// places: the program would then show the wrong text for both ids. The id named after each row is
// there for checking the order by eye. The comparison relies on the ids counting up from 0 without
// gaps and on Count standing after the last real one. A new text therefore needs its id and its
// row at the same position.
static_assert(std::size(kTexts) == static_cast<std::size_t>(TextId::Count), "every TextId needs exactly one text");

// The one place where an id becomes a table row; the functions below that take an id all go
// through it. The id must be a real text: Count is the size of the table and has no row. The
// reference points into a constant table that lives as long as the program, so callers may keep it
// or the pointers inside it.
const Entry &EntryOf(TextId id)
{
    // An enum class does not convert to a number by itself, hence the cast. The type is unsigned,
    // so a negative value would turn into a very large index and a single comparison with the
    // table size covers both ends of the range.
    const auto index = static_cast<std::size_t>(id);
    // Checked only in builds that keep Qt's assertions. Elsewhere the line vanishes, so a valid id
    // remains the duty of the caller, in particular where an id is computed or cast from a number
    // instead of being written by name.
    Q_ASSERT(index < std::size(kTexts));
    return kTexts[index];
}

} // namespace

// The text in the language of the installed translators. Each call looks the translation up anew,
// so a translator installed later affects later calls, while strings already handed out stay as
// they are. Where no translation is found, the Russian source comes back. Markers such as %1 and
// %2 are left in place, and the caller fills them with arg().
QString Text(TextId id)
{
    const Entry &entry = EntryOf(id);
    // The lookup key has three parts: context, source and disambiguation. The context has to equal
    // the "tamers2" written in the table rows, because lupdate files the texts under that name;
    // with another context no translation would be found and the Russian would show. A null
    // disambiguation is the normal case and matches the rows marked without one.
    return QCoreApplication::translate(kTextContext, entry.source, entry.disambiguation);
}

// The Russian text itself, past any translator, so the result does not depend on the language in
// use. That makes it fit for names that are compared or taken apart: the lists in ParamLists are
// built from it, and ShownInstrumentName derives its pattern from it. To display such a name, pass
// it through ShownText.
QString SourceText(TextId id) { return QString::fromUtf8(EntryOf(id).source); }

// The counterpart of SourceText for callers that hold the Russian string and not its id, such as
// an entry of PrintParams: "<Жир>" goes in and its translation comes out. A string that is not a
// source text of the table is normally returned as it came. No disambiguation can be given here,
// so "байт" is looked up as the singular, ByteOne, and not as BytesMany.
QString ShownText(const QString &source)
{
    // An empty string is a valid argument: it is entry 0 of PrintParams, where no parameter is
    // chosen. It has no row in the table, so it is returned before any lookup.
    if (source.isEmpty())
        return source;
    // The table's literals are UTF-8, so converting the string back gives the same bytes as the
    // key. The temporary byte array lives until the end of the whole expression, which is long
    // enough: translate() has built its own QString by then. Keeping the pointer in a variable for
    // a later statement would leave it dangling.
    return QCoreApplication::translate(kTextContext, source.toUtf8().constData());
}

// Translates a default instrument name and leaves other names alone. A name of the Russian form
// "Прибор № 5 (/dev/pts/3)" is split into 5 and /dev/pts/3, and both are put into the same text in
// the language shown. A name such as "Цех 2" does not have that form and is returned unchanged. A
// default-looking name is treated alike no matter who entered it, since nothing but its wording is
// examined.
QString ShownInstrumentName(const QString &name)
{
    // Compiled on the first call and kept, as building a pattern for every name would be wasteful;
    // the initialisation of a local static is safe when several threads arrive at once. It is
    // taken from the Russian source and not from Text, so the first call does not tie it to the
    // language of that moment. It follows the table row by itself, but after a change of the row's
    // wording, names made with the former wording no longer match and are shown as they are.
    static const QRegularExpression given = [] {
        // "Прибор № %1 (%2)": the number, then the port.
        const QString source = SourceText(TextId::HistoryInstrumentName);
        // In "Прибор № %1 (%2)" the marker %1 stands at position 9 and %2 at 13. The slicing that
        // follows needs both markers in the Russian text, with %1 first: a missing one would give
        // -1 and wrong pieces. A translation may order them differently, because only the source
        // is searched here.
        const qsizetype number = source.indexOf(QLatin1String("%1"));
        const qsizetype port = source.indexOf(QLatin1String("%2"));
        // Joins three fixed pieces around two captures. With the positions 9 and 13 they are
        // left(9), "Прибор № "; mid(11, 2), " ("; and mid(15), ")". The 2 added or taken away each
        // time is the length of a marker. The pieces are escaped because their parentheses would
        // otherwise open and close a group and shift the numbering of the captures. The second
        // capture is greedy and runs to the last closing parenthesis, so a port name that holds
        // parentheses itself is kept whole; it may also be empty.
        return QRegularExpression(
            QLatin1Char('^') + QRegularExpression::escape(source.left(number)) + QStringLiteral("(\\d+)")
            + QRegularExpression::escape(source.mid(number + 2, port - number - 2)) + QStringLiteral("(.*)")
            + QRegularExpression::escape(source.mid(port + 2)) + QLatin1Char('$'));
    }();
    // The pattern is anchored at both ends, so the default form has to make up the name as a
    // whole. "Прибор № 5 (COM3), резерв" does not match, since text follows the parenthesis, and
    // neither does a name whose number holds a letter.
    const QRegularExpressionMatch match = given.match(name);
    // The captures are passed on as text, so leading zeros of the number survive. The arg() with
    // two values replaces both markers in one pass; two chained calls would also search the text
    // inserted first, and a "%2" inside it would be taken for a marker. In Russian the result
    // equals the name that came in.
    return match.hasMatch() ? Text(TextId::HistoryInstrumentName).arg(match.captured(1), match.captured(2)) : name;
}

// Null for the texts that need no disambiguation, which is all but BytesMany, so a caller must be
// ready for a null pointer. Together with SourceText it gives the key under which Text looks the
// translation up; a lookup of BytesMany by its source alone would ask for the singular instead.
// The string is a literal and must not be freed.
const char *TextDisambiguation(TextId id) { return EntryOf(id).disambiguation; }

// Only records the choice. It installs no translator and changes no text already made, so the
// caller has to load the matching translation as well and should do both before the first texts
// are shown. Without a call the language stays Russian, which suits a program that installs no
// translator, because Text then returns the Russian sources.
void SetTextLanguage(TextLanguage language) { g_language = language; }

// Reports what SetTextLanguage last stored, or Russian before any call. The installed translators
// are not asked, so the answer is right only as long as both are changed together.
TextLanguage TextLanguageInUse() { return g_language; }

// Builds the whole sentence in the language shown. The name is expected in Russian, as the lists
// of ParamLists hold it, and is translated here: "Соли" gives "Параметр Соли не существует в этой
// версии прибора" when Russian is in use. A name already translated is not found as a source text
// and goes in as it is.
QString ParamMissingMessage(const QString &name)
{
    // The sentence is joined from three parts, so the name always stands between the word for
    // parameter and the tail, also in a translation. A space is added before the name but not
    // after it: the Russian tail begins with a space of its own, and its translation has to keep
    // one, or the name and the next word run together. Since the parts are joined and not filled
    // in by arg(), a percent sign in the name has no effect.
    return Text(TextId::Parameter) + QLatin1Char(' ') + ShownText(name) + Text(TextId::ParamMissingTail);
}

// The English counterpart of ParamMissingMessage, independent of the language in use: the sentence
// is fixed here and not taken from the table, so translators never see it and its wording is
// changed in this place alone.
QString ParamMissingEnglish(const QString &name)
{
    // The name is inserted exactly as given, without ShownText. A Russian name from ParamLists
    // would appear in Russian inside the English sentence, so the language of the name is up to
    // the caller.
    return QStringLiteral("the parameter %1 does not exist in this version of the instrument").arg(name);
}

// Tells which of the three Russian noun forms follows a number. One goes with 1, 21 and 101; Few
// with 2 to 4, 22 and 103; Many with 0, 5 to 20, 25 and 111. The last two digits settle it, so the
// size of the number does not matter, and a minus sign is ignored. The rule holds for Russian
// only, and Counted leaves it out for English.
NounForm NounFormAfter(qint64 number)
{
    // The remainder is taken before the sign is turned. The smallest qint64 has no positive
    // counterpart, so negating the number itself would overflow, while a remainder between -99 and
    // 0 can always be negated. In C++ the remainder keeps the sign of the number: -121 % 100 is
    // -21, which becomes 21. From here on the value lies between 0 and 99.
    const qint64 magnitude = number < 0 ? -(number % 100) : number % 100;
    // The last digit alone decides outside the range tested next: 21 gives 1, 54 gives 4 and 90
    // gives 0.
    const qint64 last = magnitude % 10;
    // Has to come before the tests of the last digit. The numbers 11 to 14 end in 1 to 4 and would
    // otherwise be taken for One or Few, although Russian uses the form of 5 with them: "11 байт",
    // "12 копий". Because the value is a remainder of 100, this covers 111 and 1012 as well,
    // whereas 101 leaves 1 and 122 leaves 22, and both go on to the tests below.
    if (magnitude >= 11 && magnitude <= 14)
        return NounForm::Many;
    // Reached by 1, 21, 31 and so on, and by 101 and 1001, whose remainder is 1: "21 копия".
    if (last == 1)
        return NounForm::One;
    // Covers 2 to 4, 22 to 24 and 102 to 104, as in "3 копии" or "22 прибора". The teens with
    // these last digits have already returned.
    if (last >= 2 && last <= 4)
        return NounForm::Few;
    // What is left ends in 0 or in 5 to 9, and zero itself belongs here too: "0 копий", "20
    // шагов", "35 шагов".
    return NounForm::Many;
}

// Joins a number and its noun in the right form for the language in use. In Russian, steps read "1
// шаг", "3 шага" and "5 шагов". It works in two stages: the noun selects a set of three text ids,
// then the number selects one id of the set, by the English rule or by NounFormAfter. A new noun
// needs three texts in the table and a case in the first switch.
QString Counted(qint64 number, CountedNoun noun)
{
    struct Forms
    {
        // The order matters, because the sets below are filled by position. English uses just the
        // first and the last, so the translation of a "few" text is not shown by this function
        // while English is set.
        TextId one, few, many;
    };
    // Starts out as the set for copies, so there is always a usable set, even for a value that
    // none of the cases names. The "many" form of copies is CopiesLabel, "копий", the same text as
    // the label for the number of copies; rewording that label would also change what is shown
    // after a number such as 5.
    Forms forms{TextId::CopyOne, TextId::CopiesFew, TextId::CopiesLabel};
    switch (noun) {
    // The set already holds the forms for copies, so there is nothing to assign. The case is
    // written out so that the compiler, which can warn about an enum value missing from a switch
    // without a default, still notices a noun added later.
    case CountedNoun::Copy:
        break;
    case CountedNoun::Byte:
        // ByteOne and BytesMany are both "байт" in Russian and look interchangeable, but they are
        // separate rows for the sake of languages where the two words differ. Using one id for
        // both positions would show one and the same word for 1 and for 5 there.
        forms = {TextId::ByteOne, TextId::BytesFew, TextId::BytesMany};
        break;
    case CountedNoun::Instrument:
        // Gives "1 прибор", "2 прибора" and "5 приборов". InstrumentOne is a counting form with a
        // small letter, unlike DeviceLabel, which is the caption "Прибор".
        forms = {TextId::InstrumentOne, TextId::InstrumentsFew, TextId::InstrumentsMany};
        break;
    case CountedNoun::Step:
        // Gives "1 шаг", "2 шага" and "12 шагов"; the last shows the exception for 11 to 14 at
        // work.
        forms = {TextId::StepOne, TextId::StepsFew, TextId::StepsMany};
        break;
    }
    // Preset to the "many" form, which lets the last case of the switch below stay empty and
    // leaves the word defined whatever NounFormAfter returns.
    TextId word = forms.many;
    // English returns here, before the Russian rule can be applied. Only 1 and -1 take the
    // singular: 21 takes the plural, while NounFormAfter(21) is One and would pick the singular
    // word. Zero takes the plural too.
    if (g_language == TextLanguage::English)
        return QString::number(number) + QLatin1Char(' ') + Text(number == 1 || number == -1 ? forms.one : forms.many);
    // Reached for a language other than English. The result depends on the number alone, so the
    // same three cases serve all the nouns.
    switch (NounFormAfter(number)) {
    case NounForm::One:
        // For 21 bytes this is ByteOne, which gives "21 байт"; the set was chosen above, so no
        // noun is named here.
        word = forms.one;
        break;
    case NounForm::Few:
        // For 3 instruments this is InstrumentsFew, which gives "3 прибора".
        word = forms.few;
        break;
    // The word already holds the "many" form, so 5 or 11 needs no assignment here.
    case NounForm::Many:
        break;
    }
    // QString::number writes plain digits with no grouping by locale, so a count of bytes reads
    // "65536 байт" and not "65 536 байт". A negative number keeps its minus sign, which
    // NounFormAfter disregarded. The noun goes through Text, so a translator is consulted on this
    // path as well.
    return QString::number(number) + QLatin1Char(' ') + Text(word);
}

// A multiplication sign, a space and the counted noun: 1 gives "× 1 копия", 2 gives "× 2 копии"
// and 5 gives "× 5 копий" in Russian. The sign stays the same in every language, and just the noun
// is translated. The number is not limited here, so 0 reads "× 0 копий".
QString CopiesLine(int copies) { return QStringLiteral("× ") + Counted(copies, CountedNoun::Copy); }

} // namespace tamers2
