// The consultation form over a client list of 200 rows with a city lookup, offscreen: the order
// selector and the orders it applies, the search frames, the delayed key and partial searches,
// the local filters, the default filter and its action, the text search, the selector keys and
// the read-only behaviour. The timer is driven by the test (its handler is called), never waited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QString>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB/Registros.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/db/Params.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/support/Usuario.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"

namespace {

// QString::toStdString yields UTF-8, so accented expectations such as "Ordem Padrão" compare as
// bytes with the literals and print readably when they differ.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The first call runs the pending events; the second delivers what those handlers posted in turn.
// Focus changes and closing are checked only after this.
void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Runs a shortcut without a native key event: the text becomes a shortcut code, the code is split
// into key and shift state, and the pair is dispatched to the form. The result is that of the
// dispatch, so a test asserts it where the form must take the key and ignores it where nothing
// need happen.
bool Pressionar(TCustomForm& Form, const char* Atalho) {
    Word Key = 0;
    TShiftState Shift;
    rtl::ShortCutToKey(rtl::TextToShortCut(QString::fromLatin1(Atalho)), Key, Shift);
    return rtl::DispatchShortCut(Form, Key, Shift);
}

// Counts the searches the timer starts.
class TConsultaContada : public TnFrmConsulta {
    TARNEX_CLASS(TConsultaContada, TnFrmConsulta)
public:
    using TnFrmConsulta::TnFrmConsulta;
    // The count goes up before the inherited search runs, so a search that finds nothing to do, or
    // that throws, is counted as well.
    void FindOnChangeAtivar(TObject* Sender) override {
        ++Buscas;
        TnFrmConsulta::FindOnChangeAtivar(Sender);
    }
    int Buscas = 0;
};
TARNEX_IMPLEMENT_CLASS(TConsultaContada) {}

// Three linked objects make up the fixture: the city table, the client dataset whose lookup field
// reads that table, and the form, which is created without a dataset. A test hands the dataset
// over itself with SetClientDataSet, so it can first give it a filter or handlers for the form to
// find there.
class FrmConsultaTest : public testutil::TScriptedFixture {
protected:
    // FrmConsultaCfgTest inherits this function, so GoogleTest runs it for that suite too. The
    // four initialisers must therefore stand being called twice in one process.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        // The city table comes first because the lookup field created further down points at it.
        Cidades = std::make_unique<TClientDataSet>();
        Cidades->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Cidades->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        Cidades->FieldDefs()->Add(QStringLiteral("UF"), ftString, 2);
        Cidades->CreateDataSet();
        Cidades->AppendRecord({1, QStringLiteral("São Paulo"), QStringLiteral("SP")});
        Cidades->AppendRecord({2, QStringLiteral("Curitiba"), QStringLiteral("PR")});
        Cidades->AppendRecord({3, QStringLiteral("Belém"), QStringLiteral("PA")});

        Dados = std::make_unique<TnClientDataSet>(nullptr);
        Dados->SetName(QStringLiteral("cdsCliente"));
        // Names, labels and attaches one field, then returns it so that a size can be chained to
        // the call. The fields are built by hand, not from FieldDefs as in the city table, because
        // the form needs their labels and their own classes, and one of them is a lookup.
        const auto Campo = [this](TField* F, const char* Nome, const char* Rotulo) {
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDisplayLabel(QString::fromUtf8(Rotulo));
            F->SetDataSet(Dados.get());
            return F;
        };
        Campo(new TnIntegerField(Dados.get()), "CODIGO", "Código");
        Campo(new TnStringField(Dados.get()), "NOME", "Nome")->SetSize(30);
        Campo(new TnStringField(Dados.get()), "CIDADE", "Cidade")->SetSize(20);
        Campo(new TnDateField(Dados.get()), "DATACAD", "Cadastro");
        Campo(new TnIntegerField(Dados.get()), "CODCID", "Cód. cidade");
        // The lookup holds no data of its own: the row's CODCID is searched in the cities' CODIGO
        // and the city's NOME is the value. Row 120 has CODCID 1, so it reads "São Paulo".
        TField* Busca = Campo(new TnStringField(Dados.get()), "CIDADENOME", "Nome da cidade");
        Busca->SetSize(30);
        Busca->SetFieldKind(fkLookup);
        Busca->SetKeyFields(QStringLiteral("CODCID"));
        Busca->SetLookupDataSet(Cidades.get());
        Busca->SetLookupKeyFields(QStringLiteral("CODIGO"));
        Busca->SetLookupResultField(QStringLiteral("NOME"));
        // These three definitions become items 2, 3 and 4 of the order selector, after its two
        // built-in items. Tests select and compare by those positions, so adding or reordering a
        // definition here shifts them.
        Dados->IndexDefs()->Add(QStringLiteral("ixNome"), QStringLiteral("NOME"));
        Dados->IndexDefs()->Add(QStringLiteral("ixCidade"), QStringLiteral("CIDADE;NOME"));
        Dados->IndexDefs()->Add(QStringLiteral("ixCodDesc"), QStringLiteral("CODIGO"), {ixDescending});
        Dados->CreateDataSet();
        Dados->IndexDefs()->Update();
        // Rows 1..200: "Cliente 001" ... with three names of their own.
        for (int I = 1; I <= 200; ++I) {
            // The number is padded to three digits, so text order agrees with numeric order:
            // "Cliente 009" comes before "Cliente 010". Row 50 then gets an accent, rows 120 and
            // 121 share the beginning "Silv", and row 7 collects the characters that mean
            // something in a filter expression. No name holds an underscore.
            QString Nome = QStringLiteral("Cliente %1").arg(I, 3, 10, QChar(u'0'));
            if (I == 50) Nome = QStringLiteral("JOÃO");
            if (I == 120) Nome = QStringLiteral("Silva");
            if (I == 121) Nome = QStringLiteral("Silveira");
            if (I == 7) Nome = QStringLiteral("50% O'Neil [x]*");
            // The values follow from the row number. Row 50 is "Par", dated 23 March 2019 (month 1
            // + 50 % 12 = 3, day 1 + 50 % 28 = 23), with city 1 + 50 % 3 = 3. Days stop at 28, so
            // the date exists in whichever month it falls.
            Dados->AppendRecord(QVariantList{I, Nome, I % 2 == 0 ? QStringLiteral("Par") : QStringLiteral("Impar"),
                                             QDate(2019, 1 + I % 12, 1 + I % 28), 1 + I % 3});
        }
        // Appending leaves the cursor on the last row; the tests start from row 1.
        Dados->First();
        Form.reset(rtl::CreateForm<TConsultaContada>(nullptr));
    }
    // Goes against the order of creation: the form lets go of the dataset while it still exists,
    // and the dataset goes before the city table its lookup field points to.
    void TearDown() override {
        Form.reset();
        Dados.reset();
        Cidades.reset();
        testutil::TScriptedFixture::TearDown();
    }

