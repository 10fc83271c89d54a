// Query parameters filled from values, other parameter lists and fields, with the changed flag.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancosTeste.h"

namespace {

// A memory table whose published "Params" is a string list, not a parameter list.
class TTabelaComOutrosParams : public TkbmMemTable {
    // Pairs with TARNEX_IMPLEMENT_CLASS below, which publishes the property under the name
    // "Params".
    TARNEX_CLASS(TTabelaComOutrosParams, TkbmMemTable)
public:
    using TkbmMemTable::TkbmMemTable;
    TStrings* Params() const { return FParams.get(); }

private:
    // The table owns the list. Params() lends a bare pointer that is valid only as long as the
    // table lives.
    std::unique_ptr<TStringList> FParams = std::make_unique<TStringList>();
};

// An integer field whose value cannot be read.
class TCampoIlegivel : public TIntegerField {
public:
    using TIntegerField::TIntegerField;

protected:
    // Fails on every read as a variant, which lets a test check what is added to the error of an
    // unreadable field.
    QVariant GetAsVariant() const override { throw EDatabaseError(QStringLiteral("valor ilegível")); }
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TTabelaComOutrosParams) {
    // Published as strings, so a lookup by the name "Params" succeeds but yields something other
    // than a TParams. The dataset forms are expected to accept this without an error.
    P.Strings("Params", &TTabelaComOutrosParams::Params);
}

namespace {

using bancoteste::ErroDe;

// Menor is expected when values are left over, Maior when parameters are. Both carry the class
// name in front, as ErroDe returns it.
const QString Menor = QStringLiteral("Exception: SetarParamSQL quantidade de parametros menor que de valores.");
const QString Maior = QStringLiteral("Exception: SetarParamSQL quantidade de parametros maior que de valores.");

// Parameters of the given names, untyped and without values.
void Nomes(TParams& L, const QStringList& Nomes) {
    // ftUnknown leaves the type to the call under test. Equal names are added as separate
    // parameters, which the repeated-name test relies on.
    for (const QString& Nome : Nomes)
        L.CreateParam(ftUnknown, Nome, ptInput);
}

QVariant Valores(const QVariantList& L) { return rtl::VarArrayOf(L); }

class ParametrosTest : public ::testing::Test {
protected:
    // The connection kind is global and the date test changes it, so it is reset here even after a
    // failed assertion.
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

TEST_F(ParametrosTest, ChangedFlagAssignsFromTheFirstDifferenceOn) {
    struct Caso {
        const char* Nome;
        QVariant Valores;
        bool Alterou;
        QVariantList Depois;  // the values the parameters hold afterwards, types included
    };
    const QString Um = QStringLiteral("1"), Dois = QStringLiteral("2"), Tres = QStringLiteral("3");
    // Equality is judged by content, so the number 1 matches the text "1". After the first
    // difference the rest is assigned without comparison: with {1, 9, 3}, A stays a text, B
    // becomes 9 and C turns from the text "3" into the number 3. Null reports a change yet touches
    // nothing. A scalar concerns only the first parameter, and B and C being left over raises no
    // error.
    const std::vector<Caso> Casos = {
        {"equal values", Valores({1, 2, 3}), false, {Um, Dois, Tres}},
        {"second differs", Valores({1, 9, 3}), true, {Um, 9, 3}},
        {"first differs", Valores({7, 2, 3}), true, {7, 2, 3}},
        {"null: no values", rtl::Null(), true, {Um, Dois, Tres}},
        {"scalar to the first", QVariant(1), false, {Um, Dois, Tres}},
        {"scalar differing", QVariant(5), true, {5, Dois, Tres}},
    };
    for (const Caso& C : Casos) {
        TParams L;
        Nomes(L, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        L[0]->SetAsString(Um);  // texts equal to the numbers: untouched ones stay texts
        L[1]->SetAsString(Dois);
        L[2]->SetAsString(Tres);
        EXPECT_EQ(nUtilDB::SetarParamSQL(&L, C.Valores), C.Alterou) << C.Nome;
        for (Integer I = 0; I < 3; ++I) {
            // The type tells an assigned number from an untouched text of the same content, which
            // is how the test sees where assignment began.
            EXPECT_EQ(L[I]->Value().typeId(), C.Depois[I].typeId()) << C.Nome << " " << I;
            EXPECT_EQ(L[I]->Value(), C.Depois[I]) << C.Nome << " " << I;
        }
    }
}

TEST_F(ParametrosTest, CountsOfValuesAgainstParametersAndRepeatedNames) {
    TParams Repetido;  // "... :A ... :A": two parameters of one name
    // "A" and "a" count as one name, so a single value is enough for both. Only the first receives
    // it; the second stays null.
    Nomes(Repetido, {QStringLiteral("A"), QStringLiteral("a")});
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&Repetido, Valores({1})));
    EXPECT_EQ(Repetido[0]->Value(), QVariant(1));
    EXPECT_TRUE(Repetido[1]->IsNull());

