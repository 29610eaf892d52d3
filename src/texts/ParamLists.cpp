// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/ParamLists.h"

#include "texts/Texts.h"

#include <initializer_list>

namespace tamers2 {

namespace {

// Supplies the fixed, ordered lists of parameter names, each made from text ids by listOf. The
// names are the Russian source texts whatever language is shown, so a caller that displays one has
// to translate it. Each list is built on the first call of its function and then returned by
// reference, valid until the program ends.
QStringList listOf(std::initializer_list<TextId> ids)
{
    QStringList list;
    for (TextId id : ids)
        list << SourceText(id);
    return list;
}

} // namespace

const QStringList &IndicatorParams()
{
    // Positions count from 0: Temperature is 0, Fat 1 and OutputSignal 11.
    static const QStringList list = listOf({
        TextId::Temperature,
        TextId::Fat,
        TextId::Somo,
        TextId::Density,
        TextId::Protein,
        TextId::AddedWater,
        TextId::Lactose,
        TextId::Salts,
        TextId::Smo,
        TextId::FreezingPoint,
        TextId::Homogenization,
        TextId::OutputSignal,
    });
    return list;
}

const QStringList &PrintParams()
{
    // The empty entry shifts the rest by one: 1 + 14 names make 15, with PrintMeasurement at 1,
    // PrintFat at 2 and PrintEndMark at 14. The order differs from IndicatorParams, so a position
    // in one list means nothing in the other.
    static const QStringList list = QStringList{QString()}
                                    + listOf({
                                        TextId::PrintMeasurement,
                                        TextId::PrintFat,
                                        TextId::PrintProtein,
                                        TextId::PrintDensity,
                                        TextId::PrintSomo,
                                        TextId::PrintAddedWater,
                                        TextId::PrintTemperature,
                                        TextId::PrintLactose,
                                        TextId::PrintSalts,
                                        TextId::PrintSmo,
                                        TextId::PrintFreezingPoint,
                                        TextId::PrintHomogenization,
                                        TextId::PrintOutputSignal,
                                        TextId::PrintEndMark,
                                    });
    return list;
}

const QStringList &MeasurementColumns()
{
    // Differs from IndicatorParams in one place: the output signal follows
    // the added water directly.
    static const QStringList list = listOf({
        TextId::Temperature,
        TextId::Fat,
        TextId::Somo,
        TextId::Density,
        TextId::Protein,
        TextId::AddedWater,
        TextId::OutputSignal,
        TextId::Lactose,
        TextId::Salts,
        TextId::Smo,
        TextId::FreezingPoint,
        TextId::Homogenization,
    });
    // The archive column is the position plus 2: Temperature at 0 stands over column 2,
    // OutputSignal at 6 over column 8 and Homogenization at 11 over column 13.
    return list;
}

} // namespace tamers2