    // A frame is reached through its interface, which the cast finds from the control's real type;
    // the result is null if the control does not implement it.
    InFraComboBox* Combo(TControl* F) const { return dynamic_cast<InFraComboBox*>(F); }
    InFraComboBox* Indice() const { return Combo(Form->nFraCtrlNDComboBoxIndice()); }
    InFraComboBox* Metodo() const { return Combo(Form->nFraCtrlNDComboBoxMetodo()); }
    InFraComboBox* Filtrar() const { return Combo(Form->nFraCtrlNDComboBoxFiltrar()); }
    QList<TControl*> Frames() const { return Form->FramesParametros(); }
    // QList::value gives a null pointer for a position outside the list, and the cast passes it
    // on, so a missing frame shows as null and not as a read past the end.
    TnFraControle* Frame(int I) const { return dynamic_cast<TnFraControle*>(Frames().value(I)); }
    // Joins the field names in frame order, which lets a test compare the frames with the fields
    // of the order in one string.
    QString Nomes() const {
        QStringList L;
        for (TControl* F : Frames()) {
            L << dynamic_cast<InFraControle*>(F)->Field()->FieldName();
        }
        return L.join(u',');
    }
    // Writes the text into a frame's edit as typing does (the change event fires).
    void Escrever(int I, const QString& Texto) {
        // A failed assertion leaves only this helper; the calling test goes on.
        auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Frame(I));
        ASSERT_NE(Fra, nullptr);
        Fra->nMaskEdit->SetText(Texto);
        // The handler is called with the edit as its sender. It is what arms the search timer, on
        // which Disparar depends.
        if (Fra->ControlOnChange()) {
            Fra->ControlOnChange()(Fra->nMaskEdit);
        }
    }
    // The order: custom over these fields.
    void Ordem(const QString& Campos) { Form->SetarIndice(Campos); }
    // The search the timer would start now.
    void Disparar() {
        // Demanding an armed timer makes each use of this helper check the step before it as well:
        // if the last edit did not start the delay, the failure shows here and no search runs.
        ASSERT_TRUE(Form->nTimer()->Enabled());
        Form->nTimerTimer(Form->nTimer());
    }
    QString Atual() const { return Dados->FieldByName(QStringLiteral("NOME"))->AsString(); }
    // Walks the dataset from first to last, so only rows that pass the current filter are listed.
    // The cursor is left at the end; read Atual before calling this if the position matters.
    QStringList Visiveis() {
        QStringList L;
        Dados->First();
        while (!Dados->Eof()) {
            L << Atual();
            Dados->Next();
        }
        return L;
    }

    std::unique_ptr<TClientDataSet> Cidades;
    std::unique_ptr<TnClientDataSet> Dados;
    std::unique_ptr<TConsultaContada> Form;
};

// ---- The order selector ------------------------------------------------------------------------

TEST_F(FrmConsultaTest, TheOrderSelectorListsTheDefaultTheCustomOrderAndTheDatasetsDefinitions) {
    ASSERT_NE(Indice(), nullptr);
    Form->SetClientDataSet(Dados.get());
    // Position 0 is the default order, 1 the custom one, and the dataset's definitions follow from
    // 2 in the order they were added. The other tests use these numbers.
    EXPECT_EQ(S(Indice()->Itens().join(u',')), "Ordem Padrão,Ordem Personalizada,ixNome,ixCidade,ixCodDesc");
    EXPECT_EQ(S(Form->IndicePadrao()), "Ordem Padrão");
    EXPECT_EQ(S(Metodo()->Itens().join(u',')), "Aproximada,Parcial");
    EXPECT_EQ(Metodo()->ItemIndex(), 0);
    EXPECT_EQ(S(Filtrar()->Itens().join(u',')), "Sim,Não");
    EXPECT_EQ(S(Form->FiltrarPadrao()), "Não");
    EXPECT_EQ(S(Form->QuantPadrao()), "500");
    EXPECT_EQ(Form->nTimer()->Interval(), 300u);
    // Taking a dataset must not start a search by itself.
    EXPECT_FALSE(Form->nTimer()->Enabled());

    // Only the built-in orders, and the dataset's own caption for the default.
    TnClientDataSet Simples(nullptr);
    Simples.FieldDefs()->Add(QStringLiteral("A"), ftInteger);
    Simples.CreateDataSet();
    Simples.OrdemCaption = QStringLiteral("Por código");
    Form->SetClientDataSet(&Simples);
    EXPECT_EQ(S(Indice()->Itens().join(u',')), "Por código,Ordem Personalizada");
    EXPECT_EQ(S(Form->IndicePadrao()), "Por código");
    // Simples is a local and is destroyed before the fixture's form, so the form has to be
    // detached from it here.
    Form->SetClientDataSet(nullptr);
}

