// Field dictionaries: the registry of template fields, the copy of a template onto a working
// field and its lists, value lists; and the valid characters and date handlers of field setup.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "core/nTypInfo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "platform/db/MemTable.h"
#include "tests/data/CamposApoio.h"
#include "platform/os/UserInteraction.h"
#include "tests/support/TestUtil.h"

namespace {

using camposteste::Def;
using camposteste::Raised;

// Builds small in-memory datasets and checks three things on them: how template fields are
// registered by name and copied onto working fields, how stored values turn into list names, and
// how field setup installs valid characters and date handlers. Campo makes each field and Def
// reaches its definition; then the registry or nUtilDB::ConfigurarFields runs, and Texto turns the
// resulting character set into a string to compare. The copy tests share a fixture whose SetUp
// registers the templates before a field is configured. The character test changes the
// process-wide connection type and puts it back at the end.
template <class T>
T* Campo(TDataSet& DS, const QString& Nome, Integer Tamanho = 0) {
    // The dataset is the constructor's argument, and the tests never delete what they get back.
    // Name and size are set before SetDataSet, so the field joins the dataset already named.
    auto* F = new T(&DS);
    F->SetFieldName(Nome);
    // Zero skips the call and leaves the size the class starts with. This is a plain if, so T must
    // offer SetSize even where a size is never passed.
    if (Tamanho > 0) {
        F->SetSize(Tamanho);
    }
    F->SetDataSet(&DS);
    return F;
}

// Reads up to the terminating zero, so character 0 cannot be listed. The cast to unsigned char
// matters where char is signed: a code above 127 would otherwise become a negative index.
TFieldChars Chars(const char* Lista) {
    TFieldChars R;
    for (const char* C = Lista; *C != 0; ++C) {
        R.set(static_cast<unsigned char>(*C));
    }
    return R;
}

// Walks the codes upwards, so the text comes out sorted and without repeats: Chars("ba") gives
// "ab". Expected strings must therefore be written in code order, as in ",.0123456789:".
QString Texto(const TFieldChars& C) {
    QString R;
    for (int I = 0; I < 256; ++I) {
        if (C.test(I)) {
            R += QChar(I);
        }
    }
    return R;
}

// Registering stops at a repeated name and keeps what came before; lookups ignore case; an empty
// registry answers every name with the not-found error; freeing frees the wrappers only.
TEST(nUtilDicionario, RegistryRefusesRepeatsAndFindsByNameIgnoringCase) {
    TkbmMemTable A;
    TField* Cpf = Campo<TnStringField>(A, QStringLiteral("CPF"), 14);
    TkbmMemTable B;
    // VALOR comes before the repeated CPF and NOME after it, so the refusal of CPF splits B into a
    // part that is registered and a part that is not.
    TField* Valor = Campo<TnFloatField>(B, QStringLiteral("VALOR"));
    Campo<TnStringField>(B, QStringLiteral("CPF"));
    Campo<TnStringField>(B, QStringLiteral("NOME"));
    {
        // Opened before the registry and read after its inner block ends. The templates were
        // created earlier and are still alive then, yet the count must be 0, so it covers just
        // what the registry made.
        const testutil::TLiveObjects Vivos;
        {
            TnFieldsClassInfo Registro;
            EXPECT_EQ(Raised([&] { Registro.ClassInfoByName(QStringLiteral("CPF")); }),
                      "Exception: Dicionário não encontrado: CPF");
            // FindField answers an unknown name with null, while ClassInfoByName raises for the
            // same name.
            EXPECT_EQ(Registro.FindField(QStringLiteral("CPF")), nullptr);

            Registro.RegistrarFields(&A);
            // CPF is in already from A. VALOR is added, CPF raises, and NOME is not reached, which
            // leaves 1 + 1 = 2 entries.
            const QString Erro = Raised([&] { Registro.RegistrarFields(&B); });
            EXPECT_TRUE(Erro.startsWith("EStringListError: Dicionário já existe: CPF.\r\n")) << Erro.toStdString();
            EXPECT_EQ(Registro.Count(), 2);
            ASSERT_NE(Registro.FindClassInfo(QStringLiteral("cpf")), nullptr);
            EXPECT_EQ(Registro.FindClassInfo(QStringLiteral("cpf"))->ClientInstance(), Cpf);
            EXPECT_EQ(Registro.FieldByName(QStringLiteral("Valor")), Valor);
            EXPECT_EQ(Registro.FindField(QStringLiteral("NOME")), nullptr);
            // The position comes from IndexOf, so the check doesn't depend on how the registry
            // orders its entries.
            EXPECT_EQ(Registro.Fields(Registro.IndexOf(QStringLiteral("VALOR"))), Valor);
            // The three raising lookups share one error text, the value list lookup included.
            for (const auto& Acao : std::vector<std::function<void()>>{
                     [&] { Registro.ClassInfoByName(QStringLiteral("X")); },
                     [&] { Registro.FieldByName(QStringLiteral("X")); },
                     [&] { Registro.PegarNomeValores(QStringLiteral("X"), 1); }}) {
                EXPECT_EQ(Raised(Acao), "Exception: Dicionário não encontrado: X");
            }
        }
        EXPECT_EQ(Vivos.Alive(), 0);
    }
    // The registry is gone here, so reading the name shows that the template field outlived it.
    EXPECT_EQ(Cpf->FieldName(), "CPF");
    // Both calls must give the same object. The tests register in a local TnFieldsClassInfo
    // instead, so the shared registry gets no pointers to fields that die with a test.
    EXPECT_EQ(nUtilDicionario::FieldsClassInfo(), nUtilDicionario::FieldsClassInfo());
}

// The order of the members matters: both datasets come before the fields built on them, and
// Registro comes after, so it is destroyed while the registered templates still exist.
class nUtilDicionarioCopia : public ::testing::Test {
protected:
    TkbmMemTable Modelos;
    TkbmMemTable Trabalho;
    TnStringField* Modelo = Campo<TnStringField>(Modelos, QStringLiteral("CPF"), 14);
    TnStringField* Alvo = Campo<TnStringField>(Trabalho, QStringLiteral("DOC"), 30);
    TnFieldsClassInfo Registro;
    int ChamadasModelo = 0;
    int ChamadasAlvo = 0;