    TParams Dois;  // "... :A ... :B ... :A" with one value: a second name without value
    // The first A takes the value, then B is a different name with nothing left for it, and the
    // call fails. That separates this list from the one above, where only the same name was left
    // over.
    Nomes(Dois, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQL(&Dois, Valores({1})); }), Maior);
    EXPECT_EQ(Dois[0]->Value(), QVariant(1));  // assigned before the failure

    TParams Curta;
    Nomes(Curta, {QStringLiteral("A"), QStringLiteral("B")});
    // Too many values are noticed before anything is assigned, so the first parameter is still
    // null afterwards. Too few values are noticed only after the assignment.
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQL(&Curta, Valores({1, 2, 3})); }), Menor);
    EXPECT_TRUE(Curta[0]->IsNull());
    TParams Vazia;
    // A scalar counts as one value, so an empty list is already too short for it.
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQL(&Vazia, QVariant(1)); }), Menor);

    // FireDAC lists have one parameter per name: two parameters for one value fail.
    TFDParams FD;
    Nomes(FD, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQLFD(&FD, Valores({1})); }), Maior);
    // As with the platform list, the value that had a parameter is in place when the error comes.
    EXPECT_EQ(FD[0]->Value(), QVariant(1));
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQLFD(&FD, Valores({1, 2, 3})); }), Menor);
}

TEST_F(ParametrosTest, NullTypesAnUntypedParameterAsStringAndOneByteIntegersWiden) {
    TParams L;
    Nomes(L, {QStringLiteral("A"), QStringLiteral("B")});
    L[1]->SetAsInteger(4);
    // A null still has to leave a usable type behind. The untyped parameter becomes ftString,
    // while the one that held the integer 4 keeps ftInteger and only loses its value.
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&L, Valores({rtl::Null(), rtl::Null()})));
    EXPECT_EQ(L[0]->DataType(), ftString);
    EXPECT_TRUE(rtl::VarIsNull(L[0]->Value()));
    EXPECT_EQ(L[1]->DataType(), ftInteger);
    EXPECT_TRUE(L[1]->IsNull());

    const QVariant Byte = rtl::VarAsType(7, rtl::varByte);
    const QVariant ShortInt = rtl::VarAsType(-7, rtl::varShortInt);
    TFDParams FD;
    Nomes(FD, {QStringLiteral("A"), QStringLiteral("B")});
    // The FireDAC form stores one-byte values, signed or not, as ordinary integers. The sign
    // survives: the short integer -7 is still -7 after widening.
    nUtilDB::SetarParamSQLFD(&FD, Valores({Byte, ShortInt}));
    EXPECT_EQ(rtl::VarType(FD[0]->Value()), rtl::varInteger);
    EXPECT_EQ(FD[0]->DataType(), ftInteger);
    EXPECT_EQ(FD[1]->AsInteger(), -7);
    EXPECT_EQ(FD[1]->DataType(), ftInteger);
    TParams Plataforma;  // the platform list keeps the value's own type
    Nomes(Plataforma, {QStringLiteral("A")});
    nUtilDB::SetarParamSQL(&Plataforma, Byte);
    EXPECT_EQ(rtl::VarType(Plataforma[0]->Value()), rtl::varByte);
}