TEST_F(FrmConsultaTest, ApplyingOrdersSetsTheIndexTheFilterHandlerAndTheFrames) {
    Form->SetClientDataSet(Dados.get());
    // An event made from the same object and method compares equal to the one the form installs.
    // That tells the form's own handler apart from some other handler on the dataset.
    const TFilterRecordEvent Manipulador = MakeEvent(static_cast<TnFrmConsulta*>(Form.get()),
                                                     &TnFrmConsulta::ClientDataSetFilterRecord);
    // A lookup field cannot be indexed: no index, the form's handler filters.
    Ordem(QStringLiteral("NOME;CIDADENOME"));
    EXPECT_EQ(Indice()->ItemIndex(), 1);
    EXPECT_EQ(S(Dados->IndexFieldNames()), "");
    EXPECT_TRUE(Dados->OnFilterRecord == Manipulador);
    EXPECT_EQ(S(Nomes()), "NOME,CIDADENOME");

    Ordem(QStringLiteral("NOME;CIDADE"));
    EXPECT_EQ(Indice()->ItemIndex(), 1);
    EXPECT_EQ(S(Dados->IndexFieldNames()), "NOME;CIDADE");
    EXPECT_FALSE(static_cast<bool>(Dados->OnFilterRecord));
    EXPECT_EQ(S(Nomes()), "NOME,CIDADE");

    // Definitions: by their fields; "CIDADE;NOME" is ixCidade's.
    Ordem(QStringLiteral("nome"));
    // The definition is found although the name was typed in lower case, and the fields come back
    // in the definition's spelling.
    EXPECT_EQ(Indice()->ItemIndex(), 2);
    EXPECT_EQ(S(Form->PegarIndexFieldNames()), "NOME");
    Ordem(QStringLiteral("CIDADE;NOME"));
    EXPECT_EQ(Indice()->ItemIndex(), 3);
    EXPECT_EQ(S(Nomes()), "CIDADE,NOME");
    Ordem(QStringLiteral("CODCID;NOME"));
    // No definition has these two fields in this order, so the selector falls back to the custom
    // item.
    EXPECT_EQ(Indice()->ItemIndex(), 1);

    // A descending definition orders through the temporary index, made again each time.
    for (int Vez = 0; Vez < 2; ++Vez) {
        // Two rounds, because the temporary index already exists in the second one and has to be
        // replaced without an error about its name. CODIGO 200 in front shows that the descending
        // order is really in force.
        Indice()->SetItemIndex(4);
        Form->nFraCtrlNDComboBoxIndicenComboBoxClick(nullptr);
        EXPECT_EQ(S(Dados->IndexName()), "ixDescField");
        EXPECT_EQ(S(Form->DescFields()), "CODIGO");
        Dados->First();
        EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 200);
    }
    // The default order: no fields, no frames.
    Indice()->SetItemIndex(0);
    Form->nFraCtrlNDComboBoxIndicenComboBoxClick(nullptr);
    EXPECT_TRUE(Frames().isEmpty());
    EXPECT_EQ(S(Dados->IndexFieldNames()), "");
    Dados->First();
    // Row 1 in front proves that the descending index is gone, not merely that the field list is
    // empty.
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);

    // An order that cannot be applied leaves the previous one, silently.
    Ordem(QStringLiteral("NOME;CIDADE"));
    Ordem(QStringLiteral("NAOEXISTE"));
    // Selector, the form's own note of the order and the dataset must still agree after the
    // failure; if one of them kept the rejected name, the frames and the index would drift apart.
    EXPECT_EQ(Indice()->ItemIndex(), 1);
    EXPECT_EQ(S(Form->IndexFieldNamesForm()), "NOME;CIDADE");
    EXPECT_EQ(S(Dados->IndexFieldNames()), "NOME;CIDADE");
}

// ---- Delayed searches --------------------------------------------------------------------------

TEST_F(FrmConsultaTest, KeyTypedWithinTheDelayRunsOneSearchOnTheLeadingKeyField) {
    Form->SetClientDataSet(Dados.get());
    // Typed key by key into the first frame's edit of the shown form; the timer is the test's
    // (it never runs out on its own here). The order after the show: the show applies the
    // stored one.
    Form->nTimer()->SetInterval(3600000);
    Form->Show();
    Flush();
    Ordem(QStringLiteral("NOME;CIDADE"));
    ASSERT_EQ(Frames().size(), 2);
    // Starts from the far end, so that landing on "Silva" can only be the work of the search.
    Dados->Last();
    auto* Edit = dynamic_cast<TnFraCtrlNDEdit*>(Frame(0))->nMaskEdit;
    Edit->SetFocus();
    Flush();
    // Each letter finds the timer armed but starts nothing. Three letters therefore end in a
    // single search once the test lets the delay expire.
    for (const QChar C : QStringLiteral("Sil")) {
        testutil::Digitar(Edit->Widget(), QString(C));
        EXPECT_TRUE(Form->nTimer()->Enabled());
    }
    Flush();
    EXPECT_EQ(S(Frame(0)->Text()), "Sil");
    EXPECT_EQ(Form->Buscas, 0);
    Disparar();
    EXPECT_EQ(Form->Buscas, 1);
    EXPECT_FALSE(Form->nTimer()->Enabled());
    EXPECT_EQ(S(Atual()), "Silva");
    // The second frame is empty, so only NOME goes into the key. "Sil" is no full name; the
    // approximate search stops at the first name not below it, and "Silva" sorts before
    // "Silveira".
    EXPECT_EQ(Dados->KeyFieldCount(), 1);
    // Filling in a key puts a dataset into a state of its own; the search must bring it back to
    // browsing.
    EXPECT_EQ(Dados->State(), dsBrowse);

    // Both frames empty: the first record.
    Escrever(0, QString());
    Escrever(1, QString());
    Disparar();
    EXPECT_EQ(Dados->RecNo(), 1);
}

TEST_F(FrmConsultaTest, ADateKeyIsWrittenOnlyWhenItIsADate) {
    Form->SetClientDataSet(Dados.get());
    Ordem(QStringLiteral("DATACAD;NOME"));
    ASSERT_EQ(S(Dados->IndexFieldNames()), "DATACAD;NOME");
    // Away from the first record, so that the return to it can be seen.
    Dados->Last();
    Escrever(0, QStringLiteral("99/99/9999"));
    Disparar();
    EXPECT_EQ(Dados->RecNo(), 1);  // nothing written: back to the first record
    Escrever(0, QStringLiteral("05/03/2019"));
    Disparar();
    // The text is read day first, as 5 March. No row has that date, so the search stops at the
    // next later one, 7 March (rows 62 and 146).
    EXPECT_GE(Dados->FieldByName(QStringLiteral("DATACAD"))->AsDateTime(), rtl::EncodeDate(2019, 3, 5));
    // One step back must be an earlier date (3 March, row 2 among others); otherwise the search
    // would have gone too far.
    Dados->Prior();
    EXPECT_LT(Dados->FieldByName(QStringLiteral("DATACAD"))->AsDateTime(), rtl::EncodeDate(2019, 3, 5));
}