    // Gives the template values that differ from those of the working fields, so each copied
    // setting shows.
    void SetUp() override {
        Modelo->SetDisplayLabel(QStringLiteral("CPF do cliente"));
        Modelo->SetEditMask(QStringLiteral("000.000.000-00;0;_"));
        Modelo->SetRequired(true);
        Modelo->SetDefaultExpression(QStringLiteral("'0'"));
        // Each handler has its own counter, so firing OnChange on a working field tells whether it
        // kept its handler or took the template's.
        Modelo->OnChange = [this](TField*) { ++ChamadasModelo; };
        Modelo->SetValidChars(Chars("0123456789"));
        Def(Modelo)->SetTipoControle(ntcEdit);
        Def(Modelo)->SetHint(QStringLiteral("Documento"));
        // Differs from the name the working fields carry, so a copied Dicionario would show up as
        // OUTRO.
        Def(Modelo)->SetDicionario(QStringLiteral("OUTRO"));
        Registro.RegistrarFields(&Modelos);

        Alvo->OnChange = [this](TField*) { ++ChamadasAlvo; };
        Def(Alvo)->SetTipoControle(ntcMemo);
        Def(Alvo)->SetDicionario(QStringLiteral("cpf"));
    }
};

// Which settings a copy takes, by DicCopiarLista and DicListaProperty.
TEST_F(nUtilDicionarioCopia, CopyTakesAllButTheFixedNamesOrOnlyTheListedOnes) {
    // With CopiarLista true the list names what to copy; with false it names what to leave out.
    // The four flags say which settings should arrive.
    struct Caso {
        bool CopiarLista;
        const char* Lista;
        bool Rotulo, Mascara, Caracteres, Dica;
    };
    // "ValidChars" with false loses just the characters, while the two-name list with true brings
    // the label and the characters but neither mask nor hint. An empty list with false excludes
    // nothing.
    const Caso Casos[] = {
        {false, "", true, true, true, true},
        {true, "DisplayLabel\r\nValidChars", true, false, true, false},
        {false, "ValidChars", true, true, false, true},
        {false, "Hint", true, true, true, false},  // the names apply inside Definicao too
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Lista);
        TkbmMemTable DS;
        auto* F = Campo<TnStringField>(DS, QStringLiteral("DOC"), 30);
        // The field starts with the handler that counts in ChamadasAlvo; a copied one would count
        // in ChamadasModelo.
        F->OnChange = Alvo->OnChange;
        Def(F)->SetDicionario(QStringLiteral("CPF"));
        Def(F)->SetDicCopiarLista(C.CopiarLista);
        Def(F)->DicListaProperty()->SetText(QString::fromLatin1(C.Lista));
        Registro.Configurar(F);
        // A field without a label of its own answers with its name, hence "DOC" when the label is
        // not copied.
        EXPECT_EQ(F->DisplayLabel(), C.Rotulo ? "CPF do cliente" : "DOC");
        EXPECT_EQ(F->EditMask(), C.Mascara ? "000.000.000-00;0;_" : "");
        // A field whose characters were never set accepts all 256 codes.
        EXPECT_EQ(Texto(F->ValidChars()), C.Caracteres ? "0123456789" : Texto(TFieldChars().set()));
        EXPECT_EQ(Def(F)->Hint(), C.Dica ? "Documento" : "");
        // Never taken: identity, size, required flag, change handler, Dicionario.
        EXPECT_EQ(F->FieldName(), "DOC");
        EXPECT_EQ(F->Size(), 30);
        EXPECT_FALSE(F->Required());
        EXPECT_EQ(F->DataSet(), &DS);
        EXPECT_EQ(Def(F)->Dicionario(), "CPF");
        // Cleared in each round because the counters belong to the fixture and would add up over
        // the rows.
        ChamadasAlvo = ChamadasModelo = 0;
        F->OnChange(F);
        EXPECT_EQ(ChamadasAlvo, 1);
        EXPECT_EQ(ChamadasModelo, 0);
    }
    // A lookup target keeps its default expression and its lookup wiring.
    TkbmMemTable DS;
    // The kind is set to fkLookup before Configurar, since the lookup kind decides that the
    // template's default expression '0' stays out while the label is still taken.
    auto* L = new TnStringField(&DS);
    L->SetFieldName(QStringLiteral("NOMECPF"));
    L->SetFieldKind(fkLookup);
    L->SetKeyFields(QStringLiteral("CODCLI"));
    L->SetLookupKeyFields(QStringLiteral("CODIGO"));
    L->SetLookupResultField(QStringLiteral("CPF"));
    // The dictionary name is passed in, so L needs no Dicionario in its definition.
    Registro.Configurar(L, QStringLiteral("CPF"));
    EXPECT_TRUE(L->Lookup());
    EXPECT_EQ(L->KeyFields(), "CODCLI");
    EXPECT_EQ(L->LookupResultField(), "CPF");
    EXPECT_EQ(L->DefaultExpression(), "");
    EXPECT_EQ(L->DisplayLabel(), "CPF do cliente");
    // The template is handed over as a field rather than by name. Alvo is no lookup, so it does
    // take the default expression, and its memo control becomes the template's edit.
    Registro.Configurar(Alvo, static_cast<TField*>(Modelo));
    EXPECT_EQ(Alvo->DefaultExpression(), "'0'");
    EXPECT_EQ(Def(Alvo)->TipoControle(), ntcEdit);
}

