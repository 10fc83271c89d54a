#pragma once
// Shared types of the core utilities: the dynamic arrays of the platform's element types.
#include <QString>
#include <QVariant>
#include <QVector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

using TnBooleanArray = QVector<bool>;
using TnShortintArray = QVector<ShortInt>;
using TnByteArray = QVector<Byte>;
using TnWordArray = QVector<Word>;
using TnSmallintArray = QVector<SmallInt>;
using TnLongintArray = QVector<Integer>;
using TnLongwordArray = QVector<LongWord>;
using TnCardinalArray = QVector<Cardinal>;
using TnIntegerArray = QVector<Integer>;
using TnInt64Array = QVector<Int64>;
using TnSingleArray = QVector<Single>;
using TnDoubleArray = QVector<Double>;
using TnExtendedArray = QVector<Extended>;
using TnCurrencyArray = QVector<Currency>;
using TnDateTimeArray = QVector<TDateTime>;
using TnStringArray = QVector<QString>;
// 8-bit and wide strings are QString inside, like every other string.
using TnAnsiStringArray = QVector<QString>;
using TnWideStringArray = QVector<QString>;
using TnPointerArray = QVector<void*>;
using TnVariantArray = QVector<QVariant>;