TEST_F(FrmConsultaTest, PartialFilteringIgnoresAccentsAndCaseAndComparesLookupsByTheirValue) {
    Form->SetClientDataSet(Dados.get());
    // The lookup field in the order is what brings in the form's filter handler; with plain fields
    // only, the conditions would go into the dataset's filter expression.
    Ordem(QStringLiteral("NOME;CIDADENOME"));
    Metodo()->SetItemIndex(1);
    // Called by hand as a user's change would do. This handler also switches the "Filtrar"
    // selector to "Sim", which the next line checks.
    Form->nFraCtrlNDComboBoxMetodonComboBoxChange(nullptr);
    EXPECT_EQ(Filtrar()->ItemIndex(), 0);  // "Parcial" filters
    Escrever(0, QStringLiteral("joao"));
    Disparar();
    EXPECT_TRUE(Dados->Filtered());
    EXPECT_EQ(S(Visiveis().join(u',')), "JOÃO");

    // Each frame must match; the lookup by its city's name (JOÃO is row 50: city 3, Belém).
    Escrever(1, QStringLiteral("belem"));
    Disparar();
    EXPECT_EQ(S(Visiveis().join(u',')), "JOÃO");
    // The name still matches, but the row's city is Belém, so the second frame rejects it and the
    // list is empty.
    Escrever(1, QStringLiteral("paulo"));
    Disparar();
    EXPECT_EQ(Visiveis().size(), 0);
    // Several result fields are joined with " | ".
    Dados->FieldByName(QStringLiteral("CIDADENOME"))->SetLookupResultField(QStringLiteral("NOME;UF"));
    // City 3 now reads "Belém | PA"; the typed text matches it with the same disregard for case
    // and accents.
    Escrever(1, QStringLiteral("belem | pa"));
    Disparar();
    EXPECT_EQ(S(Visiveis().join(u',')), "JOÃO");

    // The owner's handler is asked last, with what the frames decided.
    Escrever(0, QStringLiteral("silv"));
    Escrever(1, QString());
    QStringList Perguntados;
    Form->OnFilterRecordUser = [&](TDataSet* D, bool& Accept) {
        // Accept comes in holding the frames' verdict, so only rows they let through are noted.
        // The check further down looks for "Silva" in the list and not for an exact list, as a row
        // may be asked about more than once.
        if (Accept) Perguntados << D->FieldByName(QStringLiteral("NOME"))->AsString();
        // Keeping Accept in the expression means that this handler only narrows the choice: "silv"
        // leaves Silva and Silveira, and the first is dropped here.
        Accept = Accept && D->FieldByName(QStringLiteral("NOME"))->AsString() != QLatin1String("Silva");
    };
    Disparar();
    EXPECT_EQ(S(Visiveis().join(u',')), "Silveira");
    EXPECT_TRUE(Perguntados.contains(QStringLiteral("Silva")));
    EXPECT_EQ(S(Dados->Filter()), "");  // the handler filters; no expression
}

TEST_F(FrmConsultaTest, PartialSearchWithoutFilteringMovesToTheFirstMatchAndKeepsTheFilter) {
    // The filter is set before the form gets the dataset, and the form adopts it as its default
    // filter.
    Dados->SetFilter(QStringLiteral("CODIGO > 10"));
    Dados->SetFiltered(true);
    Form->SetClientDataSet(Dados.get());
    EXPECT_EQ(S(Form->FiltroPadrao()), "CODIGO > 10");
    Ordem(QStringLiteral("NOME;DATACAD"));
    Metodo()->SetItemIndex(1);  // "Parcial", "Filtrar" left at "Não"
    // The text sits in the middle of "Silveira", so a search by leading letters could not find it.
    Escrever(0, QStringLiteral("veira"));
    Disparar();
    EXPECT_EQ(S(Atual()), "Silveira");
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 10");
    EXPECT_TRUE(Dados->Filtered());
    // The default filter takes part: "Cliente 00" matches rows 1 to 9 only.
    Escrever(0, QStringLiteral("Cliente 00"));
    Disparar();
    // The matching rows are all hidden by the default filter, so the cursor must not end on one of
    // them. The 190 rows counted next are 11 to 200.
    EXPECT_GT(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 10);
    EXPECT_EQ(Dados->RecordCount(), 190);

    // An invalid date reaches the caller; filter and filtering stay.
    Escrever(0, QString());
    Escrever(1, QStringLiteral("99/99/9999"));
    // Here the bad date raises an error, unlike in the approximate search, which leaves such a
    // text out of the key. Whatever the search changed on the dataset must be put back before the
    // error gets out.
    EXPECT_ANY_THROW(Disparar());
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 10");
    EXPECT_TRUE(Dados->Filtered());
}

TEST_F(FrmConsultaTest, TypedQuotesWildcardsAndBracketsAreOnlyLiterals) {
    Form->SetClientDataSet(Dados.get());
    Ordem(QStringLiteral("NOME;DATACAD"));
    // Both selectors are set directly. With no lookup field in this order the conditions are
    // written as a filter expression, where quotes and wildcards would have a meaning.
    Filtrar()->SetItemIndex(0);
    Metodo()->SetItemIndex(1);
    // Texto is what gets typed, Achados the names left in the list; an empty string means that no
    // row passes. "0%" must find row 7 alone, since as a wildcard it would match the many names
    // with a zero. "_" must find nothing, because no name contains it. The text with "or" would
    // let rows through if its quote ended the literal, and the 1000 letters are far longer than
    // the 30 of the field.
    struct TCaso {
        QString Texto;
        const char* Achados;
    };
    // "%" and "_" typed match only themselves.
    for (const TCaso& C : {TCaso{QStringLiteral("o'n"), "50% O'Neil [x]*"}, TCaso{QStringLiteral("[x]*"), "50% O'Neil [x]*"},
                           TCaso{QStringLiteral("0%"), "50% O'Neil [x]*"}, TCaso{QStringLiteral("%"), "50% O'Neil [x]*"},
                           TCaso{QStringLiteral("_"), ""}, TCaso{QStringLiteral("0_"), ""},
                           TCaso{QStringLiteral("*"), "50% O'Neil [x]*"}, TCaso{QStringLiteral("'"), "50% O'Neil [x]*"},
                           TCaso{QStringLiteral("x' or 'a' = 'a"), ""}, TCaso{QString(1000, u'x'), ""}}) {
        Escrever(0, C.Texto);
        // A quote or bracket left unescaped could make the expression invalid, and that would
        // surface as an exception. The message is cut to ten characters because of the very long
        // case.
        EXPECT_NO_THROW(Disparar()) << S(C.Texto.left(10));
        EXPECT_EQ(S(Visiveis().join(u',')), C.Achados) << S(C.Texto.left(10));
    }
}

TEST_F(FrmConsultaTest, AtualizarFiltroBuildsTheUpperCasedConditionsOrLeavesTheDatasetAlone) {
    Form->SetClientDataSet(Dados.get());
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 10"), false);
    Ordem(QStringLiteral("NOME;DATACAD"));
    Filtrar()->SetItemIndex(0);
    Metodo()->SetItemIndex(1);
    Escrever(0, QStringLiteral("joão"));
    Form->AtualizarFiltro(true);
    EXPECT_EQ(S(Dados->Filter()), S(Form->MontarFiltroParametros(false).toUpper()));
    // The default filter stands in front and the frames' conditions are joined to it. The whole
    // text is upper-cased, the joining word included.
    EXPECT_TRUE(Dados->Filter().startsWith(QLatin1String("CODIGO > 10 AND ")));
    // An invalid date: unchanged.
    const QString Antes = Dados->Filter();
    Escrever(1, QStringLiteral("99/99/9999"));
    Form->AtualizarFiltro(false);
    // The name condition is still valid, yet it is not applied alone: one unreadable frame leaves
    // the complete earlier filter in place.
    EXPECT_EQ(S(Dados->Filter()), S(Antes));
    EXPECT_TRUE(Dados->Filtered());
    // With the form's handler on, the filter is the default alone.
    Escrever(1, QString());
    Ordem(QStringLiteral("NOME;CIDADENOME"));
    Form->AtualizarFiltro(true);
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 10");
}