// One field: no Dicionario leaves it alone; a missing one is shown and the dataset goes on.
TEST_F(nUtilDicionarioCopia, MissingDictionaryIsShownAndTheNextFieldIsConfigured) {
    // The script must be in place before Configurar, which shows the message and waits for the
    // answer.
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    TkbmMemTable DS;
    auto* Livre = Campo<TnStringField>(DS, QStringLiteral("LIVRE"));
    auto* Perdido = Campo<TnStringField>(DS, QStringLiteral("PERDIDO"));
    Def(Perdido)->SetDicionario(QStringLiteral("X"));
    // Added after the failing field, so its copied label proves that the run went on past the
    // message.
    auto* Doc = Campo<TnStringField>(DS, QStringLiteral("DOC"));
    Def(Doc)->SetDicionario(QStringLiteral("CPF"));
    Script.ExpectMessage(QStringLiteral("Dicionário não encontrado: X")).Answer(mrOk);
    Registro.Configurar(&DS);
    // An empty text means that the expected message appeared and was answered.
    EXPECT_EQ(Script.Verify(), QString());
    EXPECT_EQ(Livre->DisplayLabel(), "LIVRE");
    EXPECT_EQ(Perdido->DisplayLabel(), "PERDIDO");
    EXPECT_EQ(Texto(Perdido->ValidChars()), Texto(TFieldChars().set()));
    EXPECT_EQ(Doc->DisplayLabel(), "CPF do cliente");
}

