#pragma once
// Current date with the test-mode moment, completion and normalisation of partly typed dates,
// and the display and entry forms of the value kinds TnTipoData (day/month, month/year, year,
// minutes as hours, CFOP codes, times, seconds). Dates as text use the process-wide format
// settings; partly typed dates are completed with the reference date (nTipos::DataReferencia,
// or DataAtual while it is 0).
#include <QString>
#include <QVariant>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

// core/nTipos.h
enum TnTipoData : int;

namespace nUtil {
// The test-mode flag: off at start. While it is on, DataAtual and DataHoraAtual answer the
// fixed moment 1 February 2009 01:01:00.
bool EhModoTeste();
void DefinirModoTeste(bool Valor);
// Another fixed moment for the test mode (0: the one above again).
void DefinirMomentoTeste(TDateTime Momento);

// The current moment and date of the process clock, or the test-mode moment (for both).
TDateTime DataHoraAtual();
TDateTime DataAtual();

// Day and month with two digits, year with four, "/" between, the day limited to the length of
// its month and a text after the first blank kept ("31/2/2023 10:00" gives "28/02/2023 10:00");
// a year below 1800 is read again as a two-digit year ("1/1/24" gives "01/01/2024"). A text
// without the date separator is returned unchanged. Data is not read.
QString AjustarDiaData(const QString& Texto, TDateTime Data = TDateTime());

// A day, or a day and month, completed with the month and year of the reference date, then
// normalised by AjustarDiaData ("5" gives "05/03/2024" when the reference date is 20/03/2024).
QString CompletarData(const QString& Texto);

// The kind named after "@": its ordinal ("@3") or its name with or without "ntd" ("@ntdAno",
// "@Ano"), case ignored. ntdNenhum for anything else and for an ordinal that names no kind.
TnTipoData PegarTipoData(const QString& Texto);

// The display text of a value stored for the kind Tipo (minutes 605 as "010:05", CFOP 51020 as
// "5102000"). Exception "Hora inválida" for a time out of range; EConvertError for a date text
// that does not read.
QString FormatarTipoData(TnTipoData Tipo, const QVariant& Valor);

// The typed text Texto completed and converted to the form stored for the kind Tipo ("8:3" as
// the time "08:30", "1:2:3" as the seconds "4830"). Exception "Hora inválida" for a time out of
// range; a date that does not read gives an empty text.
QString CompletarTipoData(TnTipoData Tipo, const QString& Texto);

// Minutes through a mask of placeholders "%d", "%h", "%m" with as many letters as digits wanted
// ("%hhh:%mm" gives "010:05" for 605). The sign is dropped; 0 gives an empty text. ComDias
// takes whole days out of the hours; Centesimos writes the minutes as hundredths of an hour.
QString FormatarMinutos(Int64 Minutos, bool ComDias, const QString& Mascara, bool Centesimos = false);
// The same for seconds, with "%s" for the seconds.
QString FormatarSegundos(Int64 Segundos, bool ComDias, const QString& Mascara);
}  // namespace nUtil