TEST_F(ParametrosTest, DatesPerDatabaseKindAndListKind) {
    // The two values share the day and differ only in the time, so what the cases show comes from
    // the time part, the database kind or the list kind.
    const TDateTime Dia = rtl::EncodeDate(2024, 3, 5);
    const TDateTime ComHora = rtl::EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
    struct Caso {
        TTipoCon Tipo;
        bool FD;
        TDateTime Valor;
        TFieldType TipoCampo;
        QVariant Guardado;
    };
    // Oracle gets a text in day/month/year order. The platform list adds the time when there is
    // one, while the FireDAC list gives "05/03/2024" even for 10:30. For FireBird and PostgreSQL
    // the value stays a date, typed ftDate at midnight and ftDateTime otherwise.
    const std::vector<Caso> Casos = {
        {TTipoCon::Oracle, false, ComHora, ftWideString, QStringLiteral("05/03/2024 10:30:00")},
        {TTipoCon::Oracle, true, ComHora, ftWideString, QStringLiteral("05/03/2024")},
        {TTipoCon::Oracle, false, Dia, ftWideString, QStringLiteral("05/03/2024")},
        {TTipoCon::FireBird, false, Dia, ftDate, rtl::VarFromDateTime(Dia)},
        {TTipoCon::PostgreSQL, true, Dia, ftDate, rtl::VarFromDateTime(Dia)},
        {TTipoCon::FireBird, false, ComHora, ftDateTime, rtl::VarFromDateTime(ComHora)},
        {TTipoCon::PostgreSQL, true, ComHora, ftDateTime, rtl::VarFromDateTime(ComHora)},
    };
    for (const Caso& C : Casos) {
        // The calls below take no connection, so the kind must be set globally before them.
        nTipos::SetTipoConAtual(C.Tipo);
        // The base pointer holds either list. C.FD must agree with the object created here,
        // because the casts below are unchecked.
        std::unique_ptr<TParams> L(C.FD ? new TFDParams : new TParams);
        Nomes(*L, {QStringLiteral("D")});
        const QVariant V = rtl::VarFromDateTime(C.Valor);
        EXPECT_TRUE(C.FD ? nUtilDB::SetarParamSQLFD(static_cast<TFDParams*>(L.get()), V)
                         : nUtilDB::SetarParamSQL(L.get(), V));
        const QString Rotulo = EnumInfoOf(C.Tipo).NameOf(static_cast<int>(C.Tipo)) + (C.FD ? " FD" : "");
        EXPECT_EQ(L->Items(0)->DataType(), C.TipoCampo) << Rotulo.toStdString();
        // The stored value is a text for Oracle and a date elsewhere. Repeating the call must
        // recognise the same date in both forms and report no change, so the comparison has to
        // allow for the conversion.
        EXPECT_TRUE(rtl::VarSameValue(L->Items(0)->Value(), C.Guardado)) << Rotulo.toStdString();
        // The same date again changes nothing.
        EXPECT_FALSE(C.FD ? nUtilDB::SetarParamSQLFD(static_cast<TFDParams*>(L.get()), V)
                          : nUtilDB::SetarParamSQL(L.get(), V))
            << Rotulo.toStdString();
    }
}

