/*
 * Exercises TnFieldDefinicao, the settings object held by a Tn field, together with the text
 * handlers it offers to a dataset field. The first tests work on loose fields and cover defaults,
 * text streaming, Assign, ownership and styles. The later ones use a memory table with a row being
 * inserted, connect the handlers to OnGetText and OnSetText by hand, and then compare what a field
 * stores with what it shows. Earlier handlers are chained through the FOnField... members of the
 * definition. The reference date, the field key and the column hook are shared settings that
 * outlive a test, so the tests that set them also put them back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilCripto.h"
#include "data/datasets/nClientDataSet_U.h"
#include "tests/data/CamposApoio.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

namespace {

using camposteste::Def;
using camposteste::Raised;
using camposteste::S;

// A data module "DM" with the memory table "DS" (CODIGO, NOME, SITUACAO, DATA, VALOR).
class Tabela : public ::testing::Test {
protected:
    // The order matters: the columns are defined first, CreateTable builds from them, and the
    // final Append leaves a new row in insert state so that tests can assign field values at once.
    void SetUp() override {
        DM.SetName(QStringLiteral("DM"));
        DS = new TkbmMemTable(&DM);
        DS->SetName(QStringLiteral("DS"));
        DS->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        DS->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 100);
        DS->FieldDefs()->Add(QStringLiteral("SITUACAO"), ftInteger);
        DS->FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
        DS->FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        DS->CreateTable();
        DS->Open();
        DS->Append();
    }
    TField* F(const char* Name) { return DS->FieldByName(QString::fromLatin1(Name)); }

    TComponent DM;
    // Owned by DM through the constructor argument, so it goes with DM and no test deletes it.
    TkbmMemTable* DS = nullptr;
};

// --- Defaults, streaming, copying ---------------------------------------------------------------------

TEST(FieldDefinicao, DefaultsOfEveryPublishedProperty) {
    // Built without a field, so the checks below see the bare defaults, with nothing derived from
    // a field type.
    TnFieldDefinicao D(nullptr);
    struct Case {
        const char* Name;
        QVariant Value;
    };
    // Properties are read by their published name, and enumerated ones are expected as their
    // identifier, such as "ntcEdit" for TipoControle.
    const Case Cases[] = {
        {"AgrupadorDados", false},
        {"AutoIncrementar", false},
        {"NomeSequence", QString()},
        {"CharCase", QStringLiteral("ecNormal")},
        {"ComboBoxStyle", QStringLiteral("csDropDownList")},
        {"CopiarValor", false},
        {"DicCopiarLista", false},
        {"Enabled", true},
        {"DadoEscala", 0},
        {"DadoPrecisao", 32},
        {"GridEditStyle", QStringLiteral("esSimple")},
        {"GridButtonStyle", QStringLiteral("cbsNone")},
        {"GridHeaderAlignment", QStringLiteral("ghaDefault")},
        {"GridColunaPodeAgrupar", true},
        {"GridColunaPodeFiltrar", true},
        {"GridColunaVisibleForCustomization", QStringLiteral("nvfcNone")},
        {"DataRowHeight", 0},
        {"LinkLookupMultiSelecao", false},
        {"LinkDirecionaCadastro", true},
        {"MaxLength", 0},
        {"TipoData", QStringLiteral("ntdNenhum")},
        {"TabStop", true},
        {"TipoControle", QStringLiteral("ntcEdit")},
        {"TipoControleWeb", QStringLiteral("ntwNenhum")},
        {"Importar", true},
        {"MergeCell", false},
        {"Criptografar", false},
        {"Colunas", 0},
        {"StyleType", QStringLiteral("dsColumn")},
        {"ValorMonetario", true},
        {"NomeTabela", QString()},
    };
    for (const Case& C : Cases) {
        // Both sides pass through VarToStr, so a case needs the same text as the property and not
        // the same variant type.
        const QVariant V = rtl::GetPropValue(&D, QString::fromLatin1(C.Name));
        EXPECT_EQ(rtl::VarToStr(V), rtl::VarToStr(C.Value)) << C.Name;
    }
    // The remaining defaults are objects or plain methods, so they are read through the accessors
    // instead of the table above.
    EXPECT_TRUE(D.PasswordChar().isNull());
    EXPECT_EQ(D.NomesValores()->Count(), 0);
    EXPECT_EQ(D.Styles()->Count(), 0);
    EXPECT_EQ(D.Field(), nullptr);
    EXPECT_EQ(D.PegarMaxLengthDefault(), -1);
    // Short texts keep 255 characters.
    D.SetHint(QString(300, u'x'));
    EXPECT_EQ(D.Hint().size(), 255);
    // NomeTabela is not subject to that limit: all 300 characters stay, while Hint was cut to 255.
    D.SetNomeTabela(QString(300, u'x'));
    EXPECT_EQ(D.NomeTabela().size(), 300);
}

TEST(FieldDefinicao, MaxLengthDefaultFollowsTheFieldType) {
    TnStringField Cifrado(nullptr);
    // With Criptografar on, a column of 100 characters takes 75 typed ones. That is the growth of
    // base64, which writes 4 characters for 3 bytes: 75 / 3 * 4 = 100.
    Cifrado.SetSize(100);
    Def(&Cifrado)->SetCriptografar(true);
    EXPECT_EQ(Def(&Cifrado)->PegarMaxLengthDefault(), 75);
    Def(&Cifrado)->SetCriptografar(false);
    // -1 means that the type gives no default length; a plain string field falls back to it as
    // soon as Criptografar is off.
    EXPECT_EQ(Def(&Cifrado)->PegarMaxLengthDefault(), -1);

    TnSmallIntField Pequeno(nullptr);
    TnIntegerField Inteiro(nullptr);
    TnDateField Data(nullptr);
    // These are the digit counts that fit the type whatever the digits are: 9999 fits a 16-bit
    // integer but 99999 does not, and 999999999 fits a 32-bit one.
    EXPECT_EQ(Def(&Pequeno)->MaxLength(), 4);
    EXPECT_EQ(Def(&Inteiro)->MaxLength(), 9);
    EXPECT_EQ(Def(&Data)->PegarMaxLengthDefault(), -1);
    // The -1 is not passed on: MaxLength itself stays at 0 for a date.
    EXPECT_EQ(Def(&Data)->MaxLength(), 0);
}

TEST_F(Tabela, DefinitionStreamsInsideItsFieldAndReadsBack) {
    // The reader creates components from the class names in the text, so the table's class has to
    // be registered before the read below.
    RegisterClass(TkbmMemTable::StaticClass());
    // SetUp left a row in insert state. It is dropped and the table closed, because persistent
    // fields can be attached to a closed dataset only.
    DS->Cancel();
    DS->Close();
    // Persistent fields: owned by the data module, children of the table.
    DS->FieldDefs()->Clear();
    TkbmMemTable* Tab = DS;
    auto* Nome = new TnStringField(&DM);
    Nome->SetName(QStringLiteral("DSNOME"));
    Nome->SetFieldName(QStringLiteral("NOME"));
    Nome->SetDataSet(Tab);
    TnFieldDefinicao* D = Def(Nome);
    // The values set from here on differ from the defaults, so finding them after the read proves
    // that they travelled in the text. DadoPrecisao, for instance, goes from 32 to 2.
    D->SetTipoControle(ntcComboBox);
    D->NomesValores()->Add(QStringLiteral("Ativo=1"));
    D->SetDadoPrecisao(2);
    D->SetNomeTabela(QStringLiteral("CLIENTE"));
    D->Expressoes()->SetExpressaoValue(QStringLiteral("IF(VAZIO(X), 0, 1)"));

    TBytesStream Sem;
    rtl::WriteComponentText(Sem, &DM);
    const QByteArray Texto = Sem.Bytes();
    EXPECT_TRUE(Texto.contains("    Definicao.TipoControle = ntcComboBox\r\n")) << Texto.toStdString();
    // MaxLength is written even when it holds 0, the value a new definition also has.
    EXPECT_TRUE(Texto.contains("    Definicao.MaxLength = 0\r\n")) << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("    Definicao.DadoPrecisao = 2\r\n"));
    // An empty style list is left out of the text, which is what StoreStyles decides.
    EXPECT_FALSE(Texto.contains("Styles")) << Texto.toStdString();
    // The definition is written as dotted "Definicao." lines of its field. Neither its own
    // component name nor the second accessor to it may show up, or it would be streamed as
    // something separate.
    EXPECT_FALSE(Texto.contains("DefInt")) << Texto.toStdString();
    EXPECT_FALSE(Texto.contains("DefinicaoConcreta"));

    // Add returns the general collection item, hence the cast. One style is enough to make the
    // list appear in the second text.
    auto* Estilo = static_cast<TnClientdatasetStyle*>(D->Styles()->Add());
    Estilo->SetFieldValue(QStringLiteral("A"));
    Estilo->Font()->SetStyle({fsBold});
    TBytesStream Com;
    rtl::WriteComponentText(Com, &DM);
    EXPECT_TRUE(Com.Bytes().contains("    Definicao.Styles = <\r\n")) << Com.Bytes().toStdString();
    EXPECT_TRUE(Com.Bytes().contains("Color = ")) << Com.Bytes().toStdString();

    // An empty root takes the place of DM; the components read become its own, so FindComponent
    // can find them by name.
    TComponent Lido;
    TBytesStream In(Com.Bytes());
    rtl::ReadComponentText(In, &Lido);
    // The cast gives null both for a missing component and for one of another class, and the
    // assertion stops the test before the pointer is used.
    auto* Copia = dynamic_cast<TnStringField*>(Lido.FindComponent(QStringLiteral("DSNOME")));
    ASSERT_NE(Copia, nullptr);
    TnFieldDefinicao* DL = Def(Copia);
    ASSERT_NE(DL, nullptr);
    // The values were read into the definition that the new field made for itself: its owner is
    // the new field, and it has the name DefInt although the first text did not carry that name.
    EXPECT_EQ(DL->Owner(), Copia);
    EXPECT_EQ(DL->Name(), "DefInt");
    EXPECT_EQ(DL->TipoControle(), ntcComboBox);
    EXPECT_EQ(DL->DadoPrecisao(), 2);
    EXPECT_EQ(DL->NomeTabela(), "CLIENTE");
    EXPECT_EQ(DL->NomesValores()->Text(), D->NomesValores()->Text());
    EXPECT_EQ(DL->Expressoes()->ExpressaoValue(), "IF(VAZIO(X), 0, 1)");
    ASSERT_EQ(DL->Styles()->Count(), 1);
    EXPECT_EQ(DL->GetStyle(0)->FieldValue(), "A");
    EXPECT_EQ(DL->GetStyle(0)->Font()->Style(), TFontStyles({fsBold}));
    TBytesStream Outra;
    rtl::WriteComponentText(Outra, &Lido);
    // Writing the components just read must give the same bytes, which also covers properties that
    // have no check of their own above.
    EXPECT_EQ(Outra.Bytes(), Com.Bytes());
}

TEST(FieldDefinicao, AssignCopiesTheListedPropertiesOnly) {
    TnStringField Origem(nullptr);
    TnStringField Destino(nullptr);
    TnFieldDefinicao* A = Def(&Origem);
    TnFieldDefinicao* B = Def(&Destino);
    TComponent Rotulo(nullptr);
    int Entradas = 0;
    // Receives the OnEnter event and counts the calls through a pointer, so the test can see
    // whether the copied event still reaches the same object.
    struct TAlvo : TObject {
        int* Contador;
        void Entrou(TObject*) { ++*Contador; }
    } Alvo;
    Alvo.Contador = &Entradas;
    A->OnEnter = MakeEvent(&Alvo, &TAlvo::Entrou);
    A->SetCharCase(ecUpperCase);
    A->SetPasswordChar(u'*');
    A->SetDadoEscala(12);
    A->SetDadoPrecisao(3);
    A->SetTipoData(ntdMesAno);
    A->SetCriptografar(true);
    A->SetMaxLength(40);
    A->NomesValores()->Add(QStringLiteral("Sim=S"));
    A->Expressoes()->SetExpressaoVisible(QStringLiteral("1"));
    A->SetLabelColuna(&Rotulo);
    static_cast<TnClientdatasetStyle*>(A->Styles()->Add())->SetFieldValue(QStringLiteral("S"));
    A->SetNomeTabela(QStringLiteral("ORIGEM"));
    A->SetGrupoNome(QStringLiteral("G"));
    A->SetMergeCell(true);
    A->SetLinkLookupFieldOrdination(QStringLiteral("NOME"));
    // The target starts with values of its own. NomeTabela has to survive the Assign, while the
    // style "X" has to be replaced and not joined by "S".
    B->SetNomeTabela(QStringLiteral("DESTINO"));
    static_cast<TnClientdatasetStyle*>(B->Styles()->Add())->SetFieldValue(QStringLiteral("X"));

    B->Assign(A);
    EXPECT_EQ(B->CharCase(), ecUpperCase);
    EXPECT_EQ(B->PasswordChar(), u'*');
    EXPECT_EQ(B->DadoEscala(), 12);
    EXPECT_EQ(B->DadoPrecisao(), 3);
    EXPECT_EQ(B->TipoData(), ntdMesAno);
    EXPECT_TRUE(B->Criptografar());
    EXPECT_EQ(B->MaxLength(), 40);
    EXPECT_EQ(B->NomesValores()->Text(), A->NomesValores()->Text());
    // The texts are equal but the lists are two objects, so a later change to one definition does
    // not reach the other. The same holds for Expressoes below.
    EXPECT_NE(B->NomesValores(), A->NomesValores());
    EXPECT_EQ(B->Expressoes()->ExpressaoVisible(), "1");
    EXPECT_NE(B->Expressoes(), A->Expressoes());
    // The label is a plain reference, so here both definitions point to the same component.
    EXPECT_EQ(B->LabelColuna(), &Rotulo);
    // One style and not two: Assign empties the target's list before it takes over the source's.
    ASSERT_EQ(B->Styles()->Count(), 1);
    EXPECT_EQ(B->GetStyle(0)->FieldValue(), "S");
    // DoEnter is called on the copy, and the counter of the source's receiver goes from 0 to 1.
    B->DoEnter();
    EXPECT_EQ(Entradas, 1);
    // Not copied.
    EXPECT_EQ(B->NomeTabela(), "DESTINO");
    EXPECT_EQ(B->GrupoNome(), "");
    EXPECT_FALSE(B->MergeCell());
    EXPECT_EQ(B->LinkLookupFieldOrdination(), "");
    // Anything else defers to the platform.
    TStringList Lista;
    // The message is left open; it is enough that an unsuitable source raises and is not silently
    // ignored.
    EXPECT_NE(S(Raised([&] { B->Assign(&Lista); })), "none");
}

TEST(FieldDefinicao, OwnershipReferencesAndDataType) {
    // Held by a smart pointer because the test destroys the field before its end to watch the
    // definition go with it.
    auto Campo = std::make_unique<TnFloatField>(nullptr);
    TnFieldDefinicao* D = Def(Campo.get());
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->Name(), "DefInt");
    EXPECT_EQ(D->Owner(), Campo.get());
    EXPECT_EQ(D->Field(), Campo.get());
    // The expressions belong to the field too, not to the definition that hands them out.
    EXPECT_EQ(D->Expressoes()->Owner, Campo.get());
    EXPECT_EQ(Campo->DefinicaoConcreta(), D);

    // The designed type is reported; the platform keeps its own.
    EXPECT_EQ(Campo->DataType(), ftFloat);
    D->SetTipoDadoOriginal(ftInteger);
    EXPECT_EQ(Campo->DataType(), ftInteger);
    // Through a TField pointer the same object still answers ftFloat: the static type of the
    // pointer picks the method. Code that needs the designed type must call through the Tn class.
    EXPECT_EQ(static_cast<TField*>(Campo.get())->DataType(), ftFloat);

    // Control is cleared when it goes; the label when the definition hears of it.
    auto Controle = std::make_unique<TComponent>(nullptr);
    // The definition does not own the control. Destroying the control must reset the reference, or
    // Control would return a dangling pointer.
    D->SetControl(Controle.get());
    Controle.reset();
    EXPECT_EQ(D->Control(), nullptr);
    EXPECT_EQ(D->Column(), nullptr);

    // The definition goes with its field.
    struct TObservador : TComponent {
        using TComponent::TComponent;
        // Stays true once a removal was heard, so later notifications cannot hide it.
        bool Ouviu = false;
        void Notification(TComponent* C, TOperation Op) override {
            TComponent::Notification(C, Op);
            Ouviu = Ouviu || Op == opRemove;
        }
    } Observador(nullptr);
    // The observer asks the definition to announce its end; the reset of the field below then has
    // to trigger that announcement.
    D->FreeNotification(&Observador);
    Campo.reset();
    EXPECT_TRUE(Observador.Ouviu);
}

TEST(FieldDefinicao, StylesAndColumnHook) {
    TnStringField Campo(nullptr);
    TnFieldDefinicao* D = Def(&Campo);
    // Index 0 of an empty list and, further down, index 1 of a list with one item are both just
    // past the end and raise the same error.
    EXPECT_EQ(S(Raised([&] { D->GetStyle(0); })), "EListError: Syles: indice fornecido não existe");
    EXPECT_FALSE(D->StoreStyles());
    auto* E = static_cast<TnClientdatasetStyle*>(D->Styles()->Add());
    EXPECT_TRUE(D->StoreStyles());
    EXPECT_EQ(E->Color(), 0xFFFFFF);
    // Without a field value the class name is displayed; with the value "A" the name quotes it.
    EXPECT_EQ(E->DisplayName(), "TnClientdatasetStyle");
    E->SetFieldValue(QStringLiteral("A"));
    EXPECT_EQ(E->DisplayName(), "Estilo para valor \"A\"");
    EXPECT_EQ(S(Raised([&] { D->GetStyle(1); })), "EListError: Syles: indice fornecido não existe");

    // A style can stand outside a collection. Assign must copy the font's contents and leave each
    // style with its own font object.
    TnClientdatasetStyle Copia(nullptr);
    E->SetColor(0x00FF00);
    E->Font()->SetName(QStringLiteral("Arial"));
    Copia.Assign(E);
    EXPECT_EQ(Copia.FieldValue(), "A");
    EXPECT_EQ(Copia.Color(), 0x00FF00);
    EXPECT_EQ(Copia.Font()->Name(), "Arial");
    EXPECT_NE(Copia.Font(), E->Font());

    TCollectionItem Coluna(nullptr);
    // The hook captures the local column and definition by reference, so it has to be removed
    // before the test ends.
    nClientDataSet_U::DefinirGanchoColuna([&](const TnFieldDefinicao* Pedida) { return Pedida == D ? &Coluna : nullptr; });
    EXPECT_EQ(D->Column(), &Coluna);
    nClientDataSet_U::DefinirGanchoColuna(nullptr);
    // Column asks the hook at the time of the call: once the hook is gone the answer is null
    // again, with no stored result.
    EXPECT_EQ(D->Column(), nullptr);
}

// --- Value lists --------------------------------------------------------------------------------------

TEST_F(Tabela, ValueListsShowNamesAndStoreValues) {
    TField* Situacao = F("SITUACAO");
    Situacao->SetDisplayLabel(QStringLiteral("Situação"));
    TnFieldDefinicao* D = Def(Situacao);
    D->NomesValores()->SetText(QStringLiteral("Ativo=1\nInativo=0\nInadimplente=2"));
    // The two handlers are a pair: one turns the stored value into the name before "=", the other
    // turns typed text back into the value after it.
    Situacao->OnGetText = MakeEvent(D, &TnFieldDefinicao::FieldComboBoxGetTextEvent);
    Situacao->OnSetText = MakeEvent(D, &TnFieldDefinicao::FieldComboBoxSetTextEvent);

    Situacao->SetAsInteger(0);
    EXPECT_EQ(Situacao->Text(), "Inativo");
    // No line has the value 9, so the stored number itself is shown.
    Situacao->SetAsInteger(9);
    EXPECT_EQ(Situacao->DisplayText(), "9");
    // Typed text matches the start of a name, ignoring case, and the first line that fits wins:
    // "In" fits Inativo and Inadimplente and gives 0, "a" gives 1. "5" fits no name and is stored
    // as the number 5.
    const struct {
        const char* Typed;
        int Stored;
    } Entradas[] = {{"In", 0}, {"inadimplente", 2}, {"Inadimplente", 2}, {"a", 1}, {"5", 5}};
    for (const auto& E : Entradas) {
        Situacao->SetEditText(QString::fromUtf8(E.Typed));
        EXPECT_EQ(Situacao->AsInteger(), E.Stored) << E.Typed;
    }
    // An empty text clears instead of taking the first line.
    Situacao->SetEditText(QString());
    EXPECT_TRUE(Situacao->IsNull());
    Situacao->SetAsInteger(2);
    // "x" is neither the start of a name nor a number. The error cites the display label, and the
    // 2 stored before stays.
    EXPECT_EQ(S(Raised([&] { Situacao->SetEditText(QStringLiteral("x")); })),
              "EDatabaseError: Valor 'x' inválido para o campo 'Situação'");
    EXPECT_EQ(Situacao->AsInteger(), 2);

    TField* Nome = F("NOME");
    TnFieldDefinicao* DN = Def(Nome);
    DN->NomesValores()->SetText(QStringLiteral("Um=1\nDois=2\nTrês=3\nOutro Um=1"));
    Nome->OnGetText = MakeEvent(DN, &TnFieldDefinicao::FieldCheckListBoxGetTextEvent);
    // Each code of the list is translated on its own. In "1;7;3" the unknown 7 is dropped, "3;3"
    // shows its name twice, and "7;8", with no known code at all, is shown as stored. Code 1 has
    // two lines and takes the first, "Um".
    const struct {
        const char* Stored;
        const char* Shown;
    } Listas[] = {{"1;2;3", "Um, Dois, Três"}, {"1;7;3", "Um, Três"}, {"3;3", "Três, Três"}, {"7;8", "7;8"}};
    for (const auto& L : Listas) {
        Nome->SetAsString(QString::fromUtf8(L.Stored));
        EXPECT_EQ(Nome->Text(), QString::fromUtf8(L.Shown)) << L.Stored;
    }
}

// --- Partial dates ------------------------------------------------------------------------------------

TEST_F(Tabela, PartialDatesCompleteAndFormat) {
    // Partial dates are completed from this date, so it is fixed: a typed "5" becomes 5 March
    // 2019, whatever day the test runs.
    nTipos::SetDataReferencia(rtl::EncodeDate(2019, 3, 15));
    TField* Data = F("DATA");
    TnFieldDefinicao* D = Def(Data);
    QStringList Ordem;
    // The chained handler runs before the conversion and receives the text as typed, "5" and not
    // the full date.
    D->FOnFieldDateSetTextEvent = [&Ordem](TField*, const QString& T) { Ordem << QStringLiteral("antes:") + T; };
    Data->OnSetText = MakeEvent(D, &TnFieldDefinicao::FieldDateSetTextEvent);
    Data->SetEditText(QStringLiteral("5"));
    EXPECT_EQ(Data->AsDateTime(), rtl::EncodeDate(2019, 3, 5));
    EXPECT_EQ(Ordem, QStringList{QStringLiteral("antes:5")});

    // The chained handler writes a text of its own so that the checks can tell whose text was used
    // in the end.
    D->FOnFieldDateGetTextEvent = [&Ordem](TField*, QString& T, bool) {
        Ordem << QStringLiteral("get");
        T = QStringLiteral("encadeado");
    };
    Data->OnGetText = MakeEvent(D, &TnFieldDefinicao::FieldDateGetTextEvent);
    D->SetTipoData(ntdMesAno);
    // With a value present the chained handler is still called, but the format of the date kind
    // replaces its text. With a null field, below, its text remains.
    EXPECT_EQ(Data->Text(), nUtil::FormatarTipoData(ntdMesAno, Data->Value()));
    EXPECT_EQ(Ordem.last(), "get");
    Data->Clear();
    EXPECT_EQ(Data->Text(), "encadeado");

    // A numeric field with ntdNenhum takes the text unchanged; another kind is completed by it.
    TField* Valor = F("VALOR");
    TnFieldDefinicao* DV = Def(Valor);
    Valor->OnSetText = MakeEvent(DV, &TnFieldDefinicao::FieldDateSetTextEvent);
    Valor->SetEditText(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 12.5);
    DV->SetTipoData(ntdMinutoParaHoras);
    Valor->SetEditText(QStringLiteral("1:30"));
    // The expected text comes from the completion routine itself, so this checks that the handler
    // uses it and not what it returns.
    EXPECT_EQ(Valor->AsString(), nUtil::CompletarTipoData(ntdMinutoParaHoras, QStringLiteral("1:30")));

    // CFOP codes: the display text is the code read as a number in the field's display format.
    Valor->OnGetText = MakeEvent(DV, &TnFieldDefinicao::FieldDateGetTextEvent);
    DV->SetTipoData(ntdCodigoCFOP);
    static_cast<TNumericField*>(Valor)->SetDisplayFormat(QStringLiteral("0.000"));
    Valor->SetAsInteger(5102);
    const QString Codigo = nUtil::FormatarTipoData(ntdCodigoCFOP, Valor->Value());
    EXPECT_EQ(Valor->Text(), Codigo);
    EXPECT_EQ(Valor->DisplayText(), rtl::FormatFloat(QStringLiteral("0.000"), rtl::StrToFloat(Codigo)));
    Valor->OnGetText = nullptr;
    // Puts back a known value, so that the refused "2:00" below can be told from the "1:30" that
    // has to remain.
    DV->SetTipoData(ntdMinutoParaHoras);
    Valor->SetEditText(QStringLiteral("1:30"));

    // A chained handler that raises stops the conversion.
    DV->FOnFieldDateSetTextEvent = [](TField*, const QString&) { throw EConvertError(QStringLiteral("recusado")); };
    EXPECT_EQ(S(Raised([&] { Valor->SetEditText(QStringLiteral("2:00")); })), "EConvertError: recusado");
    EXPECT_EQ(Valor->AsString(), nUtil::CompletarTipoData(ntdMinutoParaHoras, QStringLiteral("1:30")));
    // The reference date is not part of the fixture and would carry over into later tests.
    nTipos::ResetDataReferencia();
}

// --- Encryption ---------------------------------------------------------------------------------------

class Cifra : public Tabela {
protected:
    void SetUp() override {
        Tabela::SetUp();
        nUtilCripto::DefinirChaveCampo(Chave);
    }
    void TearDown() override { nUtilCripto::ResetarChaveCampo(); }
    // Connects a field the way a form would. The existing OnGetText is saved as the chained
    // handler before it is replaced; in the reverse order the cipher handler would chain to
    // itself.
    void Ligar(TField* Campo) {
        TnFieldDefinicao* D = Def(Campo);
        D->SetCriptografar(true);
        D->FOnFieldCriptografarGetTextEvent = Campo->OnGetText;
        Campo->OnGetText = MakeEvent(D, &TnFieldDefinicao::FieldCriptografarGetTextEvent);
        Campo->OnSetText = MakeEvent(D, &TnFieldDefinicao::FieldCriptografarSetTextEvent);
    }
    // Begins with a letter outside ASCII, so its bytes depend on the encoding; a key read with the
    // wrong one would not decipher.
    const QString Chave = QStringLiteral("çhave-1234");
};

TEST_F(Cifra, TextsAndIntegersAreStoredEnciphered) {
    const QByteArray K = rtl::codepage::Encode(Chave);
    TField* Nome = F("NOME");
    Ligar(Nome);
    Nome->SetEditText(QStringLiteral("Ana"));
    EXPECT_EQ(Nome->AsString(), QString::fromLatin1(nUtilCripto::CriptografarComChave("Ana", K, true, false)));
    // Guards the comparison above: it would also pass if the cipher gave back its input.
    EXPECT_NE(Nome->AsString(), "Ana");
    EXPECT_EQ(Nome->Text(), "Ana");

    TField* Codigo = F("CODIGO");
    Ligar(Codigo);
    Codigo->SetEditText(QStringLiteral("1234"));
    // For the integer field the last argument is true, and the result has to be something an
    // integer field can store.
    EXPECT_EQ(Codigo->AsString(), QString::fromLatin1(nUtilCripto::CriptografarComChave("1234", K, true, true)));
    EXPECT_EQ(Codigo->Text(), "1234");

    // Null: what the chained handler produced.
    Nome->Clear();
    Def(Nome)->FOnFieldCriptografarGetTextEvent = [](TField*, QString& T, bool) { T = QStringLiteral("(vazio)"); };
    EXPECT_EQ(Nome->Text(), "(vazio)");
    // A stored text that is no ciphertext: the cipher routine's answer, the value untouched.
    Nome->SetAsString(QStringLiteral("***não é base64***"));
    const QString Lido = Nome->Text();
    EXPECT_EQ(Lido, rtl::codepage::Decode(nUtilCripto::DescriptografarComChave(
                        rtl::codepage::Encode(QStringLiteral("***não é base64***")), K, true, false)));
    // Showing the text leaves the stored value as it was.
    EXPECT_EQ(Nome->AsString(), "***não é base64***");
}

TEST_F(Cifra, TheFieldKeyIsAnInstallationSetting) {
    TField* Nome = F("NOME");
    Ligar(Nome);
    Nome->SetEditText(QStringLiteral("Ana"));
    const QString Cifrado = Nome->AsString();
    // Without a key (or with one of another length) nothing is enciphered or deciphered.
    nUtilCripto::ResetarChaveCampo();
    // The environment is a source of the key as well, so both have to be empty before the failure
    // can be expected.
    qunsetenv("TARNEX_CHAVE_CAMPO");
    const QString SemChave = Raised([&] { Nome->SetEditText(QStringLiteral("Bia")); });
    EXPECT_TRUE(SemChave.startsWith(QStringLiteral("ECriptoSemChave: "))) << S(SemChave);
    // The error comes before the assignment, so the earlier ciphertext is still there.
    EXPECT_EQ(Nome->AsString(), Cifrado);
    EXPECT_TRUE(Raised([&] { (void)Nome->Text(); }).startsWith(QStringLiteral("ECriptoSemChave")));
    nUtilCripto::DefinirChaveCampo(QStringLiteral("curta"));
    EXPECT_TRUE(Raised([&] { (void)Nome->Text(); }).startsWith(QStringLiteral("ECriptoSemChave")));
    // The environment, then the file in the program folder.
    nUtilCripto::ResetarChaveCampo();
    qputenv("TARNEX_CHAVE_CAMPO", Chave.toUtf8());
    // No call announces the new key. The text is readable at once because the key is looked up
    // again after the reset.
    EXPECT_EQ(Nome->Text(), "Ana");
    qunsetenv("TARNEX_CHAVE_CAMPO");
    {
        // The inner block closes the file before the field is read, so the bytes are on disk by
        // then. The file holds the key in the code page, while the variable held UTF-8.
        QFile Arquivo(qEnvironmentVariable("TARNEX_HOME") + QStringLiteral("/chave.campo"));
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        Arquivo.write(rtl::codepage::Encode(Chave));
    }
    EXPECT_EQ(Nome->Text(), "Ana");
    // A file left behind would give a key to later tests that expect none.
    QFile::remove(qEnvironmentVariable("TARNEX_HOME") + QStringLiteral("/chave.campo"));
}

}  // namespace
