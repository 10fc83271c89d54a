#pragma once
// The system's field classes: one beside each platform field class (TnIntegerField beside
// TIntegerField ...), each owning a TnFieldDefinicao named "DefInt" and adding Brazilian number
// entry with formulas, partial-date completion, Boolean reading of texts and numbers, rounding to
// the definition's decimal places and error messages that name the field, the value and the
// other values of the record. RegistrarClassesCampos makes them the default field classes of 34
// field types (nData::Inicializar runs it once).
#include <QByteArray>
#include <QString>
#include <QVariant>

#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/db/Fields.h"

// What every typed field offers, whatever its platform base.
class ICampoDefinido {
public:
    virtual TnFieldDefinicao* Definicao() const = 0;
    // Replaces the reference only; the field keeps owning (and frees) the definitions it owns.
    virtual void SetDefinicao(TnFieldDefinicao* Value) = 0;

protected:
    ~ICampoDefinido() = default;
};

// The common protocol over a platform field class.
template <class Base>
class TnCampo : public Base, public ICampoDefinido {
public:
    explicit TnCampo(TComponent* AOwner) : Base(AOwner) {
        FDefinicao = new TnFieldDefinicao(this);
        FDefinicao->SetName(QStringLiteral("DefInt"));
    }
    ~TnCampo() override {
        if (FDefinicao != nullptr && FDefinicao->Owner() == this) {
            delete FDefinicao;
        }
    }

    TnFieldDefinicao* Definicao() const override { return FDefinicao; }
    void SetDefinicao(TnFieldDefinicao* Value) override {
        if (Value == FDefinicao) {
            return;
        }
        if (FDefinicao != nullptr && FDefinicao->Owner() != this) {
            this->RemoveFreeNotification(FDefinicao);
        }
        FDefinicao = Value;
        if (Value != nullptr && Value->Owner() != this) {
            this->FreeNotification(Value);
        }
    }
    TnFieldDefinicao* DefinicaoConcreta() const { return FDefinicao; }

    // The type the field was designed with (the definition's TipoDadoOriginal); the platform
    // keeps its own type (TField::DataType).
    TFieldType DataType() const { return FDefinicao != nullptr ? FDefinicao->TipoDadoOriginal() : Base::DataType(); }

    // The definition is a subcomponent: streamed inside the field's entry ("Definicao.X"), never
    // as a child of its own.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        Base::GetChildren(
            [&](TComponent* Child) {
                if (Child != FDefinicao) {
                    Proc(Child);
                }
            },
            Root);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        Base::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FDefinicao) {
            FDefinicao = nullptr;
        }
    }

private:
    TnFieldDefinicao* FDefinicao = nullptr;
};

#define TN_CAMPO_SIMPLES(Classe, Base)                                      \
    class Classe : public TnCampo<Base> {                                   \
        TARNEX_CLASS(Classe, Base)                                          \
    public:                                                                 \
        explicit Classe(TComponent* AOwner = nullptr) : TnCampo<Base>(AOwner) {} \
    };

// --- Text group ------------------------------------------------------------------------------------

// Booleans: True when the text starts with 1, T, V, Y, t, v or y (S reads False); written as
// "1" / "0". An empty text clears. A Variant becomes nVarToStr(value, " | "), or for a lookup
// with several results onFormatLookupResult's text.
class TnStringField : public TnCampo<TStringField> {
    TARNEX_CLASS(TnStringField, TStringField)
public:
    explicit TnStringField(TComponent* AOwner = nullptr) : TnCampo<TStringField>(AOwner) {}

protected:
    // A lookup field whose key field is null reads "".
    QString GetAsString() const override;
    QByteArray GetAsAnsiString() const override;
    void SetAsStringValue(const QString& Value) override;
    void SetAsAnsiStringValue(const QByteArray& Value) override;
    // "Falha ao converter o campo ..." with the current text and the original message.
    Integer GetAsInteger() const override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetVarValue(const QVariant& Value) override;
};

