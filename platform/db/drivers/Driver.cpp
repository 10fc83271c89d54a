/*
 * Holds what the database drivers share: their error type, the connection parameters, the lookup
 * of a driver by its id and two checks on text. Connect reads DriverID from the parameters, finds
 * the driver and hands it the whole list. Parameters keep their order and are searched from the
 * front without regard to case, so the first of two equal names counts. Refusals made here are
 * thrown as errors built by EDriverError::Layer, which puts the driver and the code before the
 * text.
 */
#include "platform/db/drivers/Driver.h"

#include "platform/classes/StringList.h"
#include "platform/db/drivers/FirebirdDriver.h"
#include "platform/db/drivers/OdbcDriver.h"
#include "platform/db/drivers/PostgreSQLDriver.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace dbdriver {

namespace {
// The break goes in only once there is some text, so empty messages at the front leave no blank
// lines.
QString JoinMessages(const std::vector<TDriverErrorItem>& Items) {
    QString Text;
    for (const TDriverErrorItem& Item : Items) {
        if (!Text.isEmpty()) {
            Text += QStringLiteral("\r\n");
        }
        Text += Item.Message;
    }
    return Text;
}

// With "PG" and code 7 the text ends in "[PG]-7. "; with an empty id that bracket is left out.
QString LayerPrefix(const QString& DriverID, Integer Code) {
    const QString Driver = DriverID.isEmpty() ? QString() : QLatin1Char('[') + DriverID + QLatin1Char(']');
    return QStringLiteral("[Tarnex]") + Driver + QLatin1Char('-') + QString::number(Code) +
           QStringLiteral(". ");
}
}  // namespace

// The base class is built first, so JoinMessages reads Items before they are moved into FItems.
EDriverError::EDriverError(const QString& DriverID, TFDCommandExceptionKind Kind,
                           std::vector<TDriverErrorItem> Items)
    : EDatabaseError(JoinMessages(Items)), FDriverID(DriverID), FKind(Kind), FItems(std::move(Items)) {}

// Message is stored as given; Layer is the one that adds the prefix.
EDriverError::EDriverError(const QString& DriverID, Integer Code, const QString& Message)
    : EDatabaseError(Message), FDriverID(DriverID), FFDCode(Code) {}

EDriverError EDriverError::Layer(const QString& DriverID, Integer Code, const QString& Text) {
    return EDriverError(DriverID, Code, LayerPrefix(DriverID, Code) + Text);
}

TDriverParams::TDriverParams(std::initializer_list<QPair<QString, QString>> Items) : FItems(Items) {}

TDriverParams TDriverParams::FromStrings(const TStrings& Strings) {
    TDriverParams Params;
    for (Integer I = 0; I < Strings.Count(); ++I) {
        const QString Line = Strings[I];
        const qsizetype At = Line.indexOf(Strings.NameValueSeparator());
        // Drops lines with no separator or with nothing before it. Only the first separator
        // splits, so with "=" the line "A=b=c" gives the name "A" and the value "b=c".
        if (At > 0) {
            Params.FItems.append({Line.left(At), Line.mid(At + 1)});
        }
    }
    return Params;
}

// Tells a missing parameter from one set to an empty text, which IntValue and BoolValue treat
// alike.
bool TDriverParams::Has(const QString& Name) const {
    for (const auto& Item : FItems) {
        if (Item.first.compare(Name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString TDriverParams::Value(const QString& Name) const {
    for (const auto& Item : FItems) {
        if (Item.first.compare(Name, Qt::CaseInsensitive) == 0) {
            return Item.second;
        }
    }
    return QString();
}

// Replaces the value in place, keeping the position and spelling of the name; a new name goes to
// the end.
void TDriverParams::SetValue(const QString& Name, const QString& Value) {
    for (auto& Item : FItems) {
        if (Item.first.compare(Name, Qt::CaseInsensitive) == 0) {
            Item.second = Value;
            return;
        }
    }
    FItems.append({Name, Value});
}

namespace {
// The driver id comes from the same parameters, so the error names the driver being set up. It
// does not return, which lets BoolValue end without a value.
[[noreturn]] void BadParam(const TDriverParams& Params, const QString& Name, const QString& Text) {
    throw EDriverError::Layer(Params.Value(QStringLiteral("DriverID")), code::BadParam,
                              QStringLiteral("Valor inválido para o parâmetro %1: %2").arg(Name, Text));
}
}  // namespace

Integer TDriverParams::IntValue(const QString& Name, Integer Default, Integer Min) const {
    const QString Text = Value(Name).trimmed();
    // A missing or blank value gives Default, which is not held against Min.
    if (Text.isEmpty()) {
        return Default;
    }
    bool Ok = false;
    const Integer Result = Text.toInt(&Ok);
    // Ok is false for text such as "12x" and for numbers too large for the type, so these are
    // refused and not cut short.
    if (!Ok || Result < Min) {
        BadParam(*this, Name, Text);
    }
    return Result;
}

bool TDriverParams::BoolValue(const QString& Name, bool Default) const {
    const QString Text = Value(Name).trimmed();
    if (Text.isEmpty()) {
        return Default;
    }
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || Text == QLatin1String("1")) {
        return true;
    }
    if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || Text == QLatin1String("0")) {
        return false;
    }
    BadParam(*this, Name, Text);
}

const TDriver& FindDriver(const QString& DriverID) {
    // A second name for the ODBC driver, tested apart because the loop below compares only each
    // driver's own id.
    if (DriverID.compare(QLatin1String("OpenOdbc"), Qt::CaseInsensitive) == 0) {
        return OdbcDriver();
    }
    // Built on the first call that gets here and kept, so the drivers these functions return must
    // live as long as the program.
    static const TDriver* const Drivers[] = {&SQLiteDriver(), &PostgreSQLDriver(), &FirebirdDriver(),
                                             &OdbcDriver(),   &MSSQLDriver(),      &OracleDriver()};
    for (const TDriver* Driver : Drivers) {
        if (Driver->DriverID().compare(DriverID, Qt::CaseInsensitive) == 0) {
            return *Driver;
        }
    }
    throw EDriverError::Layer(QString(), code::UnknownDriver,
                              QStringLiteral("DriverID desconhecido: ") + DriverID);
}

std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) {
    return FindDriver(Params.Value(QStringLiteral("DriverID"))).Connect(Params);
}

void CheckSavepointName(const QString& DriverID, const QString& Name) {
    // Up to 63 ASCII letters, digits and underscores, with no digit first: "sp_1" passes, while
    // "1sp", "a b" and an empty name are refused.
    bool Ok = !Name.isEmpty() && Name.size() <= 63;
    for (qsizetype I = 0; Ok && I < Name.size(); ++I) {
        const char16_t C = Name[I].unicode();
        const bool Letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
        Ok = Letter || (I > 0 && C >= u'0' && C <= u'9');
    }
    if (!Ok) {
        throw EDriverError::Layer(DriverID, code::ParamValue,
                                  QStringLiteral("Nome de savepoint inválido: ") + Name);
    }
}

void CheckStatementText(const QString& DriverID, const QString& SQL) {
    // A QString can hold NUL in the middle, where an interface taking zero-terminated text would
    // see the end of the statement.
    if (SQL.contains(QChar(u'\0'))) {
        throw EDriverError::Layer(DriverID, code::StatementState,
                                  QStringLiteral("O texto do comando contém o caractere NUL"));
    }
}

}  // namespace dbdriver