// ---- The default filter ------------------------------------------------------------------------

TEST_F(FrmConsultaTest, TheDefaultFilterIsSetOnceJoinedToTheDatasetsAndSwitchedOffAndOn) {
    Form->SetClientDataSet(Dados.get());
    // Unchecked beforehand, so that the check mark seen below must come from setting the filter.
    Form->ActLimparFiltroPadrao()->SetChecked(false);
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 10"), false);
    // Setting the same default again must not append it a second time.
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 10"), false);
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 10");
    EXPECT_TRUE(Dados->Filtered());
    EXPECT_TRUE(Form->ActLimparFiltroPadrao()->Checked());

    // Antes is the filter found on the dataset, Depois the one expected after the same default is
    // set again: joined when missing, left as it is when already contained or equal.
    struct TCaso {
        const char* Antes;
        const char* Depois;
    };
    for (const TCaso& C : {TCaso{"CIDADE = 'X'", "CIDADE = 'X' and CODIGO > 10"},
                           TCaso{"CIDADE = 'X' and CODIGO > 10", "CIDADE = 'X' and CODIGO > 10"},
                           TCaso{"CODIGO > 10", "CODIGO > 10"}}) {
        Dados->SetFilter(QString::fromLatin1(C.Antes));
        Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 10"), false);
        EXPECT_EQ(S(Dados->Filter()), C.Depois) << C.Antes;
    }
    // A dataset filter equal to the default without its alias is replaced.
    Dados->SetFilter(QStringLiteral("CODIGO > 10"));
    Form->SetarFiltroPadrao(QStringLiteral("t_t.CODIGO > 10"), false);
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 10");  // the dataset drops the alias itself

    // A new default replaces the previous one (kept apart from the dataset's own condition), and
    // an empty one takes it away.
    Dados->SetFilter(QStringLiteral("CIDADE = 'X' and CODIGO > 10"));
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 20"), false);
    EXPECT_EQ(S(Dados->Filter()), "CIDADE = 'X' and CODIGO > 20");
    Form->SetarFiltroPadrao(QString(), false);
    EXPECT_EQ(S(Dados->Filter()), "CIDADE = 'X'");
    // Drops the dataset's own condition, so that the following replacement leaves nothing but the
    // new default.
    Dados->SetFilter(QString());
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 10"), false);
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 190"), false);
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 190");
    // Switching off empties the filter but keeps its text in FiltroPadraoLimpo; the second press
    // takes it from there and clears that store. The counts follow: 200 rows without the filter,
    // then 10 with it (191 to 200).
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+L"));
    EXPECT_FALSE(Form->ActLimparFiltroPadrao()->Checked());
    EXPECT_EQ(S(Dados->Filter()), "");
    EXPECT_EQ(S(Form->FiltroPadraoLimpo()), "CODIGO > 190");
    EXPECT_EQ(Dados->RecordCount(), 200);
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+L"));
    EXPECT_TRUE(Form->ActLimparFiltroPadrao()->Checked());
    EXPECT_EQ(S(Dados->Filter()), "CODIGO > 190");
    EXPECT_TRUE(Dados->Filtered());
    EXPECT_EQ(S(Form->FiltroPadraoLimpo()), "");
    EXPECT_EQ(Dados->RecordCount(), 10);

    // A double click on the parameter box switches the form's handler.
    const TFilterRecordEvent Manipulador = MakeEvent(static_cast<TnFrmConsulta*>(Form.get()),
                                                     &TnFrmConsulta::ClientDataSetFilterRecord);
    // A plain field in the order leaves the form's handler off, which gives the two double clicks
    // a known starting point: on, then off again.
    Ordem(QStringLiteral("NOME"));
    EXPECT_FALSE(static_cast<bool>(Dados->OnFilterRecord));
    Form->nScrollBoxParam()->OnDblClick(Form->nScrollBoxParam());
    EXPECT_TRUE(Dados->OnFilterRecord == Manipulador);
    Form->nScrollBoxParam()->OnDblClick(Form->nScrollBoxParam());
    EXPECT_FALSE(static_cast<bool>(Dados->OnFilterRecord));
}

TEST_F(FrmConsultaTest, RetornarAoPadraoResetsOrderAndFilters) {
    Form->SetClientDataSet(Dados.get());
    Ordem(QStringLiteral("NOME"));
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO > 100"), false);
    Dados->Locate(QStringLiteral("CODIGO"), 150);
    // An order and a filter that hides half the rows are in force before this call, so the empty
    // values and the 200 rows below are its doing.
    Form->RetornarAoPadrao();
    EXPECT_EQ(S(Dados->Filter()), "");
    EXPECT_FALSE(Dados->Filtered());
    EXPECT_FALSE(static_cast<bool>(Dados->OnFilterRecord));
    EXPECT_EQ(S(Dados->IndexFieldNames()), "");
    EXPECT_EQ(Dados->RecordCount(), 200);
}

// ---- Free-text search --------------------------------------------------------------------------

TEST_F(FrmConsultaTest, TheTextSearchGoesOnFromTheCurrentRecordAndAsksToStartOver) {
    Form->SetClientDataSet(Dados.get());
    // Queues the answer to the next search dialog. It has to be called before the key is pressed,
    // because the dialog runs inside that key press. Preset is the text the dialog must already
    // show, that is, the one searched last; Resposta replaces it.
    const auto Perguntar = [this](const QString& Preset, const QString& Resposta) {
        Script.ExpectModal(QStringLiteral("Pesquisar...")).Do([Preset, Resposta](TModalWindow& W) {
            TLiveWindow L(W);
            QWidget* W2 = L.FindControl(QStringLiteral("edtValor"));
            // The control found under this name may be the line edit itself or a wrapper around
            // one; both are accepted.
            auto* Edit = W2 != nullptr ? (qobject_cast<QLineEdit*>(W2) != nullptr ? qobject_cast<QLineEdit*>(W2)
                                                                                   : W2->findChild<QLineEdit*>())
                                       : nullptr;
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(S(Edit->text()), S(Preset));
            Edit->setText(Resposta);
            L.Click(QStringLiteral("btnOK"));
        });
    };
    // From the current record on.
    Dados->Locate(QStringLiteral("CODIGO"), 100);
    Perguntar(QString(), QStringLiteral("silv"));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+S"));
    EXPECT_EQ(S(Atual()), "Silva");
    // Repeats the last text without a dialog and goes on after the current row, hence from "Silva"
    // in row 120 to "Silveira" in row 121.
    ASSERT_TRUE(Pressionar(*Form, "F3"));
    EXPECT_EQ(S(Atual()), "Silveira");

    // At the end: asked; "Sim" searches from the first record, fields with a Tag too.
    Dados->FieldByName(QStringLiteral("CIDADE"))->SetTag(1);
    // Row 199 is "Impar" itself, but the search begins after it, and row 200 is "Par". So nothing
    // is found up to the end, the question appears, and "Sim" leads to row 1.
    Dados->Locate(QStringLiteral("CODIGO"), 199);
    Perguntar(QStringLiteral("silv"), QStringLiteral("impar"));
    testutil::ExpectMessage(Script, QStringLiteral("Texto não encontrado! Deseja pesquisar do início dos registros?"),
                            QStringLiteral("button0"));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+S"));
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);

    // "Não": back where it started, no second message.
    Dados->Locate(QStringLiteral("CODIGO"), 130);
    Perguntar(QStringLiteral("impar"), QStringLiteral("silv"));
    testutil::ExpectMessage(Script, QStringLiteral("Texto não encontrado! Deseja pesquisar do início dos registros?"),
                            QStringLiteral("button1"));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+S"));
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 130);

    // Found nowhere: the plain message after "Sim".
    Perguntar(QStringLiteral("silv"), QStringLiteral("nada disso"));
    testutil::ExpectMessage(Script, QStringLiteral("Texto não encontrado! Deseja pesquisar do início dos registros?"),
                            QStringLiteral("button0"));
    testutil::ExpectMessage(Script, QStringLiteral("Texto não encontrado!!"), QStringLiteral("button0"));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+S"));
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 130);
    EXPECT_EQ(S(Form->UltPesquisa()), "nada disso");
}