TEST(nUtilDicionario, ValueListNamesMatchValuesAsVariants) {
    TkbmMemTable DS;
    auto* F = Campo<TnIntegerField>(DS, QStringLiteral("SITUACAO"));
    // Each line is name=value, and the search goes from value to name: 0 finds Inativo.
    Def(F)->NomesValores()->SetText(QStringLiteral("Ativo=1\r\nInativo=0"));
    TnFieldsClassInfo Registro;
    EXPECT_EQ(Registro.PegarNomeValores(F, 0), "Inativo");
    // The number 0 and the text "0" must find the same entry; a value outside the list gives an
    // empty name, not an error.
    EXPECT_EQ(Registro.PegarNomeValores(F, QStringLiteral("0")), "Inativo");
    EXPECT_EQ(Registro.PegarNomeValores(F, 5), "");
    EXPECT_EQ(Registro.PegarNomeValores(F, QStringLiteral("abc")), "");

    struct Caso {
        const char* Valor;
        bool Achou;
        const char* Resultado;
    };
    // Values are split at ";" and looked up one by one, and the names follow the order of the
    // values, repeats included. Unknown values drop out: "0;7" still succeeds with Inativo, while
    // "7" alone fails.
    for (const Caso& C : {Caso{"1;0", true, "Ativo\r\nInativo"}, Caso{"", false, ""}, Caso{";;", false, ""},
                          Caso{"1;1", true, "Ativo\r\nAtivo"}, Caso{"7", false, ""}, Caso{"0;7", true, "Inativo"}}) {
        // Starts with a leftover text, so a failed lookup must be seen to empty the result.
        QString R = QStringLiteral("lixo");
        EXPECT_EQ(TnFieldsClassInfo::TryGetNomeValor(QStringLiteral("Ativo=1;Inativo=0"), QString::fromLatin1(C.Valor), R),
                  C.Achou)
            << C.Valor;
        EXPECT_EQ(R, QString::fromLatin1(C.Resultado)) << C.Valor;
    }
}