TEST_F(ParametrosTest, DataSetFormsReadThePublishedParams) {
    // Client dataset: the platform list, one-byte values kept.
    TnClientDataSet CDS;
    Nomes(*CDS.Params(), {QStringLiteral("A")});
    const QVariant Byte = rtl::VarAsType(3, rtl::varByte);
    // The dataset form goes by the kind of list that is published: a TParams keeps the byte as a
    // byte, a FireDAC list widens it, as the next block shows.
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&CDS, Byte));
    EXPECT_EQ(rtl::VarType(CDS.Params()->Items(0)->Value()), rtl::varByte);
    // SQL dataset: the FireDAC list.
    TnSQLDataSet SDS;
    // The parameters A and B come from the markers in the command text, so it has to be set before
    // any value is.
    SDS.SetCommandText(QStringLiteral("select * from T where A = :A and B = :B"));
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&SDS, Valores({Byte, QStringLiteral("x")})));
    EXPECT_EQ(rtl::VarType(SDS.ParamByName(QStringLiteral("A"))->Value()), rtl::varInteger);
    // The byte 3 was stored as an integer, and the integer 3 now equals it, so nothing is reported
    // as changed.
    EXPECT_FALSE(nUtilDB::SetarParamSQL(&SDS, Valores({3, QStringLiteral("x")})));

    TkbmMemTable SemParams;
    const QString SemProp = QStringLiteral("EPropertyError: DataSet sem params.\r\nPropriedade Params não existe");
    // A value to assign needs a place to go, so a dataset without Params is an error here.
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamSQL(&SemParams, QVariant(1)); }), SemProp);
    // Null means there is nothing to assign: the result is true and the missing property is not
    // reported. A null source list behaves the same way below.
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&SemParams, rtl::Null()));
    TParams Origem;
    Nomes(Origem, {QStringLiteral("A")});
    EXPECT_EQ(ErroDe([&] { nUtilDB::CopiarParams(&SemParams, &Origem, QString()); }), SemProp);
    EXPECT_TRUE(nUtilDB::CopiarParams(&SemParams, nullptr, QString()));

    TTabelaComOutrosParams Outro;
    // Here Params exists but is a string list. The call returns true without an error, in contrast
    // to the missing property above.
    EXPECT_TRUE(nUtilDB::SetarParamSQL(&Outro, QVariant(1)));
    EXPECT_TRUE(nUtilDB::CopiarParams(&Outro, &Origem, QString()));
}

TEST_F(ParametrosTest, CopyGoesOnlyIntoThePrefixedNameAndNullClears) {
    TParams Origem;
    Origem.CreateParam(ftInteger, QStringLiteral("CODIGO"), ptInput)->SetAsInteger(5);
    // Clear keeps the declared ftString, so the source is a typed null rather than an unset
    // parameter.
    Origem.CreateParam(ftString, QStringLiteral("NOME"), ptInput)->Clear();
    TParams Destino;
    // "old_codigo" is in lower case to show that the prefixed name is matched without regard to
    // case.
    Nomes(Destino, {QStringLiteral("CODIGO"), QStringLiteral("old_codigo"), QStringLiteral("OLD_NOME")});
    // Starts as an integer with a value, so that both the change of type and the clearing are
    // visible afterwards.
    Destino[2]->SetAsInteger(1);
    EXPECT_TRUE(nUtilDB::CopiarParams(&Destino, &Origem, QStringLiteral("OLD_")));
    // The source has a CODIGO too, but with the prefix it looks only for OLD_CODIGO, so the
    // parameter of the plain name stays null.
    EXPECT_TRUE(Destino[0]->IsNull());
    EXPECT_EQ(Destino[1]->Value(), QVariant(5));
    EXPECT_EQ(Destino[1]->DataType(), ftInteger);
    EXPECT_EQ(Destino[2]->DataType(), ftString);  // the null source's type, cleared
    EXPECT_TRUE(rtl::VarIsNull(Destino[2]->Value()));
    // Again: a null target is always a difference, so the call changes it again.
    EXPECT_TRUE(nUtilDB::CopiarParams(&Destino, &Origem, QStringLiteral("OLD_")));
    Origem[1]->SetAsString(QStringLiteral("x"));
    EXPECT_TRUE(nUtilDB::CopiarParams(&Destino, &Origem, QStringLiteral("OLD_")));
    // OLD_NOME holds "x" since the call before, so no null target is left and the same copy finds
    // no difference.
    EXPECT_FALSE(nUtilDB::CopiarParams(&Destino, &Origem, QStringLiteral("OLD_")));
    EXPECT_TRUE(nUtilDB::CopiarParams(&Destino, nullptr, QString()));
}