// ---- Keys and the read-only behaviour ----------------------------------------------------------

TEST_F(FrmConsultaTest, SelectorKeysStepTheirCombosAndEscClosesTheForm) {
    Form->SetClientDataSet(Dados.get());
    Ordem(QStringLiteral("NOME;CIDADE"));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+M"));
    EXPECT_EQ(Metodo()->ItemIndex(), 1);
    EXPECT_EQ(Filtrar()->ItemIndex(), 0);  // "Parcial" filters
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+M"));
    EXPECT_EQ(Metodo()->ItemIndex(), 0);  // wrapped
    EXPECT_EQ(Filtrar()->ItemIndex(), 1);
    // Ctrl+F is the form's, not the favourites' "Adicionar".
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+F"));
    EXPECT_EQ(Filtrar()->ItemIndex(), 0);
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+F"));
    EXPECT_EQ(Filtrar()->ItemIndex(), 1);
    // Five items, starting from the custom one: the presses pass 2, 3, 4, 0 and come back to 1.
    // The default order at 0 has no fields, which is why the custom order reached after it has no
    // frames.
    const Integer Itens = static_cast<Integer>(Indice()->Itens().size());
    for (Integer I = 0; I < Itens; ++I) {
        ASSERT_TRUE(Pressionar(*Form, "Ctrl+I"));
    }
    EXPECT_EQ(Indice()->ItemIndex(), 1);  // once around
    EXPECT_EQ(S(Nomes()), "");  // the default order before it left no custom fields

    Form->Show();
    Flush();
    Ordem(QStringLiteral("NOME;CIDADE"));
    Flush();
    ASSERT_EQ(Frames().size(), 2);
    EXPECT_TRUE(Frame(0)->Focado());  // a new order focuses its first frame
    // Focus moves to the second frame first, otherwise the return to the first by Ctrl+D could not
    // be seen.
    Frame(1)->Focar();
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+D"));
    Flush();
    EXPECT_TRUE(Frame(0)->Focado());
    ASSERT_TRUE(Pressionar(*Form, "Esc"));
    Flush();
    // The form is only hidden; the fixture still owns it and destroys it in TearDown.
    EXPECT_FALSE(Form->Visible());
}

TEST_F(FrmConsultaTest, TheFormOnlyBrowsesAndGivesTheDatasetsEventsBack) {
    int Proprios = 0;
    const TDataSetNotifyEvent AntesAtualizar = [&](TDataSet*) { ++Proprios; };
    const TFilterRecordEvent Filtro = [](TDataSet*, bool& Accept) { Accept = true; };
    // Installed before the form takes the dataset, so the form has to set them aside and put its
    // own in their place.
    Dados->BeforeRefresh = AntesAtualizar;
    Dados->OnFilterRecord = Filtro;
    Form->SetClientDataSet(Dados.get());
    // With the form attached, an edit is given up at once and the dataset is back in browsing;
    // NaoCancelar lifts this, as the second attempt shows.
    Dados->Edit();
    EXPECT_EQ(Dados->State(), dsBrowse);
    Form->SetNaoCancelar(true);
    Dados->Edit();
    EXPECT_EQ(Dados->State(), dsEdit);
    Dados->Cancel();
    Form->SetNaoCancelar(false);

    // A refresh gives up pending changes, then runs the dataset's own handler.
    Form->SetNaoCancelar(true);
    // With the change log on, the posted edit is kept as a pending change, and ChangeCount can
    // show that the refresh discards it.
    Dados->SetLogChanges(true);
    Dados->Edit();
    Dados->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Mudado"));
    Dados->Post();
    Form->SetNaoCancelar(false);
    ASSERT_GT(Dados->ChangeCount(), 0);
    // The event now belongs to the form. Calling it directly tests both of its parts without a
    // real refresh: pending changes dropped, then the original handler called once.
    Dados->BeforeRefresh(Dados.get());
    EXPECT_EQ(Dados->ChangeCount(), 0);
    EXPECT_EQ(Proprios, 1);

    // The dataset outlives the form here. Handlers left behind would point into a destroyed
    // object, so the originals must be back in place.
    Form.reset();
    EXPECT_TRUE(Dados->BeforeRefresh == AntesAtualizar);
    EXPECT_TRUE(Dados->OnFilterRecord == Filtro);
}

TEST_F(FrmConsultaTest, IdentityMultipleSelectionAndTheSelfTest) {
    EXPECT_EQ(TnFrmConsulta::PegarTipoObjeto(), ntoConsulta);
    EXPECT_EQ(nOperacoesClasse::De(TnFrmConsulta::StaticClass()).PegarTipoObjeto(), ntoConsulta);
    EXPECT_FALSE(Form->GetMultiSelecao());
    // The message begins with the name of the object's real class, the derived one of this test,
    // and not with that of its base.
    EXPECT_EQ(S(testutil::RaisedMessage([this] { Form->SetMultiSelecao(true); })),
              "TConsultaContada esta consulta nao comporta multiselecao.");
    EXPECT_TRUE(Form->SelfTest({}, {}).endsWith(QLatin1String("#OK")));
    EXPECT_EQ(S(Form->MultiSelecaoValor(QStringLiteral("CODIGO"), nullptr)), "");
}

