/*
 * Gives each typed field the conversion rules the application expects on top of its platform base
 * class. Typed text enters through SetText, where decimal fields drop thousands points and
 * evaluate formulas and date fields complete partial dates, before the base class stores it.
 * Values set by code enter through the typed setters, several of which catch a refusal, let
 * DetalharErro rewrite the message and rethrow the same exception. Scale, precision and masking
 * come from the field's definition, with defaults when there is none. RegistrarClassesCampos has
 * to run before datasets create their fields, or the default classes are used instead of these.
 */
#include "data/datasets/nClientDataSet_U/Campos.h"

#include <algorithm>
#include <cmath>

#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilMathParser.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

namespace {

// Defaults of a field whose definition was taken away.
SmallInt Escala(const TnFieldDefinicao* D) {
    return D != nullptr ? D->DadoEscala() : 0;
}

// The default of 32 works as "do not round": it lies outside the range TextoNumero rounds in, and
// TnFMTBCDField::GetAsFloat tests for it.
SmallInt Precisao(const TnFieldDefinicao* D) {
    return D != nullptr ? D->DadoPrecisao() : 32;
}

// Only the first character counts: "1", "10", "True", "Yes" and "V" are true, while "Sim", " 1"
// and the empty text are false.
bool TextoVerdadeiro(const QString& Texto) {
    if (Texto.isEmpty()) {
        return false;
    }
    return QStringView(u"1TVYtvy").contains(Texto.at(0));
}

// "DM.DS.VALOR": the dataset's owner, the dataset and the field.
QString CaminhoCampo(const TField* Field) {
    // Without an owner the path is "DS.VALOR"; without a dataset it is ".VALOR".
    QString Caminho;
    if (const TDataSet* DS = Field->DataSet()) {
        if (DS->Owner() != nullptr) {
            Caminho = DS->Owner()->Name() + u'.';
        }
        Caminho += DS->Name();
    }
    return Caminho + u'.' + Field->FieldName();
}

// The test looks at the designed scale and not at the value, so a field of scale 10 refuses to be
// read as an integer even when it holds 3. A field without a definition has scale 0 and passes.
void ConferirInteiro(const TField* Field, const TnFieldDefinicao* Definicao) {
    if (Escala(Definicao) >= 10) {
        throw EDatabaseError(QStringLiteral("O formato do campo não permite a utilização de Integer.\r\n") +
                             CaminhoCampo(Field));
    }
}

// The text a decimal field stores for a typed number: "." (thousands) dropped; a formula is
// evaluated, rounded to Precisao places when that lies in -31..31, and written in fixed notation.
// A field designed as an integer never evaluates.
QString TextoNumero(const QString& Digitado, TFieldType Projetado, SmallInt Casas) {
    QString Texto = Digitado;
    // The points go before the formula test, so inside a formula they are thousands marks too:
    // "1.000*2" is evaluated as "1000*2", and "1.234,5" becomes "1234,5".
    Texto.remove(u'.');
    if (nUtil::EhTipoInteiro(Projetado) || !nUtilMathParser::EhFormula(Texto)) {
        return Texto;
    }
    double Resultado = nUtilMathParser::CalcularFormula(Texto);
    if (Casas >= -31 && Casas <= 31) {
        Resultado = nUtil::Arredondar(Resultado, Casas);
    }
    // An infinite or undefined result, such as one from a division by zero, has no text the field
    // could store, so it is refused here.
    if (!std::isfinite(Resultado)) {
        throw EInvalidOp(QStringLiteral("Resultado inválido da fórmula: ") + Texto);
    }
    return rtl::FloatToStrF(Resultado, rtl::ffFixed, 18, 18);
}

// True for a lookup field of a dataset with a key field that exists and is null.
bool ChaveLookupNula(const TField* Field) {
    if (!Field->Lookup() || Field->DataSet() == nullptr) {
        return false;
    }
    for (const QString& Nome : Field->KeyFields().split(u';', Qt::SkipEmptyParts)) {
        // One null key is enough: for "A;B" with only B null the answer is true. Names that match
        // no field are skipped.
        const TField* Chave = Field->DataSet()->FindField(Nome.trimmed());
        if (Chave != nullptr && Chave->IsNull()) {
            return true;
        }
    }
    return false;
}

// The text a text-group field receives for a Variant.
QString TextoVariant(const TField* Field, const TnFieldDefinicao* Definicao, const QVariant& Value) {
    // The definition's handler is used only for a lookup that returned several values; a single
    // value, or a field without the handler, is turned to text by nVarToStr.
    if (Field->Lookup() && Definicao != nullptr && Definicao->onFormatLookupResult && rtl::VarIsArray(Value)) {
        return Definicao->onFormatLookupResult(const_cast<TField*>(Field), Value);
    }
    return nUtil::nVarToStr(Value, QStringLiteral(" | "));
}

// Decides which values DetalharErro replaces by "****" when it lists the record's other fields.
bool Mascarado(const TField* Field) {
    const TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(Field);
    return D != nullptr && (!D->PasswordChar().isNull() || D->Criptografar());
}

}  // namespace