TEST_F(ParametrosTest, CopyFollowsTheSourceTypesAccessor) {
    const TDateTime Quando = rtl::EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
    // Holds bytes outside ASCII, so a detour through text could not pass unnoticed. The lambdas
    // below capture it and Quando by reference; both outlive the table.
    const QByteArray Bytes("\x01\x81\xFF", 3);
    struct Caso {
        TFieldType Tipo;
        // Gives the source parameter its type as well as its value, since that parameter is
        // created untyped.
        std::function<void(TParam*)> Setar;
        // Differs from Tipo in one case only: ftBytes arrives as ftVarBytes.
        TFieldType TipoDestino;
        QVariant Esperado;
    };
    // The date and time cases expect the whole of Quando, so neither side may cut off the other
    // half. The integer cases use values near the limits of their type, such as 65000 for a word
    // and 4000000000 for an unsigned long word, which a narrower or signed accessor would spoil.
    const std::vector<Caso> Casos = {
        {ftString, [](TParam* P) { P->SetAsString(QStringLiteral("ção")); }, ftString, QStringLiteral("ção")},
        {ftSmallint, [](TParam* P) { P->SetAsSmallInt(-3); }, ftSmallint, -3},
        {ftInteger, [](TParam* P) { P->SetAsInteger(70000); }, ftInteger, 70000},
        {ftWord, [](TParam* P) { P->SetAsWord(65000); }, ftWord, 65000},
        {ftBoolean, [](TParam* P) { P->SetAsBoolean(true); }, ftBoolean, true},
        {ftFloat, [](TParam* P) { P->SetAsFloat(1.5); }, ftFloat, 1.5},
        {ftCurrency, [](TParam* P) { P->SetAsCurrency(Currency(12.34)); }, ftCurrency,
         rtl::VarFromCurrency(Currency(12.34))},
        {ftBCD, [](TParam* P) { P->SetAsBCD(Currency(1.25)); }, ftBCD, rtl::VarFromCurrency(Currency(1.25))},
        {ftDate, [&](TParam* P) { P->SetAsDate(Quando); }, ftDate, rtl::VarFromDateTime(Quando)},
        {ftTime, [&](TParam* P) { P->SetAsTime(Quando); }, ftTime, rtl::VarFromDateTime(Quando)},
        {ftDateTime, [&](TParam* P) { P->SetAsDateTime(Quando); }, ftDateTime, rtl::VarFromDateTime(Quando)},
        {ftBytes, [&](TParam* P) { P->SetDataType(ftBytes); P->SetAsBytes(Bytes); }, ftVarBytes, Bytes},
        {ftBlob, [&](TParam* P) { P->SetAsBlob(Bytes); }, ftBlob, Bytes},
        {ftMemo, [](TParam* P) { P->SetAsMemo(QStringLiteral("linha\r\n")); }, ftMemo, QStringLiteral("linha\r\n")},
        {ftWideString, [](TParam* P) { P->SetAsWideString(QStringLiteral("ā")); }, ftWideString,
         QStringLiteral("ā")},
        {ftLargeint, [](TParam* P) { P->SetAsLargeInt(1LL << 40); }, ftLargeint, QVariant::fromValue(1LL << 40)},
        {ftTimeStamp, [&](TParam* P) { P->SetAsSQLTimeStamp(Quando); }, ftTimeStamp, rtl::VarFromDateTime(Quando)},
        {ftFMTBcd, [](TParam* P) { P->SetAsFMTBCD(rtl::StrToBcd(QStringLiteral("123456789012,345"))); }, ftFMTBcd,
         QVariant::fromValue(rtl::StrToBcd(QStringLiteral("123456789012,345")))},
        {ftLongWord, [](TParam* P) { P->SetAsLongWord(4000000000u); }, ftLongWord, QVariant(4000000000u)},
        {ftShortint, [](TParam* P) { P->SetAsShortInt(-100); }, ftShortint, -100},
        {ftByte, [](TParam* P) { P->SetAsByte(200); }, ftByte, 200},
        {ftTimeStampOffset, [&](TParam* P) { P->SetAsSQLTimeStampOffset(Quando); }, ftTimeStampOffset,
         rtl::VarFromDateTime(Quando)},
        {ftSingle, [](TParam* P) { P->SetAsSingle(0.5f); }, ftSingle, 0.5},
        {ftGuid, [](TParam* P) { P->SetDataType(ftGuid); P->SetValue(QStringLiteral("{0}")); }, ftGuid,
         QStringLiteral("{0}")},
    };
    for (const Caso& C : Casos) {
        TParams Origem;
        C.Setar(Origem.CreateParam(ftUnknown, QStringLiteral("P"), ptInput));
        // Stops the test here if a setter left another type, because the copy would then go
        // through a different accessor than the case means to check.
        ASSERT_EQ(Origem[0]->DataType(), C.Tipo);
        TParams Destino;
        Nomes(Destino, {QStringLiteral("P")});
        EXPECT_TRUE(nUtilDB::CopiarParams(&Destino, &Origem, QString()));
        const std::string Nome = rtl::FieldTypeDisplayName(C.Tipo).toStdString();
        EXPECT_EQ(Destino[0]->DataType(), C.TipoDestino) << Nome;
        EXPECT_TRUE(rtl::VarSameValue(Destino[0]->Value(), C.Esperado))
            << Nome << ": " << rtl::VarToStr(Destino[0]->Value()).toStdString();
        // Copying the same source again must compare equal for every type, which also proves that
        // the value survived the first copy in a comparable form.
        EXPECT_FALSE(nUtilDB::CopiarParams(&Destino, &Origem, QString())) << Nome;
    }
}