TEST_F(FrmConsultaTest, WithoutADatasetTheActionsDoNothing) {
    // The results are ignored on purpose: a key may be taken or not, as long as nothing fails
    // without a dataset.
    for (const char* Tecla : {"Ctrl+S", "F3", "Ctrl+L", "Ctrl+I", "Ctrl+M", "Ctrl+F", "Ctrl+D"}) {
        Pressionar(*Form, Tecla);
    }
    Form->RetornarAoPadrao();
    Form->AtualizarFiltro(true);
    Form->SetarIndice(QStringLiteral("NOME"));
    EXPECT_TRUE(Frames().isEmpty());
    // A closed dataset: no search either.
    Dados->Close();
    Form->SetClientDataSet(Dados.get());
    Pressionar(*Form, "Ctrl+S");
    Form->FindOnChangeAtivar(nullptr);
    // The single count is the direct call just above; none of the keys before it started a search.
    EXPECT_EQ(Form->Buscas, 1);
}

// The selection's parameters the test hands out.
TParams* ParametrosSelecao = nullptr;

TEST_F(FrmConsultaTest, AHiddenFrameTakesTheSelectionsParameterOfItsDictionaryName) {
    TParams Selecao;
    Selecao.CreateParam(ftInteger, QStringLiteral("CodigoCidade"), ptInput)->SetValue(3);
    ParametrosSelecao = &Selecao;
    // Hook and connection are global, so the test keeps the former hook and puts it back at the
    // end, where it also clears the connection pointer, for the sake of the tests that follow.
    const auto Anterior = nUtilForm::GanchoParametrosSelecao.Atual();
    nUtilForm::GanchoParametrosSelecao.Definir([](TnDM*) { return ParametrosSelecao; });
    auto Conexao = std::make_unique<TnDMConexao>();
    nDMConexao_U::nDMConexao = Conexao.get();
    TnDM ModuloSelecao;
    Conexao->SetDMSelecao(&ModuloSelecao);
    for (const char* Nome : {"CODCID", "NOME"}) {
        // Only the dictionary name of CODCID equals the parameter's name; that of NOME matches
        // none and serves as the counterexample. The definitions have to be complete before the
        // order is set, because that is when the frames are built and configured.
        TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(Dados->FieldByName(QString::fromLatin1(Nome)));
        D->SetDicionario(Nome == std::string("CODCID") ? QStringLiteral("CodigoCidade") : QStringLiteral("Nome"));
        // The field's setup hides its frame.
        D->DepoisConfigurar = [](TnFieldDefinicao* Def, TComponent*, TComponent*, Integer&, Integer&) {
            if (auto* C = dynamic_cast<TControl*>(Def->Control())) {
                C->SetVisible(false);
            }
        };
    }
    Form->SetClientDataSet(Dados.get());
    Ordem(QStringLiteral("CODCID;NOME"));
    ASSERT_EQ(Frames().size(), 2);
    EXPECT_FALSE(Frame(0)->Visivel());
    // The integer parameter 3 arrives in the frame as text, although its name is that of the
    // dictionary entry and not of the field.
    EXPECT_EQ(S(Frame(0)->Text()), "3");
    EXPECT_EQ(S(Frame(1)->Text()), "");  // no such parameter
    // ModuloSelecao is declared after the connection and so is destroyed before it; the reference
    // to it is taken away first.
    Conexao->SetDMSelecao(nullptr);
    nDMConexao_U::nDMConexao = nullptr;
    nUtilForm::GanchoParametrosSelecao.Definir(Anterior);
}

// ---- Settings, lifecycle, copy and export ------------------------------------------------------

class FrmConsultaCfgTest : public FrmConsultaTest {
protected:
    void SetUp() override {
        FrmConsultaTest::SetUp();
        // The path is kept because one test puts a directory there. Removing the file lets a test
        // start without stored settings, and the form's name set below is the section they are
        // saved under.
        FArquivo = nUtilArquivo::AbrirIniPrograma()->FileName();
        QFile::remove(Arquivo());
        Form->SetName(QStringLiteral("frmConCliente"));
        Form->SetClientDataSet(Dados.get());
    }
    void TearDown() override {
        FrmConsultaTest::TearDown();
        // The path can be a directory after the test with the unwritable file and is an ordinary
        // file otherwise, hence the two ways of removing it.
        QDir(Arquivo()).removeRecursively();
        QFile::remove(Arquivo());
    }
    QString Arquivo() const { return FArquivo; }
    QString FArquivo;
    // The section's "Key=Value" lines, sorted.
    static QString Secao() {
        TStringList Linhas;
        nUtilArquivo::AbrirIniPrograma()->ReadSectionValues(QStringLiteral("frmConCliente"), Linhas);
        QStringList L;
        for (Integer I = 0; I < Linhas.Count(); ++I) {
            L << Linhas.Strings(I);
        }
        L.sort();
        return L.join(u',');
    }
    // A second form of the same name, shown over the same rows.
    void Reabrir() {
        // Closing is what writes the settings that the next form reads.
        Form->Close();
        // The new form is created before reset destroys the old one, but it takes the dataset only
        // afterwards, when the old form has already given the handlers back. The name has to be
        // set before the show, which looks up the stored section.
        Form.reset(rtl::CreateForm<TConsultaContada>(nullptr));
        Form->SetName(QStringLiteral("frmConCliente"));
        Form->SetClientDataSet(Dados.get());
        Form->Show();
    }
    InFraComboBox* Quant() const { return Combo(Form->nFraCtrlNDComboBoxQuant()); }
    // The selected item's text; empty when the index lies outside the list.
    static QString Texto(InFraComboBox* C) { return C->Itens().value(C->ItemIndex()); }
};

TEST_F(FrmConsultaCfgTest, InitialSelectorsSaveOnlyTheFrameTextsAndTheFirstDefinitionIsTheOrder) {
    Form->Show();
    // The first predefined index is the initial order.
    EXPECT_EQ(S(Texto(Indice())), "ixNome");
    EXPECT_EQ(S(Nomes()), "NOME");
    Flush();
    EXPECT_EQ(Form->Buscas, 0);
    // The first frame has the focus after show and activation.
    TControl* Foco = Form->ActiveControl();
    // The active control may lie deep inside a frame. Climbing to the direct child of the
    // parameter box gives the frame itself; a control outside the box ends in null and fails the
    // comparison.
    while (Foco != nullptr && Foco->Parent() != Form->nScrollBoxParam()) {
        Foco = Foco->Parent();
    }
    EXPECT_EQ(Foco, Frames().value(0));
    Form->Close();
    // One empty frame text with its closing semicolon. Selectors at their initial values leave no
    // key in the section.
    EXPECT_EQ(S(Secao()), "Filtro=;");

    // Back on the first definition after other settings: the order and the others removed.
    Form->Show();
    Flush();
    Metodo()->SetItemIndex(1);
    Form->Close();
    EXPECT_EQ(S(Secao()), "Filtro=;,Metodo=Parcial");
    Form->Show();
    Flush();
    Metodo()->SetItemIndex(0);
    Form->Close();
    EXPECT_EQ(S(Secao()), "Filtro=;");
}