class TnWideStringField : public TnCampo<TWideStringField> {
    TARNEX_CLASS(TnWideStringField, TWideStringField)
public:
    explicit TnWideStringField(TComponent* AOwner = nullptr) : TnCampo<TWideStringField>(AOwner) {}

protected:
    void SetAsStringValue(const QString& Value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetVarValue(const QVariant& Value) override;
};

// The platform's memo fields already store an empty text as null.
TN_CAMPO_SIMPLES(TnMemoField, TMemoField)
TN_CAMPO_SIMPLES(TnWideMemoField, TWideMemoField)

// --- Integer group: Booleans as 1 / 0 --------------------------------------------------------------

// Assignments of integers that the field refuses are detailed.
class TnSmallIntField : public TnCampo<TSmallintField> {
    TARNEX_CLASS(TnSmallIntField, TSmallintField)
public:
    explicit TnSmallIntField(TComponent* AOwner = nullptr) : TnCampo<TSmallintField>(AOwner) {}

protected:
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetAsIntegerValue(Integer Value) override;
};

class TnIntegerField : public TnCampo<TIntegerField> {
    TARNEX_CLASS(TnIntegerField, TIntegerField)
public:
    explicit TnIntegerField(TComponent* AOwner = nullptr) : TnCampo<TIntegerField>(AOwner) {}

protected:
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetAsIntegerValue(Integer Value) override;
};

#define TN_CAMPO_INTEIRO(Classe, Base)                                      \
    class Classe : public TnCampo<Base> {                                   \
        TARNEX_CLASS(Classe, Base)                                          \
    public:                                                                 \
        explicit Classe(TComponent* AOwner = nullptr) : TnCampo<Base>(AOwner) {} \
                                                                            \
    protected:                                                              \
        bool GetAsBoolean() const override;                                 \
        void SetAsBooleanValue(bool Value) override;                        \
    };

TN_CAMPO_INTEIRO(TnWordField, TWordField)
TN_CAMPO_INTEIRO(TnLargeIntField, TLargeintField)
TN_CAMPO_INTEIRO(TnSingleField, TSingleField)

#undef TN_CAMPO_INTEIRO

TN_CAMPO_SIMPLES(TnAutoIncField, TAutoIncField)
TN_CAMPO_SIMPLES(TnByteField, TByteField)

// --- Decimal group ---------------------------------------------------------------------------------
// Booleans as 1.0 / 0.0; AsInteger refused from DadoEscala 10 on ("O formato do campo não permite
// a utilização de Integer."); number entry through the edit text: "." dropped, a formula
// evaluated and rounded to DadoPrecisao (unless the field was designed as an integer).

class TnFloatField : public TnCampo<TFloatField> {
    TARNEX_CLASS(TnFloatField, TFloatField)
public:
    explicit TnFloatField(TComponent* AOwner = nullptr) : TnCampo<TFloatField>(AOwner) {}

protected:
    // DadoEscala digits with DadoPrecisao decimals when DadoEscala > 4 and differs from MaxLength.
    QString GetAsString() const override;
    Integer GetAsInteger() const override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetText(const QString& Value) override;
};

TN_CAMPO_SIMPLES(TnCurrencyField, TCurrencyField)

class TnBCDField : public TnCampo<TBCDField> {
    TARNEX_CLASS(TnBCDField, TBCDField)
public:
    explicit TnBCDField(TComponent* AOwner = nullptr) : TnCampo<TBCDField>(AOwner) {}

protected:
    Integer GetAsInteger() const override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetText(const QString& Value) override;
    void SetAsBCDValue(const TBcd& Value) override;
    void SetAsCurrencyValue(const Currency& Value) override;
    // Through the float's text and a BCD value; a text that is no BCD value (1e20, NaN) raises.
    void SetAsFloatValue(double Value) override;
};

class TnFMTBCDField : public TnCampo<TFMTBCDField> {
    TARNEX_CLASS(TnFMTBCDField, TFMTBCDField)
public:
    explicit TnFMTBCDField(TComponent* AOwner = nullptr) : TnCampo<TFMTBCDField>(AOwner) {}

protected:
    // Rounded to DadoPrecisao places unless it is 32 (not set).
    double GetAsFloat() const override;
    Integer GetAsInteger() const override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    void SetText(const QString& Value) override;
    void SetAsBCDValue(const TBcd& Value) override;
    void SetAsCurrencyValue(const Currency& Value) override;
    // A value the platform refuses is stored through its text instead.
    void SetVarValue(const QVariant& Value) override;
};

TN_CAMPO_SIMPLES(TnBooleanField, TBooleanField)

// --- Dates -----------------------------------------------------------------------------------------

// A typed day (or day and month) gets the month and year of the reference date.
class TnDateField : public TnCampo<TDateField> {
    TARNEX_CLASS(TnDateField, TDateField)
public:
    explicit TnDateField(TComponent* AOwner = nullptr) : TnCampo<TDateField>(AOwner) {}

protected:
    void SetText(const QString& Value) override;
};

TN_CAMPO_SIMPLES(TnTimeField, TTimeField)
TN_CAMPO_SIMPLES(TnDateTimeField, TDateTimeField)

// Completes typed dates as TnDateField when designed as ftDate.
class TnSQLTimeStampField : public TnCampo<TSQLTimeStampField> {
    TARNEX_CLASS(TnSQLTimeStampField, TSQLTimeStampField)
public:
    explicit TnSQLTimeStampField(TComponent* AOwner = nullptr) : TnCampo<TSQLTimeStampField>(AOwner) {}

protected:
    void SetText(const QString& Value) override;
};

// --- Binary and other values -----------------------------------------------------------------------

// Described by its size: "Tam: 1023 B", "Tam: 2 KB".
class TnBlobField : public TnCampo<TBlobField> {
    TARNEX_CLASS(TnBlobField, TBlobField)
public:
    explicit TnBlobField(TComponent* AOwner = nullptr) : TnCampo<TBlobField>(AOwner) {}

protected:
    QString GetClassDesc() const override;
};

TN_CAMPO_SIMPLES(TnGraphicField, TGraphicField)
TN_CAMPO_SIMPLES(TnBytesField, TBytesField)
TN_CAMPO_SIMPLES(TnVarBytesField, TVarBytesField)
TN_CAMPO_SIMPLES(TnVariantField, TVariantField)
TN_CAMPO_SIMPLES(TnInterfaceField, TInterfaceField)
TN_CAMPO_SIMPLES(TnADTField, TADTField)
TN_CAMPO_SIMPLES(TnArrayField, TArrayField)
TN_CAMPO_SIMPLES(TnReferenceField, TReferenceField)
TN_CAMPO_SIMPLES(TnDataSetField, TDataSetField)

#undef TN_CAMPO_SIMPLES

namespace nClientDataSet_U {
// The definition of any field: the typed fields' own, nullptr for other fields.
TnFieldDefinicao* DefinicaoDe(const TField* Field);

// Rebuilds E's message, unless it already holds "Mensagem Original:", as
// "O Valor "<Valor>" não é válido para <label> (<name>).\r\nMensagem Original: <message>",
// followed, when the field's dataset has other non-null fields, by "\r\nRegistro Atual:\r\n" and
// one line "- <label>: <edit text>\r\n" each ("****" for fields with a PasswordChar or
// Criptografar). The class of E does not change.
void DetalharErro(Exception& E, const TField* Field, const QString& Valor);

// The default field classes of the 34 types (ftString and ftFixedChar: TnStringField ...);
// the other types keep the platform's classes. Registers the 30 classes for streams too.
// rtl::ResetDefaultFieldClasses undoes it.
void RegistrarClassesCampos();
}  // namespace nClientDataSet_U