TEST_F(ParametrosTest, FireDACCopyPassesMemosThroughWindows1252AndKeepsBlobBytes) {
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    const QByteArray Bytes("\x00\x81\xE7\xFF", 4);
    TParams Origem;
    Origem.CreateParam(ftMemo, QStringLiteral("M"), ptInput)->SetAsMemo(QStringLiteral("ç ā €"));
    Origem.CreateParam(ftBlob, QStringLiteral("B"), ptInput)->SetAsBlob(Bytes);
    TFDParams Destino;
    Nomes(Destino, {QStringLiteral("M"), QStringLiteral("B")});
    EXPECT_TRUE(nUtilDB::CopiarParamsFD(&Destino, &Origem, QString()));
    EXPECT_EQ(Destino[0]->DataType(), ftMemo);
    // Windows-1252 has "ç" and "€" but no "ā", which therefore comes out as a question mark. The
    // blob next to it must not pass through that conversion.
    EXPECT_EQ(Destino[0]->AsString(), QStringLiteral("ç ? €"));
    EXPECT_EQ(Destino[1]->DataType(), ftBlob);
    EXPECT_EQ(Destino[1]->AsBlob(), Bytes);
    // The platform list keeps the memo as it is.
    TParams Plataforma;
    Nomes(Plataforma, {QStringLiteral("M")});
    nUtilDB::CopiarParams(&Plataforma, &Origem, QString());
    EXPECT_EQ(Plataforma[0]->AsString(), QStringLiteral("ç ā €"));
    // Through the dataset form, into an SQL dataset's list.
    TnSQLDataSet SDS;
    SDS.SetCommandText(QStringLiteral("select * from T where M = :M"));
    EXPECT_TRUE(nUtilDB::CopiarParams(&SDS, &Origem, QString()));
    // The SQL dataset publishes a FireDAC list, so the same memo conversion applies although the
    // general CopiarParams was called.
    EXPECT_EQ(SDS.ParamByName(QStringLiteral("M"))->AsString(), QStringLiteral("ç ? €"));
}

