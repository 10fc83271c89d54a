/*
 * Checks how the dataset's typed fields read, write and refuse values. The registration tests
 * cover the class that each field type receives and the definition object attached to it. The
 * record tests share an in-memory table with one record being appended: a value goes in through
 * one accessor and is read back through another, while Def reaches the definition whose settings
 * change the result. Raised turns an exception into text, so that messages can be compared and the
 * kept value checked afterwards. Numbers are written with a decimal comma and a dot for thousands.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QVariantList>
#include <cmath>
#include <limits>
#include <memory>

#include "core/nTipos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "tests/data/CamposApoio.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

namespace {

using camposteste::Def;
using camposteste::Raised;
using camposteste::S;

// --- Registration ---------------------------------------------------------------------------------

TEST(CamposRegistro, TheTypedClassesAreTheDefaultsOf34Types) {
    // Several types share a class, such as ftString and ftFixedChar, so the table lists types and
    // not classes. A type added here must keep the count of 34 at the end in step.
    const struct {
        TFieldType Tipo;
        TFieldClass Classe;
    } Casos[] = {
        {ftString, TnStringField::StaticClass()},         {ftFixedChar, TnStringField::StaticClass()},
        {ftSmallint, TnSmallIntField::StaticClass()},     {ftInteger, TnIntegerField::StaticClass()},
        {ftFMTBcd, TnFMTBCDField::StaticClass()},         {ftBCD, TnBCDField::StaticClass()},
        {ftWord, TnWordField::StaticClass()},             {ftFloat, TnFloatField::StaticClass()},
        {ftDate, TnDateField::StaticClass()},             {ftTime, TnTimeField::StaticClass()},
        {ftDateTime, TnDateTimeField::StaticClass()},     {ftBytes, TnBytesField::StaticClass()},
        {ftVarBytes, TnVarBytesField::StaticClass()},     {ftAutoInc, TnAutoIncField::StaticClass()},
        {ftBlob, TnBlobField::StaticClass()},             {ftOraBlob, TnBlobField::StaticClass()},
        {ftMemo, TnMemoField::StaticClass()},             {ftOraClob, TnMemoField::StaticClass()},
        {ftGraphic, TnGraphicField::StaticClass()},       {ftLargeint, TnLargeIntField::StaticClass()},
        {ftArray, TnArrayField::StaticClass()},           {ftADT, TnADTField::StaticClass()},
        {ftReference, TnReferenceField::StaticClass()},   {ftVariant, TnVariantField::StaticClass()},
        {ftInterface, TnInterfaceField::StaticClass()},   {ftTimeStamp, TnSQLTimeStampField::StaticClass()},
        {ftWideString, TnWideStringField::StaticClass()}, {ftFixedWideChar, TnWideStringField::StaticClass()},
        {ftDataSet, TnDataSetField::StaticClass()},       {ftBoolean, TnBooleanField::StaticClass()},
        {ftSingle, TnSingleField::StaticClass()},         {ftWideMemo, TnWideMemoField::StaticClass()},
        {ftCurrency, TnCurrencyField::StaticClass()},     {ftByte, TnByteField::StaticClass()},
        // The others keep the platform's classes.
        {ftExtended, TExtendedField::StaticClass()},      {ftGuid, TGuidField::StaticClass()},
        {ftShortint, TShortintField::StaticClass()},      {ftLongWord, TLongWordField::StaticClass()},
        {ftFmtMemo, TMemoField::StaticClass()},
    };
    TkbmMemTable T;
    int I = 0;
    for (const auto& C : Casos) {
        // Fields are named F0, F1 and so on in table order, which lets the second loop find them
        // by index. ftGuid is the one type given a size.
        T.FieldDefs()->Add(QStringLiteral("F%1").arg(I++), C.Tipo, C.Tipo == ftGuid ? 38 : 0);
    }
    // Opening the table creates the fields from their definitions, with the default class
    // registered for each type.
    T.Open();
    I = 0;
    int Tipados = 0;
    for (const auto& C : Casos) {
        TField* Campo = T.Fields()->Fields(I++);
        EXPECT_EQ(Campo->ClassType(), C.Classe) << S(rtl::FieldTypeName(C.Tipo));
        TnFieldDefinicao* D = Def(Campo);
        // The second letter tells the two groups apart: "TnStringField" has an n there and
        // "TExtendedField" an E. The first group must carry a definition and the second none.
        if (C.Classe->ClassName()[1] == 'n') {
            ++Tipados;
            ASSERT_NE(D, nullptr) << S(rtl::FieldTypeName(C.Tipo));
            // The definition is a component owned by its field and also found under the name
            // DefInt, so both routes must lead to the same object.
            EXPECT_EQ(D->Owner(), Campo);
            EXPECT_EQ(Campo->FindComponent(QStringLiteral("DefInt")), D);
            EXPECT_EQ(D->TipoDadoOriginal(), Campo->DataType());
        } else {
            EXPECT_EQ(D, nullptr) << S(rtl::FieldTypeName(C.Tipo));
        }
    }
    // Guards the loop above, which would accept a typed class swapped for a platform one in the
    // table without complaint.
    EXPECT_EQ(Tipados, 34);
    // Streams find the classes by name.
    EXPECT_EQ(FindClass(QStringLiteral("TnSQLTimeStampField")), TnSQLTimeStampField::StaticClass());
}

// The default classes are global to the program, so the test registers the typed ones again before
// it ends; without that, tables opened by later tests would get platform fields.
TEST(CamposRegistro, ResetGivesThePlatformClassesBack) {
    rtl::ResetDefaultFieldClasses();
    EXPECT_EQ(rtl::DefaultFieldClass(ftString), TStringField::StaticClass());
    nClientDataSet_U::RegistrarClassesCampos();
    EXPECT_EQ(rtl::DefaultFieldClass(ftString), TnStringField::StaticClass());
}

// --- A record ----------------------------------------------------------------------------------------

// "DM.DS" with CODIGO (smallint, "Código"), NOME ("Nome"), SENHA, VALOR (FMTBcd), PRECO (BCD),
// TOTAL (float), DATA, QTD (integer), MEMO, TEXTO (wide string), and one record being edited.
class Registro : public ::testing::Test {
protected:
    // The names given to the owner and the dataset matter, as error messages show them in paths
    // such as DM.DS.VALOR.
    void SetUp() override {
        DM.SetName(QStringLiteral("DM"));
        DS = new TkbmMemTable(&DM);
        DS->SetName(QStringLiteral("DS"));
        auto* Defs = DS->FieldDefs();
        Defs->Add(QStringLiteral("CODIGO"), ftSmallint);
        Defs->Add(QStringLiteral("NOME"), ftString, 40);
        Defs->Add(QStringLiteral("SENHA"), ftString, 20);
        // For the two decimal types the size is the number of decimal places: 4 for VALOR and 2
        // for PRECO, which also has a precision of 9 digits in all.
        Defs->Add(QStringLiteral("VALOR"), ftFMTBcd, 4);
        Defs->Add(QStringLiteral("PRECO"), ftBCD, 2)->SetPrecision(9);
        Defs->Add(QStringLiteral("TOTAL"), ftFloat);
        Defs->Add(QStringLiteral("DATA"), ftDate);
        Defs->Add(QStringLiteral("QTD"), ftInteger);
        Defs->Add(QStringLiteral("MEMO"), ftMemo);
        Defs->Add(QStringLiteral("TEXTO"), ftWideString, 20);
        DS->Open();
        // Just these two fields get a label of their own. The rest show their field name, which is
        // why messages read "Código (CODIGO)" but "DATA (DATA)".
        F("CODIGO")->SetDisplayLabel(QStringLiteral("Código"));
        F("NOME")->SetDisplayLabel(QStringLiteral("Nome"));
        // Leaves the record open for editing, so that tests can set fields at once and without
        // posting.
        DS->Append();
    }
    // The reference date is global and one of the tests changes it.
    void TearDown() override { nTipos::ResetDataReferencia(); }
    TField* F(const char* Name) { return DS->FieldByName(QString::fromLatin1(Name)); }

    TComponent DM;
    // Owned by DM, which frees it.
    TkbmMemTable* DS = nullptr;
};

TEST_F(Registro, BooleansReadTextsAndNumbers) {
    TField* Nome = F("NOME");
    // The first character decides, in either case: 1, T, V or Y is true. "Verdade" is therefore
    // true, while "Sim" is false like any other start, and so is the empty text.
    const struct {
        const char* Texto;
        bool Valor;
    } Textos[] = {{"1", true},  {"T", true},  {"V", true},   {"Y", true},  {"t", true}, {"v", true},
                  {"y", true},  {"Verdade", true}, {"Sim", false}, {"N", false}, {"0", false}, {"", false}};
    for (const auto& C : Textos) {
        Nome->SetAsString(QString::fromLatin1(C.Texto));
        EXPECT_EQ(Nome->AsBoolean(), C.Valor) << C.Texto;
    }
    TField* Texto = F("TEXTO");
    Texto->SetAsString(QStringLiteral("v"));
    EXPECT_TRUE(Texto->AsBoolean());
    // Writing is stricter than reading: a text field stores "1" or "0", whichever of the true
    // texts it would accept.
    Nome->SetAsBoolean(true);
    EXPECT_EQ(Nome->AsString(), "1");
    Texto->SetAsBoolean(false);
    EXPECT_EQ(Texto->AsString(), "0");

    TField* Qtd = F("QTD");
    // For numbers just the value 1 is true, so 2 and -1 read as false, unlike the usual rule that
    // anything but zero is true.
    const struct {
        int Valor;
        bool Lido;
    } Inteiros[] = {{1, true}, {2, false}, {0, false}, {-1, false}};
    for (const auto& C : Inteiros) {
        Qtd->SetAsInteger(C.Valor);
        EXPECT_EQ(Qtd->AsBoolean(), C.Lido) << C.Valor;
    }
    Qtd->SetAsBoolean(true);
    EXPECT_EQ(Qtd->AsInteger(), 1);

    TField* Total = F("TOTAL");
    Total->SetAsFloat(1.0);
    EXPECT_TRUE(Total->AsBoolean());
    // The fraction counts: 1.5 is not cut down to 1 before the test.
    Total->SetAsFloat(1.5);
    EXPECT_FALSE(Total->AsBoolean());
    Total->SetAsBoolean(true);
    EXPECT_DOUBLE_EQ(Total->AsFloat(), 1.0);
    F("VALOR")->SetAsBoolean(true);
    EXPECT_EQ(F("VALOR")->AsString(), "1");
}

TEST_F(Registro, EmptyTextsLeaveTextFieldsNull) {
    for (const char* Nome : {"NOME", "TEXTO", "MEMO"}) {
        TField* Campo = F(Nome);
        // A value goes in before each empty write, or the field would be null from the start and
        // the check would prove nothing.
        Campo->SetAsString(QStringLiteral("algo"));
        Campo->SetAsString(QString());
        EXPECT_TRUE(Campo->IsNull()) << Nome;
        Campo->SetAsString(QStringLiteral("algo"));
        // The same rule for text typed by the user, which enters by another method.
        Campo->SetEditText(QString());
        EXPECT_TRUE(Campo->IsNull()) << Nome;
    }
    F("NOME")->SetAsString(QStringLiteral("algo"));
    F("NOME")->SetAsAnsiString(QByteArray());
    EXPECT_TRUE(F("NOME")->IsNull());
}

TEST_F(Registro, NumberEntryDropsThousandsAndEvaluatesFormulas) {
    TField* Total = F("TOTAL");
    TField* Valor = F("VALOR");
    TField* Preco = F("PRECO");
    // Two decimals on all three fields, so the float, FMTBcd and BCD versions must give the same
    // results below.
    Def(Total)->SetDadoPrecisao(2);
    Def(Valor)->SetDadoPrecisao(2);
    Def(Preco)->SetDadoPrecisao(2);
    // The dot is dropped and the comma is the decimal mark, inside formulas as well: "1.000+0,5"
    // gives 1000.5. Results are rounded to the two decimals set above, so 10/3 gives 3.33 and
    // 2*3,333, which is 6.666, gives 6.67.
    const struct {
        const char* Texto;
        double Valor;
    } Casos[] = {
        {"1.234,56", 1234.56}, {"10+5", 15}, {"-5", -5}, {"1.000+0,5", 1000.5},
        {"10/3", 3.33},        {"2*3,333", 6.67}, {"(1+2)*3", 9}, {"7", 7},
    };
    for (TField* Campo : {Total, Valor, Preco}) {
        for (const auto& C : Casos) {
            Campo->SetEditText(QString::fromUtf8(C.Texto));
            // Compared with a small tolerance, since values such as 1234.56 have no exact binary
            // form.
            EXPECT_NEAR(Campo->AsFloat(), C.Valor, 1e-9) << S(Campo->FieldName()) << " " << C.Texto;
        }
    }
    // Without DadoPrecisao the formula keeps its digits.
    Def(Total)->SetDadoPrecisao(32);
    Total->SetEditText(QStringLiteral("10/4"));
    EXPECT_DOUBLE_EQ(Total->AsFloat(), 2.5);
    // Designed as an integer: no formula path.
    Def(Total)->SetTipoDadoOriginal(ftInteger);
    // The thousands dot is still dropped for such a field, but "1+1" is now refused and leaves
    // 1234 in place.
    Total->SetEditText(QStringLiteral("1.234"));
    EXPECT_DOUBLE_EQ(Total->AsFloat(), 1234);
    EXPECT_NE(S(Raised([&] { Total->SetEditText(QStringLiteral("1+1")); })), "none");
    EXPECT_DOUBLE_EQ(Total->AsFloat(), 1234);
}

TEST_F(Registro, DecimalReadsRoundAndFormat) {
    TField* Valor = F("VALOR");
    // The value has three decimals and the field keeps four, so it is stored whole and any
    // rounding seen below happens on reading.
    Valor->SetAsBCD(rtl::StrToBcd(QStringLiteral("1,125")));
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 1.125);
    Def(Valor)->SetDadoPrecisao(2);
    // With two decimals 1.125 reads as 1.13, the half going up. The text read next still shows all
    // the digits, so the stored value has not changed.
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 1.13);
    EXPECT_EQ(Valor->AsString(), "1,125");

    TField* Total = F("TOTAL");
    Total->SetAsFloat(1234.5);
    EXPECT_EQ(Total->AsString(), "1234,5");
    Def(Total)->SetDadoEscala(6);
    Def(Total)->SetDadoPrecisao(2);
    // With scale and precision set, the text is filled up to two decimals: 1234,5 becomes 1234,50.
    EXPECT_EQ(Total->AsString(), "1234,50");
    Def(Total)->SetMaxLength(6);
    // "1234,50" has seven characters and the limit is six, so the read gives "1234,5", which fits.
    EXPECT_EQ(Total->AsString(), "1234,5");
    Total->Clear();
    // A null field gives an empty text and not a formatted zero.
    EXPECT_EQ(Total->AsString(), "");
}

TEST_F(Registro, IntegerReadsOfWideDecimalsAndOfTextsFail) {
    TField* Valor = F("VALOR");
    Valor->SetAsInteger(1);
    EXPECT_EQ(Valor->AsInteger(), 1);
    // The refusal depends on the definition and not on the value: the field still holds 1, which
    // was read as an integer a moment ago.
    Def(Valor)->SetDadoEscala(10);
    EXPECT_EQ(S(Raised([&] { (void)Valor->AsInteger(); })),
              "EDatabaseError: O formato do campo não permite a utilização de Integer.\r\nDM.DS.VALOR");
    // A field without owner or dataset has nothing to put before its name, so the path in the
    // message is just ".X".
    TnFloatField Solto(nullptr);
    Solto.SetFieldName(QStringLiteral("X"));
    Def(&Solto)->SetDadoEscala(12);
    EXPECT_EQ(S(Raised([&] { (void)Solto.AsInteger(); })),
              "EDatabaseError: O formato do campo não permite a utilização de Integer.\r\n.X");

    TField* Nome = F("NOME");
    Nome->SetAsString(QStringLiteral("42"));
    EXPECT_EQ(Nome->AsInteger(), 42);
    // A text that is no number raises an error that names the field and quotes its current value,
    // ahead of the converter's own message.
    Nome->SetAsString(QStringLiteral("abc"));
    const QString Erro = Raised([&] { (void)Nome->AsInteger(); });
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("EConvertError: Falha ao converter o campo NOME do tipo string para "
                                               "inteiro.\r\nValor atual do campo: 'abc'\r\nMensagem original: ")))
        << S(Erro);
    EXPECT_GT(Erro.size(), 110);
}

TEST_F(Registro, RefusedValuesNameTheFieldAndTheRecord) {
    F("NOME")->SetAsString(QStringLiteral("Ana"));
    F("SENHA")->SetAsString(QStringLiteral("segredo"));
    // Marks the field as a password, so that its value is masked wherever a message lists the
    // record.
    Def(F("SENHA"))->SetPasswordChar(u'*');
    F("QTD")->SetAsInteger(3);
    TField* Codigo = F("CODIGO");
    Codigo->SetAsInteger(7);

    // 40000 is beyond the 32767 that a smallint can hold.
    const QString Erro = Raised([&] { Codigo->SetAsInteger(40000); });
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("EDatabaseError: O Valor \"40000\" não é válido para Código (CODIGO).\r\n"
                                               "Mensagem Original: ")))
        << S(Erro);
    // The record part lists the other fields that have a value, by label where there is one.
    // CODIGO, the refused field, is left out, and so are null fields such as VALOR. The password
    // shows four marks although "segredo" has seven letters, so its length is not given away
    // either.
    EXPECT_TRUE(Erro.endsWith(QStringLiteral("\r\nRegistro Atual:\r\n- Nome: Ana\r\n- SENHA: ****\r\n- QTD: 3\r\n")))
        << S(Erro);
    EXPECT_FALSE(Erro.contains(QStringLiteral("segredo")));
    EXPECT_EQ(Codigo->AsInteger(), 7);

    // Detailing again changes nothing.
    EDatabaseError Ja(QStringLiteral("x\r\nMensagem Original: y"));
    // A message that already carries "Mensagem Original: " is left as it is, so an error that
    // passes through more than one handler gets its details once.
    nClientDataSet_U::DetalharErro(Ja, Codigo, QStringLiteral("1"));
    EXPECT_EQ(Ja.Message(), "x\r\nMensagem Original: y");

    // A refused date text, a refused BCD entry and a float that is no BCD value.
    nTipos::SetDataReferencia(rtl::EncodeDate(2019, 3, 15));
    // A day alone takes its month and year from the reference date: "5" against 15 March 2019
    // gives 5 March 2019.
    F("DATA")->SetEditText(QStringLiteral("5"));
    EXPECT_EQ(F("DATA")->AsDateTime(), rtl::EncodeDate(2019, 3, 5));
    const QString Data = Raised([&] { F("DATA")->SetEditText(QStringLiteral("xx")); });
    EXPECT_TRUE(Data.startsWith(QStringLiteral("EConvertError: O Valor \"xx\" não é válido para DATA (DATA)."))) << S(Data);
    // With DATA refused, CODIGO is now one of the other fields and opens the list.
    EXPECT_TRUE(Data.contains(QStringLiteral("\r\nRegistro Atual:\r\n- Código: 7\r\n")));
    EXPECT_EQ(F("DATA")->AsDateTime(), rtl::EncodeDate(2019, 3, 5));

    TField* Preco = F("PRECO");
    Preco->SetEditText(QStringLiteral("12,5"));
    // PRECO has room for seven digits before the comma, 9 less 2 decimals. The first text has ten,
    // and the second works out to 10000000, which has eight. The third is no number at all.
    for (const char* Texto : {"1.234.567.890", "1/0,0000001", "abc"}) {
        const QString Bcd = Raised([&] { Preco->SetEditText(QString::fromLatin1(Texto)); });
        EXPECT_TRUE(Bcd.contains(QStringLiteral("não é válido para PRECO (PRECO).\r\nMensagem Original: "))) << S(Bcd);
        EXPECT_TRUE(Bcd.contains(QStringLiteral("- Nome: Ana\r\n"))) << S(Bcd);
        EXPECT_DOUBLE_EQ(Preco->AsFloat(), 12.5) << Texto;
    }
    // A value too large, one that is not a number and an infinite one must be refused with the
    // same message, and 12.5 must remain.
    for (const double Valor : {1e20, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const QString Bcd = Raised([&] { Preco->SetAsFloat(Valor); });
        EXPECT_TRUE(Bcd.contains(QStringLiteral("não é válido para PRECO (PRECO)"))) << S(Bcd);
        EXPECT_DOUBLE_EQ(Preco->AsFloat(), 12.5) << Valor;
    }
    // A valid value is still accepted after all the refusals.
    Preco->SetAsFloat(99.25);
    EXPECT_DOUBLE_EQ(Preco->AsFloat(), 99.25);
    // The first call stores 1 without error; the formula "1+", which lacks its second operand, is
    // what raises.
    const QString Fmt = Raised([&] { F("VALOR")->SetAsCurrency(Currency(1)); F("VALOR")->SetEditText(QStringLiteral("1+")); });
    EXPECT_TRUE(Fmt.contains(QStringLiteral("O Valor \"1+\" não é válido para VALOR (VALOR)."))) << S(Fmt);
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1);
}

TEST_F(Registro, BadEntriesKeepTheValue) {
    TField* Total = F("TOTAL");
    Total->SetAsFloat(3);
    // Ten thousand nines go far beyond the largest double, about 1.8e308. The text is tried both
    // as a plain number and inside a formula, since the two take different paths.
    const QString Longo(10000, u'9');
    // The others cover broken syntax, an unclosed parenthesis, a power that divides by zero, one
    // that overflows and a square root with no real result. Each must raise an error and leave 3
    // in the field.
    for (const QString& Texto : {QStringLiteral("1+*"), QStringLiteral("(1"), QStringLiteral("0^-1"), Longo,
                                 QStringLiteral("9^999"), QStringLiteral("SQRT(-1)"), Longo + QStringLiteral("+1")}) {
        EXPECT_NE(S(Raised([&] { Total->SetEditText(Texto); })), "none") << S(Texto.left(20));
        EXPECT_DOUBLE_EQ(Total->AsFloat(), 3) << S(Texto.left(20));
    }
    TField* Nome = F("NOME");
    Nome->SetAsString(Longo);
    // A text that is too long raises nothing: it is cut to the 40 characters declared for NOME.
    EXPECT_EQ(Nome->AsString().size(), 40);
}

TEST_F(Registro, FMTBcdTakesARefusedVariantThroughItsText) {
    TField* Valor = F("VALOR");
    // A text in a variant is read with the decimal comma, so "2,5" gives 2.5.
    Valor->SetValue(QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 2.5);
    Valor->SetValue(7);
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 7);
    EXPECT_NE(S(Raised([&] { Valor->SetValue(QStringLiteral("abc")); })), "none");
    // When the text cannot be converted either, the error goes out and the earlier 7 stays.
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 7);
}

TEST_F(Registro, BlobsAreDescribedBySize) {
    TnBlobField Blob(nullptr);
    TkbmMemTable T;
    T.FieldDefs()->Add(QStringLiteral("B"), ftBlob);
    T.Open();
    T.Append();
    TField* B = T.FieldByName(QStringLiteral("B"));
    // Sizes below 1024 are shown in bytes and the others in whole kilobytes, with the remainder
    // dropped: 3000 / 1024 is about 2.9 and shows as 2 KB.
    const struct {
        int Tamanho;
        const char* Texto;
    } Casos[] = {{0, "Tam: 0 B"}, {1023, "Tam: 1023 B"}, {1024, "Tam: 1 KB"}, {2048, "Tam: 2 KB"}, {3000, "Tam: 2 KB"}};
    for (const auto& C : Casos) {
        B->SetAsBytes(QByteArray(C.Tamanho, 'x'));
        EXPECT_EQ(B->ClassDesc(), C.Texto) << C.Tamanho;
    }
}

TEST(CamposLookup, NullKeysAndSeveralResults) {
    TkbmMemTable Cidades;
    Cidades.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    Cidades.FieldDefs()->Add(QStringLiteral("UF"), ftString, 2);
    Cidades.Open();
    Cidades.AppendRecord({1, "Recife", "PE"});

    TkbmMemTable Clientes;
    // The fields are built by hand and attached before the table opens, because the lookup
    // settings belong to the field object and not to a field definition.
    auto* Id = new TnIntegerField(&Clientes);
    Id->SetFieldName(QStringLiteral("CIDADE"));
    Id->SetDataSet(&Clientes);
    auto* Nome = new TnStringField(&Clientes);
    Nome->SetFieldName(QStringLiteral("NOMECIDADE"));
    Nome->SetFieldKind(fkLookup);
    Nome->SetLookupDataSet(&Cidades);
    // CIDADE in this table is matched with ID in Cidades, so the value 1 finds Recife.
    Nome->SetKeyFields(QStringLiteral("CIDADE"));
    Nome->SetLookupKeyFields(QStringLiteral("ID"));
    // Two result fields, whose values are joined with " | " when no handler is set.
    Nome->SetLookupResultField(QStringLiteral("NOME;UF"));
    Nome->SetDataSet(&Clientes);
    Clientes.Open();
    Clientes.AppendRecord({1});
    EXPECT_EQ(Nome->AsString(), "Recife | PE");
    // A null key finds no city and the text is empty, without even the separator.
    Clientes.AppendRecord({rtl::Null()});
    EXPECT_EQ(Nome->AsString(), "");
    EXPECT_EQ(Nome->AsAnsiString(), "");

    // The handler receives the results as a list in the order of the result fields, here the name
    // and then the state, and returns the text to show.
    Def(Nome)->onFormatLookupResult = [](TObject*, const QVariant& V) {
        const QVariantList L = V.toList();
        return L.value(0).toString() + QStringLiteral("/") + L.value(1).toString();
    };
    // The current record is the one with the null key, so the test goes back to the first, whose
    // key finds a city.
    Clientes.First();
    Clientes.Refresh();
    EXPECT_EQ(Nome->AsString(), "Recife/PE");
}

}  // namespace