namespace nClientDataSet_U {

// Null both for a field class that does not implement ICampoDefinido and for one whose definition
// was taken away, so callers have to test the result.
TnFieldDefinicao* DefinicaoDe(const TField* Field) {
    const auto* Campo = dynamic_cast<const ICampoDefinido*>(Field);
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

// Changes the message in place and throws nothing. Callers rethrow with a bare "throw", which
// keeps the exception's type for the handlers above.
void DetalharErro(Exception& E, const TField* Field, const QString& Valor) {
    // An error can pass through two detailing setters, for example SetText and then a typed
    // setter. The marker text shows it was already detailed, so it is wrapped only once.
    if (E.Message().contains(QStringLiteral("Mensagem Original:"))) {
        return;
    }
    QString Mensagem = QStringLiteral("O Valor \"") + Valor + QStringLiteral("\" não é válido para ") +
                       Field->DisplayLabel() + QStringLiteral(" (") + Field->FieldName() +
                       QStringLiteral(").\r\nMensagem Original: ") + E.Message();
    if (const TDataSet* DS = Field->DataSet()) {
        QString Linhas;
        // The other non-null fields of the record are added so that the message shows which record
        // was being edited; the refused field is skipped, as its value opens the message.
        for (const TField* Outro : *DS->Fields()) {
            if (Outro == Field) {
                continue;
            }
            // A field that cannot be read leaves the message as it is.
            try {
                if (!Outro->IsNull()) {
                    Linhas += QStringLiteral("- ") + Outro->DisplayLabel() + QStringLiteral(": ") +
                              (Mascarado(Outro) ? QStringLiteral("****") : Outro->Text()) + QStringLiteral("\r\n");
                }
            } catch (const Exception&) {
            }
        }
        if (!Linhas.isEmpty()) {
            Mensagem += QStringLiteral("\r\nRegistro Atual:\r\n") + Linhas;
        }
    }
    E.SetMessage(Mensagem);
}

}  // namespace nClientDataSet_U

using nClientDataSet_U::DetalharErro;

// Publishes the definition under two property names that share one setter. Only "Definicao" is
// written when the object is saved, so the same definition is not stored twice.
template <class T>
static void DeclararDefinicao(TPropertyDeclarer<T>& P) {
    P.Object("Definicao", &T::Definicao, &T::SetDefinicao);
    P.Object("DefinicaoConcreta", &T::DefinicaoConcreta, &T::SetDefinicao).Stored(false);
}

// --- Text group ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnStringField) {
    DeclararDefinicao(P);
}

// While a key of the lookup is null the field reads as empty, whatever value the base class still
// holds.
QString TnStringField::GetAsString() const {
    return ChaveLookupNula(this) ? QString() : TStringField::GetAsString();
}

QByteArray TnStringField::GetAsAnsiString() const {
    return ChaveLookupNula(this) ? QByteArray() : TStringField::GetAsAnsiString();
}

// Empty text is stored as null, so this field never receives an empty string as a value.
// SetVarValue and SetAsBooleanValue pass through here and follow the same rule.
void TnStringField::SetAsStringValue(const QString& Value) {
    if (Value.isEmpty()) {
        Clear();
    } else {
        TStringField::SetAsStringValue(Value);
    }
}

void TnStringField::SetAsAnsiStringValue(const QByteArray& Value) {
    if (Value.isEmpty()) {
        Clear();
    } else {
        TStringField::SetAsAnsiStringValue(Value);
    }
}

Integer TnStringField::GetAsInteger() const {
    // The message is extended with the field name and its current text, then the same exception
    // goes on.
    try {
        return TStringField::GetAsInteger();
    } catch (Exception& E) {
        E.SetMessage(QStringLiteral("Falha ao converter o campo ") + FieldName() +
                     QStringLiteral(" do tipo string para inteiro.\r\nValor atual do campo: '") + GetAsString() +
                     QStringLiteral("'\r\nMensagem original: ") + E.Message());
        throw;
    }
}