// The valid characters by time kind, designed type, control kind and database kind.
TEST(nUtilDBCampos, ConfigurarFieldsSetsTheValidCharacters) {
    struct Caso {
        const char* Nome;
        std::function<TField*(TDataSet&)> Criar;
        TTipoCon Tipo;
        QString Esperado;
    };
    const QString Todos = Texto(TFieldChars().set());
    // Wraps a creator so that a setting is applied to the new field before setup runs. The inner
    // lambda captures by copy because both arguments are gone by the time the loop calls it.
    const auto Com = [](auto Criar, std::function<void(TField*)> Ajuste) {
        return [=](TDataSet& DS) {
            TField* F = Criar(DS);
            Ajuste(F);
            return F;
        };
    };
    // The trailing underscore keeps the name from hiding the function Texto, which the loop below
    // calls.
    const auto Texto_ = [](TDataSet& DS) { return Campo<TnStringField>(DS, QStringLiteral("F")); };
    const auto Decimal = [](TDataSet& DS) { return Campo<TnFloatField>(DS, QStringLiteral("F")); };
    // Rows in pairs show one factor at a time: Oracle adds the space to a time field, and zero
    // decimal places take the comma and the full stop from a decimal one.
    const Caso Casos[] = {
        {"minutes on digits", Com(Texto_, [](TField* F) {
             // The digits set here remain, and the comma, full stop and colon join them.
             F->SetValidChars(Chars("0123456789"));
             Def(F)->SetTipoData(ntdMinutoParaHoras);
         }), TTipoCon::FireBird, ",.0123456789:"},
        {"date", [](TDataSet& DS) { return Campo<TnDateField>(DS, QStringLiteral("F")); }, TTipoCon::FireBird,
         ",./0123456789"},
        {"time", [](TDataSet& DS) { return Campo<TnTimeField>(DS, QStringLiteral("F")); }, TTipoCon::FireBird,
         "/0123456789:"},
        {"time on Oracle", [](TDataSet& DS) { return Campo<TnTimeField>(DS, QStringLiteral("F")); }, TTipoCon::Oracle,
         " /0123456789:"},
        {"decimal", Com(Decimal, [](TField* F) { Def(F)->SetDadoPrecisao(2); }), TTipoCon::FireBird,
         "()*+,-./0123456789^"},
        {"decimal without places", Com(Decimal, [](TField* F) { Def(F)->SetDadoPrecisao(0); }), TTipoCon::FireBird,
         "()*+-/0123456789^"},
        {"integer", [](TDataSet& DS) { return Campo<TnIntegerField>(DS, QStringLiteral("F")); }, TTipoCon::FireBird,
         "+-0123456789"},
        {"largeint", [](TDataSet& DS) { return Campo<TnLargeIntField>(DS, QStringLiteral("F")); }, TTipoCon::Oracle,
         "+-0123456789"},
        {"combo on an integer", Com([](TDataSet& DS) { return Campo<TnIntegerField>(DS, QStringLiteral("F")); },
                                    [](TField* F) { Def(F)->SetTipoControle(ntcComboBox); }),
         TTipoCon::FireBird, Todos},
        {"check list", Com(Texto_, [](TField* F) {
             // A list control widens the field from "ab" to all characters; the plain text row
             // further down keeps its "ab".
             F->SetValidChars(Chars("ab"));
             Def(F)->SetTipoControle(ntcCheckListBox);
         }), TTipoCon::FireBird, Todos},
        {"rich text", Com(Texto_, [](TField* F) {
             F->SetValidChars(Chars("ab"));
             Def(F)->SetTipoControle(ntcDBRichEditEditor);
         }), TTipoCon::FireBird, Todos},
        {"text", Com(Texto_, [](TField* F) { F->SetValidChars(Chars("ab")); }), TTipoCon::FireBird, "ab"},
        {"with a dictionary", Com([](TDataSet& DS) { return Campo<TnIntegerField>(DS, QStringLiteral("F")); },
                                  [](TField* F) {
                                      // The integer type or the combo box would replace "x".
                                      // Having a dictionary name, even one with blanks around it,
                                      // leaves the characters alone.
                                      F->SetValidChars(Chars("x"));
                                      Def(F)->SetDicionario(QStringLiteral(" X "));
                                      Def(F)->SetTipoControle(ntcComboBox);
                                  }),
         TTipoCon::FireBird, "x"},
    };
    // The connection type is global to the process, so it is saved here and restored after the
    // loop for the tests that follow.
    const TTipoCon Antes = nTipos::TipoConAtual();
    for (const Caso& C : Casos) {
        // Set before ConfigurarFields, which depends on it for time fields.
        nTipos::SetTipoConAtual(C.Tipo);
        TkbmMemTable DS;
        TField* F = C.Criar(DS);
        nUtilDB::ConfigurarFields(&DS);
        EXPECT_EQ(Texto(F->ValidChars()), C.Esperado) << C.Nome;
    }
    nTipos::SetTipoConAtual(Antes);
}