TEST_F(FrmConsultaCfgTest, SavedSettingsComeBackOnTheNextShowWithoutASearchOnTheSameRecord) {
    Form->Show();
    Flush();
    Metodo()->SetItemIndex(1);
    Filtrar()->SetItemIndex(0);
    Quant()->SetItemIndex(1);
    Ordem(QStringLiteral("CIDADE;CODIGO"));
    ASSERT_EQ(Indice()->ItemIndex(), 1);
    ASSERT_EQ(Frames().size(), 2);
    Escrever(0, QStringLiteral("Par"));
    Escrever(1, QStringLiteral("1"));
    // Writing the texts armed the timer; it is stopped so that no search moves the record chosen
    // next.
    Form->nTimer()->SetEnabled(false);
    ASSERT_TRUE(Dados->Locate(QStringLiteral("CODIGO"), 120));
    Form->Close();
    // Each frame text is followed by a semicolon, so "Par" and "1" become "Par;1;". A custom order
    // is stored by its fields, while a definition is stored by its name.
    EXPECT_EQ(S(Secao()), "Filtrar=Sim,Filtro=Par;1;,Indice=CIDADE;CODIGO,Metodo=Parcial,Quant=100");

    Reabrir();
    EXPECT_EQ(S(Texto(Metodo())), "Parcial");
    EXPECT_EQ(S(Texto(Filtrar())), "Sim");
    EXPECT_EQ(S(Texto(Quant())), "100");
    EXPECT_EQ(Indice()->ItemIndex(), 1);
    EXPECT_EQ(S(Dados->IndexFieldNames()), "CIDADE;CODIGO");
    EXPECT_EQ(S(Frame(0)->Text()), "Par");
    EXPECT_EQ(S(Frame(1)->Text()), "1");
    // Loading the texts started no search (entering the first frame arms the timer as any
    // entry does), and the record is the one before.
    EXPECT_EQ(Form->Buscas, 0);
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 120);
}

TEST_F(FrmConsultaCfgTest, DescendingOrderIsSavedWithItsFieldAndUnknownQuantitiesFallBack) {
    Form->Show();
    Flush();
    Indice()->SetItemIndex(static_cast<Integer>(Indice()->Itens().indexOf(QStringLiteral("ixCodDesc"))));
    Form->nFraCtrlNDComboBoxIndicenComboBoxClick(nullptr);
    ASSERT_EQ(S(Dados->IndexName()), "ixDescField");
    EXPECT_EQ(S(Form->PegarOrderBy()), "CODIGO desc");
    Form->Close();
    EXPECT_EQ(S(Secao()), "DescField=CODIGO,Filtro=;,Indice=ixCodDesc");

    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        // This quantity is not in the selector's list, so the next form must return to the initial
        // "500".
        Ini->WriteString(QStringLiteral("frmConCliente"), QStringLiteral("Quant"), QStringLiteral("9999"));
        nUtilArquivo::GravarIni(*Ini);
    }
    Reabrir();
    EXPECT_EQ(S(Texto(Indice())), "ixCodDesc");
    EXPECT_EQ(S(Dados->IndexName()), "ixDescField");
    Dados->First();
    EXPECT_EQ(Dados->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 200);
    EXPECT_EQ(S(Texto(Quant())), "500");
}

TEST_F(FrmConsultaCfgTest, AnUnwritableSettingsFileIsIgnored) {
    // A directory in the file's place can be neither read nor written as a file. The form must
    // carry on with its initial order and still search.
    ASSERT_TRUE(QDir().mkpath(Arquivo()));
    Form->Show();
    Flush();
    Metodo()->SetItemIndex(1);
    Form->Close();
    Form->Show();
    Flush();
    EXPECT_EQ(S(Texto(Indice())), "ixNome");
    Escrever(0, QStringLiteral("Silv"));
    Disparar();
    EXPECT_EQ(S(Atual()), "Silva");
}

TEST_F(FrmConsultaCfgTest, OkOnAnEmptyListReturnsCancel) {
    Form->Show();
    Flush();
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO < 0"), false);
    ASSERT_TRUE(Dados->IsEmpty());
    Form->SetModalResult(mrOk);
    Form->Close();
    // With no record to return, the confirmation is turned into a cancel as the form closes.
    EXPECT_EQ(Form->ModalResult(), mrCancel);

    Form->RetornarAoPadrao();
    Form->Show();
    Flush();
    ASSERT_FALSE(Dados->IsEmpty());
    // The cancel from the first round is still there after the second show, so the mrOk that
    // survives the close can only be the one set next.
    ASSERT_EQ(Form->ModalResult(), mrCancel);
    Form->SetModalResult(mrOk);
    ASSERT_EQ(Form->ModalResult(), mrOk);
    Form->Close();
    EXPECT_EQ(Form->ModalResult(), mrOk);
}

TEST_F(FrmConsultaCfgTest, CopyPutsTheRecordOnTheClipboardAndExportAsksForAFileOnlyWithRows) {
    Form->Show();
    Flush();
    ASSERT_TRUE(Dados->Locate(QStringLiteral("CODIGO"), 121));
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+Shift+C"));
    EXPECT_EQ(S(Script.ClipboardText()), S(nUtilDB::RegistroParaTexto(Dados.get())));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_TRUE(Script.ClipboardText().contains(QStringLiteral("Silveira")));

    const QString Destino = QDir::tempPath() + QStringLiteral("/consulta.xls");
    // The caption is looked for in the exported file further down.
    Form->SetCaption(QStringLiteral("Clientes"));
    Script.ExpectSaveFile(QStringLiteral("Exportar em Arquivo")).Answer(Destino);
    ASSERT_TRUE(Pressionar(*Form, "Ctrl+E"));
    QFile F(Destino);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Html = F.readAll();
    EXPECT_TRUE(Html.contains("Clientes"));
    EXPECT_TRUE(Html.contains("Silveira"));
    // Closed first, since some platforms refuse to delete a file that is still open.
    F.close();
    QFile::remove(Destino);

    // An empty list: no dialog (the script holds none).
    Form->SetarFiltroPadrao(QStringLiteral("CODIGO < 0"), false);
    ASSERT_TRUE(Dados->IsEmpty());
    Pressionar(*Form, "Ctrl+E");
}

}  // namespace