TEST_F(ParametrosTest, ParametersFromFields) {
    TnClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    // The appended record stays current, and its values are the ones the fields deliver below.
    D.AppendRecord({5, rtl::Null()});
    TParams L;
    Nomes(L, {QStringLiteral("OLD_CODIGO"), QStringLiteral("OLD_NOME"), QStringLiteral("CODIGO")});
    L[1]->SetAsString(QStringLiteral("antes"));
    // Here false is the result of a normal fill. True comes back when there are no fields to read,
    // either a null list or an empty one.
    EXPECT_FALSE(nUtilDB::SetarParamsDosCampos(&L, D.Fields(), QStringLiteral("OLD_")));
    EXPECT_EQ(L[0]->Name(), QStringLiteral("OLD_CODIGO"));  // the marker's name stays
    EXPECT_EQ(L[0]->DataType(), ftInteger);
    EXPECT_EQ(L[0]->Value(), QVariant(5));
    EXPECT_EQ(L[1]->DataType(), ftString);
    // The null NOME must clear the earlier text "antes" and not leave it standing.
    EXPECT_TRUE(L[1]->IsNull());
    // With the prefix, CODIGO fills OLD_CODIGO alone; the unprefixed parameter is not touched.
    EXPECT_TRUE(L[2]->IsNull());
    EXPECT_TRUE(nUtilDB::SetarParamsDosCampos(&L, nullptr, QString()));

    // The dataset form wants a platform list.
    TnClientDataSet Destino;
    Nomes(*Destino.Params(), {QStringLiteral("CODIGO")});
    EXPECT_FALSE(nUtilDB::SetarParamsDosCampos(&Destino, D.Fields(), QString()));
    EXPECT_EQ(Destino.Params()->Items(0)->AsInteger(), 5);
    // A separate list that names D as its dataset but holds no field, so it is empty although D
    // has two.
    TFields Vazios(&D);
    EXPECT_TRUE(nUtilDB::SetarParamsDosCampos(&Destino, &Vazios, QString()));
    TnSQLDataSet SDS;
    SDS.SetCommandText(QStringLiteral("select * from T where CODIGO = :CODIGO"));
    // Other dataset forms accept a FireDAC list; this one raises an error that names the class it
    // found.
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamsDosCampos(&SDS, D.Fields(), QString()); }),
              QStringLiteral("EPropertyError: DataSet sem params.\r\nClasse TFDParams inválida para a propriedade Params"));

    // A field that cannot be read names itself.
    TkbmMemTable M;
    auto* Campo = new TCampoIlegivel(&M);
    Campo->SetFieldName(QStringLiteral("RUIM"));
    // Attached before Open, so that M opens with this field as its own column.
    Campo->SetDataSet(&M);
    M.Open();
    // Gives the table a current record, without which there would be no value to ask for.
    M.Append();
    TParams R;
    Nomes(R, {QStringLiteral("RUIM")});
    // The exception keeps its class and text, and " em RUIM" is added so the reader learns which
    // field failed.
    EXPECT_EQ(ErroDe([&] { nUtilDB::SetarParamsDosCampos(&R, M.Fields(), QString()); }),
              QStringLiteral("EDatabaseError: valor ilegível em RUIM"));
}

TEST_F(ParametrosTest, ParametersAsText) {
    TFDParams L;
    Nomes(L, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    nUtilDB::SetarParamSQLFD(&L, Valores({1, rtl::Null(), QStringLiteral("x"), 2}));
    // Values are joined in list order with a bar between them, and a null is written as the word
    // null, so it cannot be mistaken for a blank text.
    EXPECT_EQ(nUtilDB::ParamsFDParaTexto(&L), QStringLiteral("1|null|x|2"));
    // A two by two array has no text form. Its place is taken by the parameter's name, a colon and
    // a message, and the other values are still written.
    L[3]->SetValue(rtl::VarArrayCreate({0, 1, 0, 1}, rtl::varVariant));
    const QString Texto = nUtilDB::ParamsFDParaTexto(&L);
    EXPECT_TRUE(Texto.startsWith(QStringLiteral("1|null|x|D:"))) << Texto.toStdString();
    // Only the presence of a message after the colon is checked, not its wording.
    EXPECT_GT(Texto.size(), QStringLiteral("1|null|x|D:").size());
    TFDParams Vazia;
    EXPECT_EQ(nUtilDB::ParamsFDParaTexto(&Vazia), QString());
}

}  // namespace