// Reads through GetAsString, so a lookup with a null key counts as false.
bool TnStringField::GetAsBoolean() const {
    return TextoVerdadeiro(GetAsString());
}

// Writes "1" or "0", which GetAsBoolean reads back as the same value.
void TnStringField::SetAsBooleanValue(bool Value) {
    SetAsStringValue(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TnStringField::SetVarValue(const QVariant& Value) {
    SetAsStringValue(TextoVariant(this, Definicao(), Value));
}

TARNEX_IMPLEMENT_CLASS(TnWideStringField) {
    DeclararDefinicao(P);
}

// Follows the null rule of TnStringField: empty text clears the field.
void TnWideStringField::SetAsStringValue(const QString& Value) {
    if (Value.isEmpty()) {
        Clear();
    } else {
        TWideStringField::SetAsStringValue(Value);
    }
}

bool TnWideStringField::GetAsBoolean() const {
    return TextoVerdadeiro(GetAsString());
}

void TnWideStringField::SetAsBooleanValue(bool Value) {
    SetAsStringValue(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A variant whose text comes out empty, as may happen with a null one, ends up clearing the field
// through SetAsStringValue.
void TnWideStringField::SetVarValue(const QVariant& Value) {
    SetAsStringValue(TextoVariant(this, Definicao(), Value));
}

TARNEX_IMPLEMENT_CLASS(TnMemoField) {
    DeclararDefinicao(P);
}

TARNEX_IMPLEMENT_CLASS(TnWideMemoField) {
    DeclararDefinicao(P);
}

// --- Integer group ---------------------------------------------------------------------------------

#define TN_BOOLEANO_INTEIRO(Classe)                          \
    bool Classe::GetAsBoolean() const {                      \
        return GetAsLargeInt() == 1;                         \
    }                                                        \
    void Classe::SetAsBooleanValue(bool Value) {             \
        SetAsIntegerValue(Value ? 1 : 0);                    \
    }

// Adds the field and the record to a refusal by the base class, such as 40000 assigned to a small
// integer. SetAsBooleanValue calls the same setter, so it is covered as well.
#define TN_INTEIRO_DETALHADO(Classe, Base)                   \
    void Classe::SetAsIntegerValue(Integer Value) {          \
        try {                                                \
            Base::SetAsIntegerValue(Value);                  \
        } catch (Exception & E) {                            \
            DetalharErro(E, this, rtl::IntToStr(Value));     \
            throw;                                           \
        }                                                    \
    }

TARNEX_IMPLEMENT_CLASS(TnSmallIntField) {
    DeclararDefinicao(P);
}
// Only exactly 1 reads as true; 2 and -1 are false, as is 0.
TN_BOOLEANO_INTEIRO(TnSmallIntField)
TN_INTEIRO_DETALHADO(TnSmallIntField, TSmallintField)

TARNEX_IMPLEMENT_CLASS(TnIntegerField) {
    DeclararDefinicao(P);
}
TN_BOOLEANO_INTEIRO(TnIntegerField)
TN_INTEIRO_DETALHADO(TnIntegerField, TIntegerField)

TARNEX_IMPLEMENT_CLASS(TnWordField) {
    DeclararDefinicao(P);
}
// Takes only the boolean rules; a refused integer keeps the platform's message. The same holds for
// TnLargeIntField and TnSingleField.
TN_BOOLEANO_INTEIRO(TnWordField)

TARNEX_IMPLEMENT_CLASS(TnLargeIntField) {
    DeclararDefinicao(P);
}
TN_BOOLEANO_INTEIRO(TnLargeIntField)

TARNEX_IMPLEMENT_CLASS(TnSingleField) {
    DeclararDefinicao(P);
}
// The comparison with 1 is made on GetAsLargeInt, while the decimal classes compare the floating
// value itself with 1.0.
TN_BOOLEANO_INTEIRO(TnSingleField)

#undef TN_BOOLEANO_INTEIRO
#undef TN_INTEIRO_DETALHADO

TARNEX_IMPLEMENT_CLASS(TnAutoIncField) {
    DeclararDefinicao(P);
}

TARNEX_IMPLEMENT_CLASS(TnByteField) {
    DeclararDefinicao(P);
}

// --- Decimal group ---------------------------------------------------------------------------------

#define TN_DECIMAL_COMUM(Classe, Base)                       \
    Integer Classe::GetAsInteger() const {                   \
        ConferirInteiro(this, Definicao());                  \
        return Base::GetAsInteger();                         \
    }                                                        \
    bool Classe::GetAsBoolean() const {                      \
        return GetAsFloat() == 1.0;                          \
    }                                                        \
    void Classe::SetAsBooleanValue(bool Value) {             \
        SetAsFloatValue(Value ? 1.0 : 0.0);                  \
    }

TARNEX_IMPLEMENT_CLASS(TnFloatField) {
    DeclararDefinicao(P);
}
// Integer reads go through ConferirInteiro before the base class converts. The boolean is true
// only for 1.0, so 1.5 and 2.0 are false.
TN_DECIMAL_COMUM(TnFloatField, TFloatField)

QString TnFloatField::GetAsString() const {
    const TnFieldDefinicao* D = Definicao();
    // The fixed format applies to a non-null value whose scale is above 4 and differs from
    // MaxLength. DadoEscala is passed as the number of significant digits and DadoPrecisao as the
    // decimal places: with 10 and 2, the value 3.5 is written with two places. The clamp keeps the
    // places in 0..18, so a precision of 32 gives 18.
    if (D != nullptr && D->DadoEscala() > 4 && D->DadoEscala() != D->MaxLength() && !IsNull()) {
        const int Casas = std::clamp<int>(D->DadoPrecisao(), 0, 18);
        return rtl::FloatToStrF(GetAsFloat(), rtl::ffFixed, D->DadoEscala(), Casas);
    }
    return TFloatField::GetAsString();
}

// A refusal passes as the platform raised it.
void TnFloatField::SetText(const QString& Value) {
    // The field's own DataType decides whether a formula may be evaluated.
    TFloatField::SetText(TextoNumero(Value, DataType(), Precisao(Definicao())));
}

// Adds only the definition: the integer check and the boolean rule of the other decimal classes do
// not apply here.
TARNEX_IMPLEMENT_CLASS(TnCurrencyField) {
    DeclararDefinicao(P);
}

TARNEX_IMPLEMENT_CLASS(TnBCDField) {
    DeclararDefinicao(P);
}
TN_DECIMAL_COMUM(TnBCDField, TBCDField)

void TnBCDField::SetText(const QString& Value) {
    // Final starts as the typed text, so a formula that fails to evaluate is reported as typed.
    // Once converted, it holds the text the base class was given, and that is what the message
    // shows.
    QString Final = Value;
    try {
        Final = TextoNumero(Value, DataType(), Precisao(Definicao()));
        TBCDField::SetText(Final);
    } catch (Exception& E) {
        DetalharErro(E, this, Final);
        throw;
    }
}

void TnBCDField::SetAsBCDValue(const TBcd& Value) {
    try {
        TBCDField::SetAsBCDValue(Value);
    } catch (Exception& E) {
        DetalharErro(E, this, rtl::BcdToStr(Value));
        throw;
    }
}

void TnBCDField::SetAsCurrencyValue(const Currency& Value) {
    try {
        TBCDField::SetAsCurrencyValue(Value);
    } catch (Exception& E) {
        DetalharErro(E, this, rtl::CurrToStr(Value));
        throw;
    }
}

void TnBCDField::SetAsFloatValue(double Value) {
    // The number goes through its decimal text, so 0.1 is stored as 0.1 and not as the long
    // expansion of its binary value.
    const QString Texto = rtl::FloatToStr(Value);
    try {
        TBcd Bcd;
        // Infinity and NaN are refused before parsing. ConvertError raises inside the try, so this
        // refusal is detailed like those of the base class.
        if (!std::isfinite(Value) || !rtl::TryStrToBcd(Texto, Bcd)) {
            ConvertError(rtl::dbmsg::SInvalidBcdValue, Texto);
        }
        // Calls the base setter directly, so the message quotes the text of the float instead of
        // the converted decimal.
        TBCDField::SetAsBCDValue(Bcd);
    } catch (Exception& E) {
        DetalharErro(E, this, Texto);
        throw;
    }
}

TARNEX_IMPLEMENT_CLASS(TnFMTBCDField) {
    DeclararDefinicao(P);
}
TN_DECIMAL_COMUM(TnFMTBCDField, TFMTBCDField)

#undef TN_DECIMAL_COMUM

double TnFMTBCDField::GetAsFloat() const {
    // Reading rounds to the definition's precision, and 32 returns the value as it is.
    // GetAsBoolean reads through here too: with precision 2, a stored 1.001 becomes 1.00 and
    // counts as true.
    const double Valor = TFMTBCDField::GetAsFloat();
    const SmallInt Casas = Precisao(Definicao());
    return Casas == 32 ? Valor : nUtil::Arredondar(Valor, Casas);
}

void TnFMTBCDField::SetText(const QString& Value) {
    // Same rule as in TnBCDField: the message shows the typed text until the conversion has
    // succeeded, then the converted one.
    QString Final = Value;
    try {
        Final = TextoNumero(Value, DataType(), Precisao(Definicao()));
        TFMTBCDField::SetText(Final);
    } catch (Exception& E) {
        DetalharErro(E, this, Final);
        throw;
    }
}

void TnFMTBCDField::SetAsBCDValue(const TBcd& Value) {
    try {
        TFMTBCDField::SetAsBCDValue(Value);
    } catch (Exception& E) {
        DetalharErro(E, this, rtl::BcdToStr(Value));
        throw;
    }
}

void TnFMTBCDField::SetAsCurrencyValue(const Currency& Value) {
    try {
        TFMTBCDField::SetAsCurrencyValue(Value);
    } catch (Exception& E) {
        DetalharErro(E, this, rtl::CurrToStr(Value));
        throw;
    }
}

void TnFMTBCDField::SetVarValue(const QVariant& Value) {
    // A variant the base class cannot take gets a second attempt as text; if that is refused too,
    // the second error is the one the caller sees.
    try {
        TFMTBCDField::SetVarValue(Value);
    } catch (const Exception&) {
        SetAsString(rtl::VarToStr(Value));
    }
}

TARNEX_IMPLEMENT_CLASS(TnBooleanField) {
    DeclararDefinicao(P);
}

// --- Dates -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDateField) {
    DeclararDefinicao(P);
}

// A refusal names the text as typed.
void TnDateField::SetText(const QString& Value) {
    try {
        // Empty text skips the completion and goes to the base class as it is.
        TDateField::SetText(Value.isEmpty() ? Value : nUtil::CompletarData(Value));
    } catch (Exception& E) {
        DetalharErro(E, this, Value);
        throw;
    }
}

TARNEX_IMPLEMENT_CLASS(TnTimeField) {
    DeclararDefinicao(P);
}

TARNEX_IMPLEMENT_CLASS(TnDateTimeField) {
    DeclararDefinicao(P);
}

TARNEX_IMPLEMENT_CLASS(TnSQLTimeStampField) {
    DeclararDefinicao(P);
}

void TnSQLTimeStampField::SetText(const QString& Value) {
    try {
        // Only a field of type ftDate has its text completed; one that also carries a time passes
        // the text on as typed. On a refusal the message quotes the typed text in both cases.
        TSQLTimeStampField::SetText(!Value.isEmpty() && DataType() == ftDate ? nUtil::CompletarData(Value) : Value);
    } catch (Exception& E) {
        DetalharErro(E, this, Value);
        throw;
    }
}

// --- Binary and other values -----------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnBlobField) {
    DeclararDefinicao(P);
}

QString TnBlobField::GetClassDesc() const {
    // The size is cut down to whole kilobytes: 1023 gives "Tam: 1023 B", 1024 gives "Tam: 1 KB"
    // and so does 2047.
    const Integer Tamanho = BlobSize();
    if (Tamanho >= 1024) {
        return QStringLiteral("Tam: ") + QString::number(Tamanho / 1024) + QStringLiteral(" KB");
    }
    return QStringLiteral("Tam: ") + QString::number(Tamanho) + QStringLiteral(" B");
}

// For classes that add nothing but the definition properties to their base class.
#define TN_IMPLEMENTAR_SIMPLES(Classe) \
    TARNEX_IMPLEMENT_CLASS(Classe) {   \
        DeclararDefinicao(P);          \
    }

TN_IMPLEMENTAR_SIMPLES(TnGraphicField)
TN_IMPLEMENTAR_SIMPLES(TnBytesField)
TN_IMPLEMENTAR_SIMPLES(TnVarBytesField)
TN_IMPLEMENTAR_SIMPLES(TnVariantField)
TN_IMPLEMENTAR_SIMPLES(TnInterfaceField)
TN_IMPLEMENTAR_SIMPLES(TnADTField)
TN_IMPLEMENTAR_SIMPLES(TnArrayField)
TN_IMPLEMENTAR_SIMPLES(TnReferenceField)
TN_IMPLEMENTAR_SIMPLES(TnDataSetField)

#undef TN_IMPLEMENTAR_SIMPLES

// --- Registration ----------------------------------------------------------------------------------

namespace nClientDataSet_U {

// A new field class needs an entry in both lists below: the table decides which class a dataset
// creates for a data type, and RegisterClasses lets a saved form find the class by its name.
void RegistrarClassesCampos() {
    struct TEntrada {
        TFieldType Tipo;
        TFieldClass Classe;
    };
    // Several types may share a class, as ftString and ftFixedChar do with TnStringField. A type
    // left out keeps the default class it already had.
    const TEntrada Tabela[] = {
        {ftString, TnStringField::StaticClass()},
        {ftFixedChar, TnStringField::StaticClass()},
        {ftSmallint, TnSmallIntField::StaticClass()},
        {ftInteger, TnIntegerField::StaticClass()},
        {ftFMTBcd, TnFMTBCDField::StaticClass()},
        {ftBCD, TnBCDField::StaticClass()},
        {ftWord, TnWordField::StaticClass()},
        {ftFloat, TnFloatField::StaticClass()},
        {ftDate, TnDateField::StaticClass()},
        {ftTime, TnTimeField::StaticClass()},
        {ftDateTime, TnDateTimeField::StaticClass()},
        {ftBytes, TnBytesField::StaticClass()},
        {ftVarBytes, TnVarBytesField::StaticClass()},
        {ftAutoInc, TnAutoIncField::StaticClass()},
        {ftBlob, TnBlobField::StaticClass()},
        {ftOraBlob, TnBlobField::StaticClass()},
        {ftMemo, TnMemoField::StaticClass()},
        {ftOraClob, TnMemoField::StaticClass()},
        {ftGraphic, TnGraphicField::StaticClass()},
        {ftLargeint, TnLargeIntField::StaticClass()},
        {ftArray, TnArrayField::StaticClass()},
        {ftADT, TnADTField::StaticClass()},
        {ftReference, TnReferenceField::StaticClass()},
        {ftVariant, TnVariantField::StaticClass()},
        {ftInterface, TnInterfaceField::StaticClass()},
        {ftTimeStamp, TnSQLTimeStampField::StaticClass()},
        {ftWideString, TnWideStringField::StaticClass()},
        {ftFixedWideChar, TnWideStringField::StaticClass()},
        {ftDataSet, TnDataSetField::StaticClass()},
        {ftBoolean, TnBooleanField::StaticClass()},
        {ftSingle, TnSingleField::StaticClass()},
        {ftWideMemo, TnWideMemoField::StaticClass()},
        {ftCurrency, TnCurrencyField::StaticClass()},
        {ftByte, TnByteField::StaticClass()},
    };
    for (const TEntrada& E : Tabela) {
        rtl::SetDefaultFieldClass(E.Tipo, E.Classe);
    }
    // Each class appears once here, however many data types lead to it in the table.
    RegisterClasses({TnStringField::StaticClass(),   TnWideStringField::StaticClass(), TnMemoField::StaticClass(),
                     TnWideMemoField::StaticClass(), TnSmallIntField::StaticClass(),   TnIntegerField::StaticClass(),
                     TnWordField::StaticClass(),     TnLargeIntField::StaticClass(),   TnSingleField::StaticClass(),
                     TnAutoIncField::StaticClass(),  TnByteField::StaticClass(),       TnFloatField::StaticClass(),
                     TnCurrencyField::StaticClass(), TnBCDField::StaticClass(),        TnFMTBCDField::StaticClass(),
                     TnBooleanField::StaticClass(),  TnDateField::StaticClass(),       TnTimeField::StaticClass(),
                     TnDateTimeField::StaticClass(), TnSQLTimeStampField::StaticClass(), TnBlobField::StaticClass(),
                     TnGraphicField::StaticClass(),  TnBytesField::StaticClass(),      TnVarBytesField::StaticClass(),
                     TnVariantField::StaticClass(),  TnInterfaceField::StaticClass(),  TnADTField::StaticClass(),
                     TnArrayField::StaticClass(),    TnReferenceField::StaticClass(),  TnDataSetField::StaticClass()});
}

}  // namespace nClientDataSet_U