// Partial dates get the definition's handlers, the field's own kept in the definition; a second
// run sees its own handlers. Date types get the set-text handler only.
TEST(nUtilDBCampos, ConfigurarFieldsInstallsTheDateHandlersOnce) {
    TkbmMemTable DS;
    auto* Mes = Campo<TnStringField>(DS, QStringLiteral("MES"));
    Def(Mes)->SetTipoData(ntdMesAno);
    int Proprio = 0;
    // The handlers are never fired here, just compared by identity, so Obter and Gravar must stay
    // the very events given to the field.
    const TFieldGetTextEvent Obter = [&](TField*, QString&, bool) { ++Proprio; };
    const TFieldSetTextEvent Gravar = [&](TField*, const QString&) { ++Proprio; };
    Mes->OnGetText = Obter;
    Mes->OnSetText = Gravar;
    auto* Data = Campo<TnDateField>(DS, QStringLiteral("DATA"));
    auto* Nome = Campo<TnStringField>(DS, QStringLiteral("NOME"));

    // In the second round the field already holds the definition's handlers. Saving those as the
    // field's own would lose Obter and Gravar.
    for (int Vez = 0; Vez < 2; ++Vez) {
        nUtilDB::ConfigurarFields(&DS);
        EXPECT_TRUE(Mes->OnGetText == MakeEvent(Def(Mes), &TnFieldDefinicao::FieldDateGetTextEvent));
        EXPECT_TRUE(Mes->OnSetText == MakeEvent(Def(Mes), &TnFieldDefinicao::FieldDateSetTextEvent));
        EXPECT_TRUE(Def(Mes)->FOnFieldDateGetTextEvent == Obter);
        EXPECT_TRUE(Def(Mes)->FOnFieldDateSetTextEvent == Gravar);
        EXPECT_FALSE(Data->OnGetText.Assigned());
        EXPECT_TRUE(Data->OnSetText == MakeEvent(Def(Data), &TnFieldDefinicao::FieldDateSetTextEvent));
        // DATA had no handler of its own, so there is nothing to keep.
        EXPECT_FALSE(Def(Data)->FOnFieldDateSetTextEvent.Assigned());
        EXPECT_FALSE(Nome->OnGetText.Assigned());
        EXPECT_FALSE(Nome->OnSetText.Assigned());
    }
}

// A platform field has no definition: the error names it.
TEST(nUtilDBCampos, DefinicaoOfAFieldWithoutOneRaisesNamingIt) {
    TkbmMemTable DS;
    // The dataset is named because the error text must also tell which dataset the field belongs
    // to.
    DS.SetName(QStringLiteral("DS"));
    // The platform's TStringField, unlike TnStringField, carries no definition.
    auto* F = Campo<TStringField>(DS, QStringLiteral("PURO"));
    const QString Erro = Raised([&] { nUtilDB::Definicao(F); });
    EXPECT_TRUE(Erro.startsWith("EPropertyError: Campo: PURO: TStringField ftString\r\n")) << Erro.toStdString();
    EXPECT_TRUE(Erro.contains("DS: TkbmMemTable")) << Erro.toStdString();
    auto* G = Campo<TnStringField>(DS, QStringLiteral("DEF"));
    EXPECT_EQ(nUtilDB::Definicao(G), Def(G));
}

}  // namespace
